/*
 * Shows a death as a short blood burst and a lasting splatter decal, both taken from SCR_Pool and
 * placed under GameManager's tfFX. Bursts go back by being switched off after a delay. Decals are
 * tracked in one static ring that fills up to maxSplatters and then hands out its oldest entry
 * again. The ring outlives scenes, so ForgetSplatters has to run when the pool is flushed, or it
 * would keep handles from the level before.
 */
#include "core/death_effects.h"

#include <algorithm>
#include <vector>

#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/sys/random.h"
#include "platform/tween/tween.h"

using namespace platform;

namespace death_effects {

namespace {
constexpr float kBurstRise = 0.2f;
constexpr float kDecalRise = 0.01f;
constexpr float kDecalScale = 0.1f;
constexpr float kDecalGrowSeconds = 0.2f;
// Growth starts after this delay, so a decal has its full size 0.45 s after the death.
constexpr float kDecalDelay = 0.25f;
}  // namespace

void SpawnBloodBurst(const TemplateRef& burst, Vec3 at) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !burst) return;
    GameObject* fx = SCR_Pool::GetFreeObject(burst);
    if (!fx) return;
    fx->transform().SetParent(gm->tfFX.get(), true);
    fx->transform().SetPosition(at + Vec3{0.0f, kBurstRise, 0.0f});
    // The timer keeps a handle, not a pointer: the burst may be destroyed before the second is
    // over, and the handle then yields null.
    gm->DelayDoFunction(kBurstSeconds, [handle = fx->handle()] {
        if (GameObject* o = handle.get()) o->SetActive(false);
    });
}

namespace {
// The decals placed in the current level, oldest at `next` once full.
struct DecalRing {
    std::vector<ObjectHandle> decals;
    std::size_t next = 0;
    std::optional<Color> colour;  // the template's own, for a decal placed again untinted
};

DecalRing& Ring() {
    static DecalRing ring;
    return ring;
}

// A decal for a new splatter: one from the pool until the level has its fill, then the
// oldest, so a long fight neither grows the pool nor allocates.
GameObject* TakeDecal(GameManager& gm) {
    DecalRing& ring = Ring();
    // At least 1, because the cap is also the divisor of the ring index below.
    const auto cap = static_cast<std::size_t>(std::max(gm.maxSplatters, 1));
    if (ring.decals.size() < cap) {
        const auto& made = SCR_Pool::GetObjectList(gm.fx_splatter);
        // If the pool's list grows during the take, the decal was newly made and still has the
        // template's colour. A reused one may carry an earlier tint, so it is not sampled.
        const std::size_t before = made.size();
        GameObject* decal = SCR_Pool::GetFreeObject(gm.fx_splatter);
        if (!decal) return nullptr;
        if (ring.decals.capacity() < cap) ring.decals.reserve(cap);
        ring.decals.push_back(decal->handle());
        if (!ring.colour && made.size() > before) {
            if (const auto* renderer = decal->GetComponent<SpriteRenderer>()) ring.colour = renderer->color;
        }
        return decal;
    }
    // With a cap of 3 the slots are reused as 0, 1, 2, 0. Taking the modulo here as well keeps the
    // index in range if maxSplatters was lowered since.
    ObjectHandle& oldest = ring.decals[ring.next % cap];
    ring.next = (ring.next + 1) % cap;
    GameObject* decal = oldest.get();
    if (!decal || !decal->activeSelf()) {  // destroyed or given back meanwhile
        decal = SCR_Pool::GetFreeObject(gm.fx_splatter);
        // When the pool has nothing to give, the slot holds an empty handle and is tried again on
        // its next turn.
        oldest = decal ? decal->handle() : ObjectHandle{};
        return decal;
    }
    Tweens::Kill(decal->transform());  // may still be growing in where it was
    return decal;
}

}  // namespace

void SpawnSplatter(Vec3 at, std::optional<Color> tint) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->fx_splatter) return;
    GameObject* decal = TakeDecal(*gm);
    if (!decal) return;
    Transform& t = decal->transform();
    t.SetParent(gm->tfFX.get(), true);
    if (auto* renderer = decal->GetComponent<SpriteRenderer>()) {
        if (!gm->arSplatters.empty()) {
            const int pick = Random::Range(0, static_cast<int>(gm->arSplatters.size()));
            renderer->sprite = gm->arSplatters[static_cast<std::size_t>(pick)];
        }
        if (tint) {
            renderer->color = *tint;
        } else if (Ring().colour) {
            // A recycled decal may still wear the tint of its last death, so an untinted one is
            // set back.
            renderer->color = *Ring().colour;
        }
    }
    const int heading = Random::Range(0, 180);
    t.SetEulerAngles({90.0f, static_cast<float>(heading), 0.0f});
    t.SetPosition(at + Vec3{0.0f, kDecalRise, 0.0f});
    // Hidden at zero scale until the delayed tween starts; a recycled decal would otherwise show
    // at its old size meanwhile.
    t.SetLocalScale(Vec3{0.0f});
    Tweens::Scale(t, kDecalScale, kDecalGrowSeconds).SetDelay(kDecalDelay);
}

void ReserveSplatters(int count) { Ring().decals.reserve(static_cast<std::size_t>(std::max(count, 1))); }

void ForgetSplatters() {
    // Clearing a vector keeps its capacity, so room set aside by ReserveSplatters remains.
    DecalRing& ring = Ring();
    ring.decals.clear();
    ring.next = 0;
    ring.colour.reset();
}

}  // namespace death_effects
