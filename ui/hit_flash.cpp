/*
 * Tints an object's meshes toward flashColor and fades them back in a straight line to the colours
 * they had when the flash began. On and Prepare add the component on first use; Flash records the
 * colours and applies the full tint, Update counts left_ down, and Restore ends the flash. A
 * positive left_ means that tinted_ holds colours still to be put back. All flashes share one
 * scratch list of renderers, so it is cleared and refilled before each use.
 */
#include "ui/hit_flash.h"

#include <algorithm>

#include "platform/render/mesh_renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

using namespace platform;

namespace {
// Reused: a fight flashes hundreds a second.
std::vector<MeshRenderer*>& Renderers() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}
}  // namespace

void HitFlash::Prepare(GameObject& object, float seconds, float strength) {
    HitFlash* flash = object.GetComponent<HitFlash>();
    if (!flash) {
        flash = &object.AddComponent<HitFlash>();
        flash->seconds = seconds;
        flash->strength = strength;
    }
    flash->Preallocate();
}

void HitFlash::Preallocate() {
    // Every mesh, switched off ones too: the most a flash can ever tint.
    std::vector<MeshRenderer*>& renderers = Renderers();
    renderers.clear();
    gameObject().GetComponentsInChildren(renderers, true);
    tinted_.reserve(renderers.size());
}

HitFlash& HitFlash::On(GameObject& object, float seconds, float strength) {
    HitFlash* flash = object.GetComponent<HitFlash>();
    if (!flash) {
        flash = &object.AddComponent<HitFlash>();
        flash->seconds = seconds;
        flash->strength = strength;
    }
    flash->Flash();
    return *flash;
}

// A hit during a flash only restarts the fade. Reading the colours again then would record tinted
// ones as the meshes' own, and Restore would leave them on.
void HitFlash::Flash() {
    // The colours are read afresh at each new flash: the look of an object may have changed.
    if (!flashing()) {
        tinted_.clear();
        std::vector<MeshRenderer*>& renderers = Renderers();
        renderers.clear();
        gameObject().GetComponentsInChildren(renderers);
        for (MeshRenderer* r : renderers) tinted_.push_back({Ref<MeshRenderer>(r), r->color()});
    }
    // The floor keeps left_ above zero when seconds is zero or less, so Update still gets to
    // restore the colours.
    left_ = std::max(seconds, 1e-3f);
    Apply(1.0f);
}

void HitFlash::Apply(float amount) {
    const float k = std::clamp(amount, 0.0f, 1.0f) * strength;
    for (const Tinted& t : tinted_) {
        MeshRenderer* r = t.renderer.get();
        if (!r) continue;
        // With strength 0.75 and half the time left, k is 0.375, so a channel at 0.2 flashing
        // white shows 0.2 + 0.8 * 0.375 = 0.5.
        Color c = t.own + (flashColor - t.own) * k;
        c.a = t.own.a;
        r->SetColor(c);
    }
}

void HitFlash::Restore() {
    for (const Tinted& t : tinted_) {
        if (MeshRenderer* r = t.renderer.get()) r->SetColor(t.own);
    }
    left_ = 0.0f;
}

void HitFlash::Update() {
    if (!flashing()) return;
    left_ -= Time::deltaTime();
    if (left_ <= 0.0f) Restore();
    else Apply(left_ / std::max(seconds, 1e-3f));
}

void HitFlash::OnDisable() {
    if (flashing()) Restore();
}

void HitFlash::RegisterType() {
    ComponentRegistry::Instance()
        .Register<HitFlash>("HitFlash")
        .Field("seconds", &HitFlash::seconds)
        .Field("strength", &HitFlash::strength)
        .Field("flashColor", &HitFlash::flashColor);
}
