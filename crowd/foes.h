// What the crowd fights, as the crowd sees it: the track enemy a member runs into, and the
// ending's squad and boss. Their types live in combat/, which fills these in as it registers its
// components (RegisterCombatComponents), so the crowd never names them. Until then there are no
// foes: contacts kill nothing, no squad or boss fires, and none is beaten.
#pragma once

#include <vector>

#include "platform/scene/handle.h"

struct Foes {
    // The track enemy on `enemy` dies together with the member that touched it.
    void (*killTrackEnemy)(platform::GameObject& enemy) = [](platform::GameObject&) {};
    // The enemies of the squad GameManager::enemyEnding points to; null without a squad.
    const std::vector<platform::ObjectHandle>* (*squadEnemies)() = [] {
        return static_cast<const std::vector<platform::ObjectHandle>*>(nullptr);
    };
    // Whether GameManager::enemyEnding is a squad with no enemy left.
    bool (*squadBeaten)() = [] { return false; };
    // The squad or the boss on that object opens fire, if it is still there.
    void (*squadOpenFire)(platform::ObjectHandle squad) = [](platform::ObjectHandle) {};
    void (*bossOpenFire)(platform::ObjectHandle boss) = [](platform::ObjectHandle) {};
    // Whether `boss` holds a boss with no hit point left.
    bool (*bossBeaten)(platform::ObjectHandle boss) = [](platform::ObjectHandle) { return false; };
};

inline Foes foes{};
