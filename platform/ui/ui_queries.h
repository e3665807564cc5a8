// Lookups for the simulator and tests: where a UI element is, which button has a name.
#pragma once

#include <optional>
#include <string_view>

#include "platform/math/types.h"

namespace platform {

class GameObject;
class World;

// The centre of the object's RectTransform in screen pixels; nullopt without one.
[[nodiscard]] std::optional<Vec2> ScreenCenterOf(const GameObject& object);
// The first object so named that carries an active, enabled Button; nullptr when none.
[[nodiscard]] GameObject* FindButtonByName(const World& world, std::string_view name);

}  // namespace platform
