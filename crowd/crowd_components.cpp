/*
 * Connects the run view to the crowd and registers the crowd's component types. The view's two
 * callbacks look up PlayerController::Instance on each call, so they can be installed before a
 * crowd exists; without one, the state is empty and start does nothing.
 */
#include "crowd/crowd_components.h"

#include <optional>

#include "crowd/camera_follow.h"
#include "crowd/char_controller.h"
#include "crowd/left_trigger.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "crowd/right_trigger.h"
#include "platform/anim/animator.h"
#include "ui/run_view.h"

void RegisterCrowdComponents() {
    runView.state = []() -> std::optional<RunState> {
        const PlayerController* crowd = PlayerController::Instance;
        if (!crowd) return std::nullopt;
        return RunState{crowd->isStart, crowd->isEnding, crowd->isLost, crowd->isSwipeLeft || crowd->isSwipeRight,
                        crowd->transform().position().z};
    };
    runView.start = [] {
        PlayerController* crowd = PlayerController::Instance;
        if (!crowd) return;
        crowd->isStart = true;
        // isStart is already set here, so a crowd with an empty list still starts to run; there is
        // just no leader to animate or shoot.
        if (crowd->listChars.empty()) return;
        if (CharController* leader = crowd->listChars.front().get()) {
            if (platform::Animator* a = leader->anim.get()) a->Play("run");
            leader->ShootBullet();
        }
    };
    PlayerController::RegisterType();
    CharController::RegisterType();
    CameraFollow::RegisterType();
    PortalController::RegisterType();
    LeftTrigger::RegisterType();
    RightTrigger::RegisterType();
}
