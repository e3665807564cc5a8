// Pointer hit tests against the UI and click delivery to buttons.
//
// Hit targets are objects with a RectTransform under a drawn canvas that carry an enabled
// Graphic with raycastTarget, or an enabled Button. Topmost first: canvases with a higher
// sortingOrder (ties: the later created) above lower ones, and within a canvas what comes
// later in hierarchy order, since it is drawn later.
//
// Clicks work without an EventSystem in the scene. Once a scene has one, switching it off
// (object inactive or component disabled) stops clicks until one is on again.
#pragma once

#include <vector>

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

class Button;
class World;

class EventSystem : public Component {
public:
    void OnEnable() override;

    // The first active and enabled EventSystem of the current world.
    [[nodiscard]] static EventSystem* current();
    [[nodiscard]] static EventSystem* current(const World& world);

    // Whether the primary pointer is over a hit target of the current world.
    [[nodiscard]] static bool IsPointerOverGameObject();
    [[nodiscard]] static bool IsPointerOverGameObject(const World& world, Vec2 screenPosition);
    // Clears `out`, then fills it with the hit targets under the point, topmost first.
    static void RaycastAll(Vec2 screenPosition, std::vector<GameObject*>& out);
    static void RaycastAll(const World& world, Vec2 screenPosition, std::vector<GameObject*>& out);
    // The button that would take a tap at the point: the nearest active, enabled Button on
    // the topmost hit or above it. nullptr when the topmost hit has none.
    [[nodiscard]] static Button* ButtonAt(const World& world, Vec2 screenPosition);
};

// Whether clicks reach buttons in `world` (see the note at the top).
[[nodiscard]] bool UiInputOpen(const World& world);

// Registers click processing (pointer events of the frame, in order) as a frame-end hook.
// Call once per world.
void InstallUiHooks(World& world);

}  // namespace platform
