/*
 * Makes the interface's component types known by calling RegisterType on each in turn. A new type
 * needs its header in the list below and a call in RegisterUiComponents; leaving out the call
 * still compiles, but the type then stays out of this registration.
 */
#include "ui/ui_components.h"

#include "ui/auto_round.h"
#include "ui/camera_punch.h"
#include "ui/clamp_score.h"
#include "ui/game_ui_manager.h"
#include "ui/gate_feedback.h"
#include "ui/hit_flash.h"
#include "ui/icon_level_controller.h"
#include "ui/interface_scale_match.h"
#include "ui/ios_control.h"
#include "ui/loading_manager.h"
#include "ui/particle_lock_at.h"
#include "ui/persist_across_scenes.h"
#include "ui/popup_lose.h"
#include "ui/popup_setting.h"
#include "ui/popup_win.h"
#include "ui/shake.h"
#include "ui/sound_controller.h"
#include "ui/swipe_hint.h"

void RegisterUiComponents() {
    SoundController::RegisterType();
    PersistAcrossScenes::RegisterType();
    IOSControl::RegisterType();
    InterfaceScaleMatch::RegisterType();
    GameUIManager::RegisterType();
    IconLevelController::RegisterType();
    PopupWin::RegisterType();
    PopupLose::RegisterType();
    PopupSetting::RegisterType();
    LoadingManager::RegisterType();
    Shake::RegisterType();
    ParticleLockAt::RegisterType();
    AutoRound::RegisterType();
    ClampScore::RegisterType();
    CameraPunch::RegisterType();
    // FloatingText has no header of its own name above; it comes in through one of the others.
    FloatingText::RegisterType();
    HitFlash::RegisterType();
    SwipeHint::RegisterType();
}
