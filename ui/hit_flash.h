// HitFlash: a short bright flash of every mesh on an object (a member or an enemy taking a
// hit, a gate the crowd runs through), faded back to the meshes' own colours. It is added to
// an object the first time it flashes and puts the colours back when the object is switched
// off, so a pooled object is handed out unflashed.
#pragma once

#include <vector>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace platform {
class GameObject;
class MeshRenderer;
}  // namespace platform

class HitFlash : public platform::Component {
public:
    float seconds = 0.12f;
    float strength = 0.75f;  // how far toward white the flash starts
    platform::Color flashColor = platform::kWhite;

    // Flashes `object`'s meshes, with `seconds` and `strength` when it flashes for the first time.
    static HitFlash& On(platform::GameObject& object, float seconds = 0.12f, float strength = 0.75f);
    // Adds the flash ahead of the first hit, with the look On would give it then and room for
    // the object's meshes, so that hit allocates nothing. It flashes just the same.
    static void Prepare(platform::GameObject& object, float seconds = 0.12f, float strength = 0.75f);

    void Flash();
    [[nodiscard]] bool flashing() const { return left_ > 0.0f; }

    void Update() override;
    void OnDisable() override;
    void Preallocate() override;

    static void RegisterType();

private:
    void Apply(float amount);
    void Restore();

    struct Tinted {
        platform::Ref<platform::MeshRenderer> renderer;
        platform::Color own;
    };
    std::vector<Tinted> tinted_;
    float left_ = 0.0f;
};
