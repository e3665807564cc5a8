#include "app/game_components.h"

#include "combat/combat_components.h"
#include "combat/enemy_group_ending_controller.h"
#include "core/bullet_controller.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "crowd/crowd_components.h"
#include "services/service_components.h"
#include "ui/ui_components.h"

void RegisterGameComponents() {
    Database::RegisterType();
    // The squad's type lives in combat/, so its reference is described here, where both are known.
    GameManager::RegisterType().Field("enemyEnding", &GameManager::enemyEnding);
    BulletController::RegisterType();
    RegisterUiComponents();
    RegisterCrowdComponents();
    RegisterCombatComponents();
    RegisterServiceComponents();
}
