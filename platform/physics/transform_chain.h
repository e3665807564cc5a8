// Cheap looks at a transform's rotation chain, so shapes skip quaternions when they can.
#pragma once

#include "platform/scene/game_object.h"

namespace platform {

// No rotation on the object or any parent.
[[nodiscard]] bool IsUnrotated(const Transform& transform);
// Only turns about y along the chain: the world up axis stays up.
[[nodiscard]] bool IsUpright(const Transform& transform);

}  // namespace platform
