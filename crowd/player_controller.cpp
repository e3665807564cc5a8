// Interim stand-in so the combat side links and can be tested before the crowd object lands:
// only the counts, the singleton and the track loss flag. Replace wholesale with the crowd
// object's own file on merge.
#include "crowd/player_controller.h"

#include "combat/char_controller.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/text_mesh.h"

using namespace platform;

PlayerController* PlayerController::Instance = nullptr;

void PlayerController::Start() {
    Instance = this;
    totalCountLeft = 1;
    totalCountRight = 0;
}

void PlayerController::Update() {}

void PlayerController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void PlayerController::UpdateTextCount() {
    currentCountLeft = totalCountLeft;
    currentCountRight = totalCountRight;
}

void PlayerController::CheckResult() {
    if (totalCountLeft > 0 || totalCountRight > 0) return;
    isEnding = true;
}

void PlayerController::Swipe() {}
void PlayerController::JumpToLeft() {}
void PlayerController::JumpToRight() {}
bool PlayerController::IsMouseOverUI() const { return false; }
bool PlayerController::IsPointerOverUIObject() const { return false; }
void PlayerController::PoolCharacter() {}
void PlayerController::ShowEndingFight() {}
void PlayerController::ShowEndingBoss() {}

void PlayerController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<PlayerController>("PlayerController")
        .Field("moveSpeed", &PlayerController::moveSpeed)
        .Field("templateCharacter", &PlayerController::templateCharacter)
        .Field("listChars", &PlayerController::listChars);
}
