/*
 * Gathers the registration of component types into one call: core and UI types are named here one
 * by one, while crowd, combat and service types come through a function of their own area, which
 * is where a new type of those belongs.
 */
#include "core/game_components.h"

#include "combat/combat_components.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "crowd/crowd_components.h"
#include "services/service_components.h"
#include "ui/game_ui_manager.h"
#include "ui/icon_level_controller.h"
#include "ui/interface_scale_match.h"
#include "ui/ios_control.h"
#include "ui/persist_across_scenes.h"
#include "ui/sound_controller.h"

void RegisterGameComponents() {
    Database::RegisterType();
    GameManager::RegisterType();
    SoundController::RegisterType();
    PersistAcrossScenes::RegisterType();
    IOSControl::RegisterType();
    InterfaceScaleMatch::RegisterType();
    GameUIManager::RegisterType();
    IconLevelController::RegisterType();
    RegisterCrowdComponents();
    RegisterCombatComponents();
    RegisterServiceComponents();
}
