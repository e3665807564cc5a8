/*
 * Fills the hooks in `foes`, which pass only objects and handles and so let callers kill, query
 * and command enemies without naming a combat type, then registers the combat components. Each
 * hook looks up its target when it is called, so installing the hooks needs no GameManager, squad
 * or boss to exist yet. A missing target makes a hook do nothing, or answer null or false.
 */
#include "combat/combat_components.h"

#include "combat/boss_controller.h"
#include "combat/count_labels.h"
#include "combat/enemy_controller.h"
#include "combat/enemy_ending_controller.h"
#include "combat/enemy_group_controller.h"
#include "combat/enemy_group_ending_controller.h"
#include "combat/init_bonus_map_on_start.h"
#include "combat/multi_controller.h"
#include "core/game_manager.h"
#include "crowd/foes.h"
#include "platform/scene/game_object.h"

namespace {
EnemyGroupEndingController* Squad() {
    GameManager* gm = GameManager::Instance;
    return gm ? gm->enemyEnding.get() : nullptr;
}

template <class Foe>
Foe* FoeOn(platform::ObjectHandle handle) {
    platform::GameObject* o = handle.get();
    return o ? o->GetComponent<Foe>() : nullptr;
}
}  // namespace

void RegisterCombatComponents() {
    foes.killTrackEnemy = [](platform::GameObject& o) {
        if (auto* enemy = o.GetComponent<EnemyController>()) enemy->OnDie();
    };
    // Hands out the squad's own vector, not a copy. EnemyEndingController::OnDie erases from it,
    // so killing a member while iterating over it invalidates the iterators.
    foes.squadEnemies = []() -> const std::vector<platform::ObjectHandle>* {
        const EnemyGroupEndingController* squad = Squad();
        return squad ? &squad->listEnemyEnding : nullptr;
    };
    // No squad reads as not beaten, the same answer bossBeaten gives for a missing boss.
    foes.squadBeaten = [] {
        const EnemyGroupEndingController* squad = Squad();
        return squad && squad->countEnemy <= 0;
    };
    foes.squadOpenFire = [](platform::ObjectHandle squad) {
        if (auto* s = FoeOn<EnemyGroupEndingController>(squad)) s->StartFire();
    };
    foes.bossOpenFire = [](platform::ObjectHandle boss) {
        if (auto* b = FoeOn<BossController>(boss)) b->AimingTarget();
    };
    foes.bossBeaten = [](platform::ObjectHandle boss) {
        const BossController* b = FoeOn<BossController>(boss);
        return b && b->currentHP <= 0;
    };
    EnemyController::RegisterType();
    EnemyGroupController::RegisterType();
    EnemyEndingController::RegisterType();
    EnemyGroupEndingController::RegisterType();
    BossController::RegisterType();
    MultiController::RegisterType();
    InitBonusMapOnStart::RegisterType();
    CountLabels::RegisterType();
}
