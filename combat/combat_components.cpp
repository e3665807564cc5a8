#include "combat/combat_components.h"

#include "combat/boss_controller.h"
#include "combat/enemy_controller.h"
#include "combat/enemy_ending_controller.h"
#include "combat/enemy_group_controller.h"
#include "combat/enemy_group_ending_controller.h"
#include "combat/init_bonus_map_on_start.h"
#include "combat/multi_controller.h"

void RegisterCombatComponents() {
    EnemyController::RegisterType();
    EnemyGroupController::RegisterType();
    EnemyEndingController::RegisterType();
    EnemyGroupEndingController::RegisterType();
    BossController::RegisterType();
    MultiController::RegisterType();
    InitBonusMapOnStart::RegisterType();
}
