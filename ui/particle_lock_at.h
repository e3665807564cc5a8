// ParticleLockAt: pulls an emitter's particles onto a target over the last `lockAtTime` seconds
// of their life (the coins that fly to the coin label), killing any that reach it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/math/types.h"
#include "platform/particles/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

// Listeners and settings are public, while the particle buffer, counters and positions stay
// private behind the accessors.
class ParticleLockAt : public platform::Component {
public:
    // Listeners of a particle's end, given the frame's live count; never empty.
    class EmitDoneEvent {
    public:
        using Id = std::uint32_t;
        // This no-op takes id 1, so the first listener added from outside gets 2.
        EmitDoneEvent() {
            Add([](std::int32_t) {});
        }
        // Returns the id that Remove needs; removing a listener does not free its id for reuse. f
        // must hold a callable, since Invoke calls it untested and an empty std::function throws
        // std::bad_function_call.
        Id Add(std::function<void(std::int32_t)> f) {
            listeners_.push_back({next_, std::move(f)});
            return next_++;
        }
        // An unknown id matches nothing, so removing the same listener twice changes nothing the
        // second time.
        void Remove(Id id) {
            std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
        }
        // Calls listeners in the order they were added. A listener must not add or remove one on
        // this event while it runs: push_back and erase can invalidate the iterators of this loop.
        void Invoke(std::int32_t alive) const {
            for (const auto& l : listeners_) l.second(alive);
        }

    private:
        std::vector<std::pair<Id, std::function<void(std::int32_t)>>> listeners_;
        Id next_ = 1;
    };

    float drift = 10.0f;
    float deltaAngle = 90.0f;
    float lockAtTime = 1.0f;
    float distanceToKill = 0.025f;
    bool isRotation = false;
    float posZ = 0.0f;
    EmitDoneEvent OnEmitDone;

    void Init();
    [[nodiscard]] float StartLifetime() const { return startLifetime; }
    void SetStartLifetime(float seconds);
    void Emit(std::int32_t count);
    void Emit(std::int32_t count, platform::TransformRef from, platform::TransformRef target);
    void Emit(std::int32_t count, platform::Vec3 fromPos);
    // Called without an argument, the Set names read; with one they write. The source position is
    // this object's own, so writing it moves the object itself.
    [[nodiscard]] platform::Vec3 SetFromPosition() const { return transform().position(); }
    void SetFromPosition(platform::Vec3 p) { transform().SetPosition(p); }
    void SetTransfromParticle(platform::TransformRef from);
    [[nodiscard]] platform::TransformRef SetTargetTransform() const { return target; }
    void SetTargetTransform(platform::TransformRef t);
    [[nodiscard]] platform::Vec3 SetTargetPosition() const;
    void SetTargetPosition(platform::Vec3 p);
    [[nodiscard]] std::int32_t numAlive() const { return numParticlesAlive; }
    // Reads NumParticlesAlive, which differs from numAlive's numParticlesAlive only in its first
    // letter; mixing them up still compiles.
    [[nodiscard]] std::int32_t requested() const { return NumParticlesAlive; }

    void OnEnable() override;
    void LateUpdate() override;

    static void RegisterType();

private:
    std::int32_t typeFX = 0;
    platform::TransformRef target;
    platform::Ref<platform::ParticleSystem> particle;
    float startLifetime = 5.0f;
    platform::Vec3 nextPos{0.0f};
    std::vector<platform::Particle> mParticles;
    std::int32_t numParticlesAlive = 0;
    std::int32_t NumParticlesAlive = 0;
    platform::Vec3 targetPosition{0.0f};
    platform::Vec3 pos{0.0f};
};
