#include "crowd/crowd_components.h"

#include "crowd/camera_follow.h"
#include "crowd/char_controller.h"
#include "crowd/left_trigger.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "crowd/right_trigger.h"

void RegisterCrowdComponents() {
    PlayerController::RegisterType();
    CharController::RegisterType();
    CameraFollow::RegisterType();
    PortalController::RegisterType();
    LeftTrigger::RegisterType();
    RightTrigger::RegisterType();
}
