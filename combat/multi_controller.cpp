/*
 * Drives one step of the bonus stairs: LoadMulti gives it a material and a multiplier label, Start
 * records the slab's colour, and Celebrate sets it flashing around that colour. GameManager
 * reaches LoadMulti through the `loadStairStep` hook, which RegisterType installs, so registration
 * has to come before any stairs are built.
 */
#include "combat/multi_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/game_manager.h"
#include "platform/input/input.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/sys/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/text_mesh.h"

using namespace platform;

namespace {
constexpr int kMaterials = 21;
constexpr float kStepMultiplier = 0.2f;
constexpr float kFlashWait = 0.15f;
constexpr float kFlashSeconds = 0.15f;
constexpr float kHueSpread = 0.1f;
constexpr float kValueDrop = 0.1f;
constexpr float kWashedOut = 0.3f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// RGB (0..1) to hue, saturation, value (each 0..1).
void RgbToHsv(Color c, float& h, float& s, float& v) {
    const float mx = std::max({c.r, c.g, c.b});
    const float mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    v = mx;
    s = mx > 0.0f ? d / mx : 0.0f;
    if (d <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sector;
    // Adding 6 before the remainder keeps hues just below red positive: (1, 0, 0.5) gives -0.5 + 6
    // = 5.5, a hue of about 0.92.
    if (mx == c.r) sector = std::fmod((c.g - c.b) / d + 6.0f, 6.0f);
    else if (mx == c.g) sector = (c.b - c.r) / d + 2.0f;
    else sector = (c.r - c.g) / d + 4.0f;
    h = sector / 6.0f;
}

MeshRenderer* SlabOf(const ObjectHandle& ground) {
    GameObject* g = ground.get();
    return g ? g->GetComponent<MeshRenderer>() : nullptr;
}
}  // namespace

// Read on the first frame rather than on creation: the stairs set each step's own material
// right after creating it, and the flashing should circle that colour.
void MultiController::Start() {
    if (MeshRenderer* slab = SlabOf(ground)) RgbToHsv(slab->color(), H, S, V);
    // The first flash therefore uses the slab's own saturation.
    currentS = S;
}

void MultiController::Update() {
    if (Input::GetKeyDown(KeyCode::C)) StartCoroutine(CoFlash());
}

void MultiController::LoadMulti(std::int32_t id) {
    const int r = id % kMaterials;
    // Wraps any id, negative ones too, to a material number from 1 to 21: 0 gives 1, 21 gives 1
    // again and -1 gives 21.
    const int number = (r < 0 ? r + kMaterials : r) + 1;
    if (MeshRenderer* slab = SlabOf(ground)) {
        if (MaterialRef material = Materials::Load("Materials/Bonus/Bonus " + std::to_string(number)))
            slab->SetSharedMaterial(std::move(material));
    }
    // Each step adds 0.2, so id 0 is labelled x1.0 and id 3 x1.6. The label does not wrap with the
    // material.
    const float m = static_cast<float>(id) * kStepMultiplier + 1.0f;
    char label[32];
    std::snprintf(label, sizeof label, "x%.1f", static_cast<double>(m));
    if (TextMesh* text = textMulti.get()) text->text = label;
}

void MultiController::Celebrate() {
    if (GameObject* g = ground.get()) {
        for (int i = 0; i < 2; ++i) {
            if (Transform* child = g->transform().GetChild(i)) child->gameObject().SetActive(true);
        }
    }
    StartCoroutine(CoFlash());
}

// Repeats until the coroutine is stopped. Each round waits 0.15 s, then starts a blend of the same
// length, so one blend is ending as the next begins.
Routine MultiController::CoFlash() {
    for (;;) {
        co_await WaitForSeconds{kFlashWait};
        const float value = Clamp01(V - kValueDrop);
        // Colours are picked around the recorded H and V, not the slab's present colour, so they
        // do not drift. The hue range is clamped, not wrapped: 0.95 gives 0.85 to 1.
        Color to = Random::ColorHSV(Clamp01(H - kHueSpread), Clamp01(H + kHueSpread), currentS, currentS, value, value);
        to.a = 1.0f;
        if (GameObject* g = ground.get()) {
            const Ref<MeshRenderer> slab(g->GetComponent<MeshRenderer>());
            if (slab) {
                // The tween outlives this round of the loop, so both callbacks check the reference
                // in case the slab goes first.
                Tweens::ColorTo(
                    g->handle(), [slab] { return slab ? slab->color() : kWhite; },
                    [slab](Color c) {
                        if (MeshRenderer* r = slab.get()) r->SetColor(c);
                    },
                    to, kFlashSeconds)
                    .SetEase(Ease::Linear);
            }
        }
        // Alternates between full and washed-out saturation. The exact comparison works because
        // `currentS` is only ever assigned one of these two values.
        currentS = currentS == S ? kWashedOut : S;
    }
}

void MultiController::RegisterType() {
    GameManager::loadStairStep = [](GameObject& step, int index) {
        if (auto* multi = step.GetComponent<MultiController>()) multi->LoadMulti(index);
    };
    ComponentRegistry::Instance()
        .Register<MultiController>("MultiController")
        .Field("ground", &MultiController::ground)
        .Field("textMulti", &MultiController::textMulti)
        .Method("Celebrate", &MultiController::Celebrate);
}
