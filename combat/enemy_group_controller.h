// EnemyGroupController: a ring of track enemies that closes in for a second, then waits, and
// charges a crowd half that comes up behind it on its own side of the track.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/resources.h"

class EnemyGroupController : public platform::Component {
public:
    // The most enemies a group may hold; content asking for more is refused when it loads.
    static constexpr std::int32_t kMaxEnemies = 200;

    std::int32_t countEnemy = 1;
    float radius = 2.0f;

    void InitGroupEnemy();

    void Awake() override;
    void Update() override;

    static void RegisterType();
};
