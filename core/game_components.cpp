#include "core/game_components.h"

#include "core/database.h"
#include "core/game_manager.h"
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
}
