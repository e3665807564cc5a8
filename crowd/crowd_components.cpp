#include "crowd/crowd_components.h"

#include "crowd/player_controller.h"

// Each crowd component registers itself here.
void RegisterCrowdComponents() { PlayerController::RegisterType(); }
