// Firing one pooled bullet from a shooter's muzzle point (its third child).
#pragma once

#include "platform/math/types.h"
#include "platform/scene/game_object.h"
#include "platform/scene/resources.h"

namespace shot {

inline constexpr int kMuzzleChild = 2;

// Takes a bullet of `bullet` from the pool at the shooter's muzzle (the shooter itself when it
// has no third child), flying along `dir`; with `copyRotation` it also takes the shooter's turn.
void Fire(const platform::TemplateRef& bullet, const platform::Transform& shooter, platform::Vec3 dir,
          bool copyRotation);
// The unit direction from the shooter to `target`; the shooter's forward when they coincide.
[[nodiscard]] platform::Vec3 Toward(const platform::Transform& shooter, platform::Vec3 target);

}  // namespace shot
