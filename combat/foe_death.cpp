/*
 * Plays out a foe's death at the position it held on entry. A missing GameManager or
 * SoundController skips only its own effects, and lowering any head count is left to the caller.
 */
#include "combat/foe_death.h"

#include <optional>

#include "core/death_effects.h"
#include "core/game_manager.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace foe_death {

void Die(Component& foe) {
    const Vec3 at = foe.transform().position();
    if (GameManager* gm = GameManager::Instance) death_effects::SpawnBloodBurst(gm->fx_blood_red, at);
    death_effects::SpawnSplatter(at, std::nullopt);
    if (SoundController* sound = SoundController::Instance) sound->PlayRandomDeadSound();
    foe.gameObject().SetActive(false);
}

}  // namespace foe_death
