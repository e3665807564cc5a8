// How a foe dies, alike for a track enemy, a squad member and the boss: a red blood burst and a
// plain splatter where it stood, one random death sound, and the object switched off.
#pragma once

namespace platform {
class Component;
}

namespace foe_death {

void Die(platform::Component& foe);

}  // namespace foe_death
