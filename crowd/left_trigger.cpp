/*
 * Passes contacts with objects tagged Portal on to the crowd's TriggerPortal.
 */
#include "crowd/left_trigger.h"

#include "crowd/player_controller.h"
#include "platform/physics/collider.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/console.h"

void LeftTrigger::Enter(platform::Component& other) {
    if (!other.gameObject().CompareTag("Portal")) return;
    PlayerController* crowd = PlayerController::Instance;
    // An empty left half takes no gate: even a "+10" touched here adds nobody.
    if (crowd && crowd->totalCountLeft >= 1) crowd->TriggerPortal(other);
}

void LeftTrigger::OnTriggerEnter(platform::Collider& other) { Enter(other); }

void LeftTrigger::RegisterType() { platform::ComponentRegistry::Instance().Register<LeftTrigger>("LeftTrigger"); }
