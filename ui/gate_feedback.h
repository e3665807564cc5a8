// What a gate shows when a half runs through it: the gate flashes, and a "+N" or "-N" of what
// it did to the half rises from its label and fades. Presentation only: nothing here draws
// from the game's random numbers or touches the crowd.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace platform {
class TextMesh;
}  // namespace platform

// A label that rises and fades, then switches itself off for the next one to reuse.
class FloatingText : public platform::Component {
public:
    float seconds = 0.9f;
    float rise = 0.9f;  // world units over its life

    // Rises from `at`, or from `at` over `follow` while that lives, so it rides along with it.
    void Begin(const std::string& text, platform::Vec3 at, platform::Color color,
               const platform::Transform* follow = nullptr);

    void Update() override;

    static void RegisterType();

private:
    platform::Vec3 from_{0.0f};
    platform::TransformRef follow_;
    platform::Color color_ = platform::kWhite;
    float age_ = 0.0f;
};

namespace gate_feedback {

// `change` is how much the half's count moved: "+14" for a x3 on 7, "-5" for a -5.
[[nodiscard]] std::string ChangeText(std::int32_t change);

// The change rises over `countLabel` (the half's own label) when given, else over the gate.
void Show(platform::Component& gate, std::int32_t change, const platform::TextMesh* countLabel);
// Gives the gate its flash at load, so the crowd's first pass allocates none.
void Prepare(platform::Component& gate);

}  // namespace gate_feedback
