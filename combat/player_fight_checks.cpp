// The crowd object's result checks of the ending fights. The fight resolution fills these in;
// until then a bullet death at the ending decides nothing.
#include "crowd/player_controller.h"

void PlayerController::CheckResultFightingNormal() {}
void PlayerController::CheckResultFightingBoss() {}
