// MultiController: one step of the bonus stairs, with its multiplier label, its colour from the
// cycle of step materials, and a flashing loop through nearby hues.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace platform {
class TextMesh;
}  // namespace platform

class MultiController : public platform::Component {
public:
    platform::ObjectHandle ground;
    platform::Ref<platform::TextMesh> textMulti;
    float H = 0.0f;
    float S = 0.0f;
    float V = 0.0f;
    float currentS = 0.0f;

    void LoadMulti(std::int32_t id);
    void Celebrate();
    platform::Routine CoFlash();

    void Start() override;
    void Update() override;

    static void RegisterType();
};
