/*
 * Spawns the blood burst and the ground splatter from pooled objects and plays a random death
 * sound. Both effects hang under the GameManager's `tfFX`, and each call quietly does nothing when
 * the manager, the template or a free object is missing.
 */
#include "combat/death_effects.h"

#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/sys/random.h"
#include "platform/tween/tween.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace death_effects {

namespace {
constexpr float kBurstRise = 0.2f;
constexpr float kDecalRise = 0.01f;
constexpr float kDecalScale = 0.1f;
constexpr float kDecalGrowSeconds = 0.2f;
constexpr float kDecalDelay = 0.25f;
}  // namespace

void SpawnBloodBurst(const TemplateRef& burst, Vec3 at) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !burst) return;
    GameObject* fx = SCR_Pool::GetFreeObject(burst);
    if (!fx) return;
    fx->transform().SetParent(gm->tfFX.get(), true);
    fx->transform().SetPosition(at + Vec3{0.0f, kBurstRise, 0.0f});
    // Switches the burst off after its time. The handle is resolved only then, since the object
    // may be gone by that point.
    gm->DelayDoFunction(kBurstSeconds, [handle = fx->handle()] {
        if (GameObject* o = handle.get()) o->SetActive(false);
    });
}

// Without a tint the decal keeps the colour it already has.
void SpawnSplatter(Vec3 at, std::optional<Color> tint) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->fx_splatter) return;
    GameObject* decal = SCR_Pool::GetFreeObject(gm->fx_splatter);
    if (!decal) return;
    Transform& t = decal->transform();
    t.SetParent(gm->tfFX.get(), true);
    if (auto* renderer = decal->GetComponent<SpriteRenderer>()) {
        if (!gm->arSplatters.empty()) {
            const int pick = Random::Range(0, static_cast<int>(gm->arSplatters.size()));
            renderer->sprite = gm->arSplatters[static_cast<std::size_t>(pick)];
        }
        if (tint) renderer->color = *tint;
    }
    const int heading = Random::Range(0, 180);
    // The 90 degree pitch lays the sprite flat, and the random heading keeps splatters from
    // looking alike.
    t.SetEulerAngles({90.0f, static_cast<float>(heading), 0.0f});
    t.SetPosition(at + Vec3{0.0f, kDecalRise, 0.0f});
    // Starts at zero size, so nothing shows for 0.25 s; the decal then grows to 0.1 over 0.2 s,
    // finishing about 0.45 s after the call.
    t.SetLocalScale(Vec3{0.0f});
    Tweens::Scale(t, kDecalScale, kDecalGrowSeconds).SetDelay(kDecalDelay);
}

void PlayDeadSound() {
    if (SoundController* sound = SoundController::Instance) sound->PlayRandomDeadSound();
}

}  // namespace death_effects
