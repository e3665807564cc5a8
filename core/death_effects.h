// The death-effect pattern shared by crowd members, track enemies, the squad and the boss:
// pooled blood bursts switched off after a second, and splatter decals that stay for the level,
// up to GameManager::maxSplatters (then the oldest moves to the newest death).
#pragma once

#include <optional>

#include "platform/math/types.h"
#include "platform/scene/resources.h"

namespace death_effects {

inline constexpr float kBurstSeconds = 1.0f;

// A burst of `burst` under GameManager's tfFX, 0.2 above `at`, switched off after 1 s.
void SpawnBloodBurst(const platform::TemplateRef& burst, platform::Vec3 at);
// A splatter decal 0.01 above `at` with a random picture and heading, grown in after 0.25 s;
// `tint` replaces the decal template's colour when given.
void SpawnSplatter(platform::Vec3 at, std::optional<platform::Color> tint);
// Starts the decal ring afresh, for a new level (the pool is flushed with it).
void ForgetSplatters();
// Room in the ring for the level's `maxSplatters`, set aside at load.
void ReserveSplatters(int count);

}  // namespace death_effects
