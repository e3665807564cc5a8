/*
 * Builds the list of grid slots, registers the squad with the GameManager and fills the slots with
 * enemies, all in Awake. Enemies look the squad up through the GameManager when told to fire and
 * when they die, so they depend on that registration. StartFire later passes the order to each
 * child that is an ending enemy.
 */
#include "combat/enemy_group_ending_controller.h"

#include <algorithm>

#include "combat/enemy_ending_controller.h"
#include "core/game_manager.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/resources.h"

using namespace platform;

namespace {
constexpr int kRowPairs = 4;
constexpr int kFullRow = 9;
constexpr int kStaggeredRow = 8;
constexpr float kSpacing = 0.3f;
constexpr float kHalfSpacing = 0.15f;
constexpr float kPairDepth = 0.5f;
constexpr float kStaggerDepth = 0.25f;
}  // namespace

void EnemyGroupEndingController::Awake() {
    listEnemyEnding.clear();
    for (int r = 0; r < kRowPairs; ++r) {
        const float z = kPairDepth * static_cast<float>(r);
        // Slots run outwards from the middle, alternating sides: x is 0, -0.3, 0.3, -0.6 and so on
        // to 1.2. A small squad therefore stays centred.
        for (int k = 0; k < kFullRow; ++k) {
            const float x = kSpacing * static_cast<float>((k + 1) / 2);
            listEndingPos.push_back({k % 2 == 0 ? x : -x, 0.0f, z});
        }
        // The row behind is shifted by half a step, at 0.15, -0.15, 0.45, -0.45 and so on, to
        // stand in the gaps. Four pairs of 9 and 8 make 68 slots.
        for (int k = 0; k < kStaggeredRow; ++k) {
            const float x = kHalfSpacing + kSpacing * static_cast<float>(k / 2);
            listEndingPos.push_back({k % 2 == 0 ? x : -x, 0.0f, z + kStaggerDepth});
        }
    }
    if (GameManager* gm = GameManager::Instance) gm->enemyEnding = Ref<EnemyGroupEndingController>(this);
    InitGroupEnemy();
}

void EnemyGroupEndingController::InitGroupEnemy() {
    const TemplateRef enemyTemplate = Resources::Load("Prefabs/3D/Enemy Ending");
    if (!enemyTemplate || listEndingPos.empty()) return;
    const std::size_t last = listEndingPos.size() - 1;
    for (std::int32_t i = 0; i < countEnemy; ++i) {
        GameObject& enemy = Instantiate(enemyTemplate, &transform());
        // Beyond 68 enemies the index is clamped, so all the extra ones share the last slot.
        enemy.transform().SetLocalPosition(listEndingPos[std::min(static_cast<std::size_t>(i), last)]);
        listEnemyEnding.push_back(enemy.handle());
    }
}

void EnemyGroupEndingController::StartFire() {
    const int children = transform().childCount();
    for (int i = 0; i < children; ++i) {
        if (auto* enemy = transform().GetChild(i)->gameObject().GetComponent<EnemyEndingController>())
            enemy->AimingTargetRandom();
    }
}

void EnemyGroupEndingController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<EnemyGroupEndingController>("EnemyGroupEndingController")
        .Field("countEnemy", &EnemyGroupEndingController::countEnemy, 0, kMaxEnemies)
        .Method("InitGroupEnemy", &EnemyGroupEndingController::InitGroupEnemy)
        .Method("StartFire", &EnemyGroupEndingController::StartFire);
}
