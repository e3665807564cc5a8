// Particle effects: emission from a shape, simple motion under gravity, and read/write access
// to the live particles so game effects can steer them (GetParticles, edit, SetParticles).
//
// Simulated in Update on game time, drawing from platform::Random, so a seed repeats a run.
// The buffer is allocated once at maxParticles; emitting and simulating never allocate.
// Positions and velocities are in the simulation space: the object's local space, or world.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/math/types.h"
#include "platform/render/renderer.h"
#include "platform/scene/component_registry.h"

namespace platform {

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;  // at or below zero: removed on the next step
    float size = 1.0f;
    float rotation = 0.0f;  // degrees about the view axis
    Color color = kWhite;
};

// A constant, or uniform between two constants: JSON 2 or [1, 3].
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;

    constexpr FloatRange() = default;
    // Implicit, so a constant reads as a range: startSpeed = 3.0f.
    constexpr FloatRange(float value) : min(value), max(value) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct Burst {
    float time = 0.0f;  // seconds into each cycle
    int count = 30;
};

enum class EmitShapeType : std::uint8_t { Sphere, Cone };
enum class SimulationSpace : std::uint8_t { Local, World };

// Sphere: from inside the radius, outward. Cone: from a disc of the radius on the local XY
// plane, along +z, spreading up to `angle` degrees at the rim.
struct EmitShape {
    EmitShapeType type = EmitShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
};

enum class StopBehavior : std::uint8_t { StopEmitting, StopEmittingAndClear };

// How a live particle is drawn: a soft disc facing the camera, or a paper rectangle that
// tumbles as it falls (its spin follows from its own start values, so drawing draws no
// random numbers).
enum class ParticleLook : std::uint8_t { Disc, Confetti };

class ParticleSystem : public Renderer {
public:
    float duration = 5.0f;
    bool looping = true;
    FloatRange startLifetime = 5.0f;
    FloatRange startSpeed = 5.0f;
    FloatRange startSize = 1.0f;
    Color startColor = kWhite;
    int maxParticles = 1000;
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;
    EmitShape shape;
    float gravityModifier = 0.0f;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool playOnAwake = true;
    ParticleLook look = ParticleLook::Disc;

    void Awake() override;
    void Preallocate() override { EnsureBuffer(); }
    void OnEnable() override;   // plays when playOnAwake
    void OnDisable() override;  // stops and clears, so a pooled effect starts afresh
    void Update() override;

    // Restarts the cycle when stopped; carries on when already playing.
    void Play();
    void Stop(StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear() { count_ = 0; }
    // Emits now, playing or not, as far as maxParticles allows.
    void Emit(int count);
    // Advances by `seconds` of game time, as Update does every frame.
    void Simulate(float seconds);

    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool isEmitting() const { return emitting_; }
    // Playing, or particles still alive after a stop.
    [[nodiscard]] bool isAlive() const { return playing_ || count_ > 0; }
    [[nodiscard]] int particleCount() const { return count_; }
    // Seconds into the current cycle.
    [[nodiscard]] float time() const { return time_; }

    // Copies up to out.size() live particles into `out`; returns how many.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the live particles with the first `count` of `in` (at most maxParticles).
    void SetParticles(std::span<const Particle> in, int count);
    void SetParticles(std::span<const Particle> in) { SetParticles(in, static_cast<int>(in.size())); }
    [[nodiscard]] std::span<const Particle> particles() const {
        return {buffer_.data(), static_cast<std::size_t>(count_)};
    }

    // One instance per live particle, at its world position, scaled by its size: a "Particle"
    // (Transparent), or a lit "Confetti" turned about its own axis by its age.
    void AppendTo(DrawList& out) const override;

private:
    void EnsureBuffer();
    void EmitOne();
    void RunEmission(float seconds);
    void FireBursts(float from, float to);

    std::vector<Particle> buffer_;
    int count_ = 0;
    float time_ = 0.0f;
    float rateCarry_ = 0.0f;  // the fraction of a particle rateOverTime owes
    bool playing_ = false;
    bool emitting_ = false;
};

template <>
struct EnumNames<EmitShapeType> {
    static constexpr std::array values{std::pair{"Sphere", EmitShapeType::Sphere},
                                       std::pair{"Cone", EmitShapeType::Cone}};
};
template <>
struct EnumNames<ParticleLook> {
    static constexpr std::array values{std::pair{"Disc", ParticleLook::Disc},
                                       std::pair{"Confetti", ParticleLook::Confetti}};
};
template <>
struct EnumNames<SimulationSpace> {
    static constexpr std::array values{std::pair{"Local", SimulationSpace::Local},
                                       std::pair{"World", SimulationSpace::World}};
};

template <>
struct FieldCodec<FloatRange> {
    static void Read(const Json& v, FloatRange& out, LoadContext& ctx);
};
// {"time": 0, "count": 30}
template <>
struct FieldCodec<Burst> {
    static void Read(const Json& v, Burst& out, LoadContext& ctx);
};
// {"type": "Cone", "radius": 1, "angle": 25}; missing members keep their defaults.
template <>
struct FieldCodec<EmitShape> {
    static void Read(const Json& v, EmitShape& out, LoadContext& ctx);
};

}  // namespace platform
