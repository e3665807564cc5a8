#include "ui/gate_feedback.h"

#include <algorithm>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/text_mesh.h"
#include "ui/hit_flash.h"

using namespace platform;

namespace {

constexpr float kGateFlashSeconds = 0.35f;
constexpr float kGateFlashStrength = 0.6f;
constexpr Color kGain{0.45f, 1.0f, 0.45f, 1.0f};
constexpr Color kLoss{1.0f, 0.35f, 0.3f, 1.0f};

}  // namespace

void FloatingText::Begin(const std::string& text, Vec3 at, Color color, const Transform* follow) {
    from_ = at;
    follow_ = TransformRef(follow);
    color_ = color;
    age_ = 0.0f;
    if (auto* label = gameObject().GetComponent<TextMesh>()) {
        label->text = text;
        label->color = color;
    }
    transform().SetPosition(follow ? follow->position() + at : at);
}

void FloatingText::Update() {
    age_ += Time::deltaTime();
    const float t = seconds > 0.0f ? std::min(age_ / seconds, 1.0f) : 1.0f;
    // Fast off the gate, then slowing, fading over the second half of its life.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    const Transform* follow = follow_.get();
    transform().SetPosition((follow ? follow->position() : Vec3(0.0f)) + from_ + Vec3(0.0f, rise * eased, 0.0f));
    if (auto* label = gameObject().GetComponent<TextMesh>()) {
        label->color = color_;
        label->color.a = color_.a * std::clamp(2.0f * (1.0f - t), 0.0f, 1.0f);
    }
    if (t >= 1.0f) gameObject().SetActive(false);
}

void FloatingText::RegisterType() {
    ComponentRegistry::Instance()
        .Register<FloatingText>("FloatingText")
        .Field("seconds", &FloatingText::seconds)
        .Field("rise", &FloatingText::rise);
}

namespace gate_feedback {

std::string ChangeText(std::int32_t change) {
    // Through 64 bits: the negation of the lowest count must not overflow.
    const std::int64_t c = change;
    return (c < 0 ? "-" : "+") + std::to_string(c < 0 ? -c : c);
}

namespace {
// Reused while their scene lives; a scene load destroys them and starts a new set.
std::vector<Ref<FloatingText>>& Floating() {
    static std::vector<Ref<FloatingText>> floating;
    return floating;
}
}  // namespace

// Only this world's labels, the ones of a scene gone dropped.
std::vector<Ref<FloatingText>>& FloatingIn(World& world) {
    std::vector<Ref<FloatingText>>& floating = Floating();
    std::erase_if(floating, [&](const Ref<FloatingText>& f) { return !f || &f->gameObject().world() != &world; });
    return floating;
}

FloatingText& MakeLabel(World& world) {
    GameObject& o = world.CreateObject("Gate Change");
    auto& label = o.AddComponent<TextMesh>();
    label.characterSize = 0.13f;
    label.fontSize = 48;
    label.fontStyle = FontStyle::Bold;
    label.anchor = TextAnchor::LowerCenter;
    auto& text = o.AddComponent<FloatingText>();
    Floating().emplace_back(&text);
    return text;
}

// A gate pair passed at once floats two changes; later pairs come after those have faded.
constexpr std::size_t kLabelsAtLoad = 2;

void Prepare(Component& gate) {
    HitFlash::Prepare(gate.gameObject(), kGateFlashSeconds, kGateFlashStrength);
    Floating().reserve(8);  // more labels than are ever up at once
    // Made with the level, switched off, so passing the first gates builds nothing.
    World& world = gate.gameObject().world();
    for (std::size_t n = FloatingIn(world).size(); n < kLabelsAtLoad; ++n)
        MakeLabel(world).gameObject().SetActive(false);
}

void Show(Component& gate, std::int32_t change, const TextMesh* countLabel) {
    GameObject& object = gate.gameObject();
    HitFlash::On(object, kGateFlashSeconds, kGateFlashStrength);

    FloatingText* text = nullptr;
    for (const Ref<FloatingText>& f : FloatingIn(object.world())) {
        if (!f->gameObject().activeSelf()) {
            text = f.get();
            break;
        }
    }
    if (!text) text = &MakeLabel(object.world());
    text->gameObject().SetActive(true);
    // Just over the half's count, riding with it, so the player reads the change next to the
    // count it changed and the two never run together.
    const std::string shown = ChangeText(change);
    const Color color = change < 0 ? kLoss : kGain;
    if (countLabel) {
        const float em =
            countLabel->characterSize * static_cast<float>(countLabel->fontSize > 0 ? countLabel->fontSize : 13) * 0.1f;
        text->Begin(shown, Vec3(0.0f, 0.7f * em, 0.0f), color, &countLabel->transform());
    } else {
        text->Begin(shown, object.transform().position() + Vec3(0.0f, 2.6f, 0.0f), color);
    }
}

}  // namespace gate_feedback
