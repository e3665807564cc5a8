#include "crowd/crowd_components.h"

#include "combat/char_controller.h"
#include "crowd/camera_follow.h"
#include "crowd/left_trigger.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "crowd/right_trigger.h"

void RegisterCrowdComponents() {
    PlayerController::RegisterType();
    CameraFollow::RegisterType();
    PortalController::RegisterType();
    LeftTrigger::RegisterType();
    RightTrigger::RegisterType();
    // The crowd spawns members, so it makes sure their type is known; the combat registration
    // that runs after this one describes it afresh.
    CharController::RegisterType();
}
