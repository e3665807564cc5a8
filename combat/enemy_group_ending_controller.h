// EnemyGroupEndingController: the squad at the end of a fight level. Lays out its staggered
// grid, creates its enemies on the first slots, registers itself with GameManager and opens fire
// when the ending fight starts.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

class EnemyGroupEndingController : public platform::Component {
public:
    // The most enemies a squad may hold; content asking for more is refused when it loads.
    static constexpr std::int32_t kMaxEnemies = 500;

    std::int32_t countEnemy = 1;
    std::vector<platform::Vec3> listEndingPos;
    std::vector<platform::ObjectHandle> listEnemyEnding;

    void InitGroupEnemy();
    void StartFire();

    void Awake() override;

    static void RegisterType();
};
