/*
 * Simulates a pool of particles, hands them to a DrawList as instances and reads their settings
 * from JSON. The live particles are the first count_ entries of buffer_, in no lasting order, and
 * the buffer's size follows maxParticles. Each Update runs Simulate, which ages and moves the live
 * particles, then lets RunEmission add new ones through Emit. Play and Stop only switch the
 * emission state, so particles already alive keep moving until they expire or are cleared.
 */
#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <glm/ext/matrix_transform.hpp>

#include "platform/render/draw_list.h"
#include "platform/scene/world.h"
#include "platform/sys/random.h"

namespace platform {

namespace {

constexpr float kGravity = 9.81f;
// A zero-length loop would spin; this is shorter than any frame.
constexpr float kMinCycle = 1e-3f;

// A range with equal ends returns that value and draws nothing from rng, so it leaves the random
// sequence where it was.
float Sample(const FloatRange& r, RandomState& rng) { return r.min == r.max ? r.min : rng.Range(r.min, r.max); }

// 0..1 from a float's bits: a particle's own, fixed start values give it a spin of its own.
float Hash01(float a, float b) {
    std::uint32_t ua = 0, ub = 0;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    // The two inputs get different multipliers, so swapping them gives another value. The low 24
    // bits kept at the end fit a float exactly, and both 0 and 1 can come out.
    std::uint32_t x = ua * 0x9E3779B1u ^ ub * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<float>(x & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
}

// A confetti paper: turned about an axis of its own, a turn and a half a second or so.
Mat4 Tumbling(const Particle& p, Vec3 at) {
    // Everything here derives from the particle's own values, so the spin carries on unchanged
    // when Simulate moves the particle to another slot.
    const float u = Hash01(p.startLifetime, p.size);
    const float v = Hash01(p.size, p.startLifetime + 1.0f);
    const float phi = u * 6.2831853f;
    // The x and z parts alone have length one, so the vector passed to normalize is never zero.
    const Vec3 axis = glm::normalize(Vec3(std::cos(phi), v * 2.0f - 1.0f, std::sin(phi)));
    const float age = p.startLifetime - p.remainingLifetime;
    const float angle = (u + age * (6.0f + 6.0f * v)) * 3.14159265f;
    Mat4 model = glm::rotate(glm::translate(Mat4(1.0f), at), angle, axis);
    return glm::scale(model, Vec3(p.size));
}

}  // namespace

void ParticleSystem::Awake() { EnsureBuffer(); }

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    Stop(StopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Update() { Simulate(static_cast<float>(gameObject().world().time().deltaTime)); }

void ParticleSystem::EnsureBuffer() {
    const auto capacity = static_cast<std::size_t>(std::max(0, maxParticles));
    // maxParticles can change between calls, so the methods that fill or step the pool come here
    // first. Shrinking drops the particles in the highest slots, and count_ must follow so that it
    // never exceeds the buffer.
    if (buffer_.size() == capacity) return;
    buffer_.resize(capacity);
    count_ = std::min(count_, static_cast<int>(capacity));
}

void ParticleSystem::Play() {
    // A call while already playing changes nothing; the cycle does not restart.
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0.0f;
    rateCarry_ = 0.0f;
}

void ParticleSystem::Stop(StopBehavior behavior) {
    playing_ = false;
    emitting_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Emit(int count) {
    EnsureBuffer();
    // Requests beyond the free room are dropped, not queued: with 100 slots and 95 alive, Emit(20)
    // adds 5.
    const int room = static_cast<int>(buffer_.size()) - count_;
    count = std::min(count, room);
    if (count <= 0) return;

    RandomState& rng = Random::State();
    const bool world = simulationSpace == SimulationSpace::World;
    const Mat4 toWorld = world ? transform().localToWorldMatrix() : Mat4(1.0f);
    const Quat turn = world ? transform().rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
        Vec3 position;
        Vec3 direction;
        if (shape.type == EmitShapeType::Sphere) {
            const Vec3 v = rng.InsideUnitSphere();
            const float length = glm::length(v);
            // A point almost at the centre has no usable direction, so it takes +z instead of
            // dividing by nearly zero.
            direction = length > 1e-6f ? v / length : Vec3(0.0f, 0.0f, 1.0f);
            position = v * shape.radius;
        } else {
            // The same c sets both offset and tilt, so particles from the middle go straight along
            // z and those at the rim lean out fully. With angle 25, the rim leaves at 25 degrees
            // and half way out at about 13.
            const Vec2 c = rng.InsideUnitCircle();
            const float spread = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f));
            direction = glm::normalize(Vec3(c * std::sin(spread), std::cos(spread)));
            position = Vec3(c * shape.radius, 0.0f);
        }
        Particle& p = buffer_[static_cast<std::size_t>(count_++)];
        p.startLifetime = Sample(startLifetime, rng);
        p.remainingLifetime = p.startLifetime;
        // Velocity takes the rotation alone, while the position takes the whole matrix.
        p.velocity = (world ? turn * direction : direction) * Sample(startSpeed, rng);
        p.position = world ? Vec3(toWorld * Vec4(position, 1.0f)) : position;
        p.size = Sample(startSize, rng);
        p.color = startColor;
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0.0f) return;
    EnsureBuffer();

    Vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
    // Local particles are turned by the transform when drawn, so gravity is turned the opposite
    // way here and still pulls down in the world.
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f)
        gravity = glm::inverse(transform().rotation()) * gravity;
    for (int i = 0; i < count_;) {
        Particle& p = buffer_[static_cast<std::size_t>(i)];
        p.remainingLifetime -= seconds;
        if (p.remainingLifetime <= 0.0f) {
            // The last live particle fills the gap, and i stays put so that the moved one is also
            // aged this step.
            p = buffer_[static_cast<std::size_t>(--count_)];
            continue;
        }
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        ++i;
    }

    // Emission comes after ageing, so new particles can use the slots just freed and begin with
    // their full lifetime at their starting position.
    if (emitting_) RunEmission(seconds);
    // A finished one-shot counts as playing until its last particle is gone.
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

void ParticleSystem::RunEmission(float seconds) {
    const float cycle = std::max(duration, kMinCycle);
    float left = seconds;
    while (left > 0.0f && emitting_) {
        // A frame is split where a cycle ends. With duration 1, looping, time_ at 0.75 and 0.5
        // seconds to go, it takes 0.25 to the end, resets time_, then takes 0.25 of the next
        // cycle.
        const bool endsCycle = left >= cycle - time_;
        const float step = endsCycle ? cycle - time_ : left;
        FireBursts(time_, time_ + step);
        // The fraction carries over between steps: at rate 10 and steps of 0.125 s, each adds
        // 1.25, so four steps emit 1, 1, 1 and 2.
        rateCarry_ += std::max(0.0f, rateOverTime) * step;
        const float whole = std::floor(rateCarry_);
        rateCarry_ -= whole;
        // Capped while still a float, since converting a value too large for int is undefined.
        Emit(static_cast<int>(std::min(whole, static_cast<float>(buffer_.size()))));
        left -= step;
        time_ += step;
        if (endsCycle) {
            if (looping) {
                time_ = 0.0f;
            } else {
                time_ = cycle;
                emitting_ = false;
            }
        }
    }
}

void ParticleSystem::FireBursts(float from, float to) {
    for (const Burst& b : bursts) {
        // The range includes its start but not its end, so a burst on the border of two steps
        // fires only in the later one, and one at time 0 fires as each cycle starts.
        if (b.time >= from && b.time < to) Emit(b.count);
    }
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    const auto n = std::min(out.size(), static_cast<std::size_t>(count_));
    std::copy_n(buffer_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in, int count) {
    EnsureBuffer();
    // The smallest of the three limits wins, and a negative count clears the pool.
    const auto n = std::min({static_cast<std::size_t>(std::max(0, count)), in.size(), buffer_.size()});
    std::copy_n(in.begin(), n, buffer_.begin());
    count_ = static_cast<int>(n);
}

void ParticleSystem::AppendTo(DrawList& out) const {
    if (count_ == 0) return;
    const bool confetti = look == ParticleLook::Confetti;
    auto& instances = confetti ? out.batch(MeshKind::Confetti, Shader::Lit).instances
                               : out.batch(MeshKind::Particle, Shader::Transparent).instances;
    const bool local = simulationSpace == SimulationSpace::Local;
    const Mat4 toWorld = local ? transform().localToWorldMatrix() : Mat4(1.0f);
    for (const Particle& p : particles()) {
        const Vec4 at = local ? toWorld * Vec4(p.position, 1.0f) : Vec4(p.position, 1.0f);
        if (confetti) {
            instances.push_back({Tumbling(p, Vec3(at)), p.color});
            continue;
        }
        // This puts the size on the whole diagonal, w included; replacing the last column sets the
        // position and brings w back to 1.
        Mat4 model(p.size);
        model[3] = at;
        instances.push_back({model, p.color});
    }
}

// ---- codecs -------------------------------------------------------------------------------

void FieldCodec<FloatRange>::Read(const Json& v, FloatRange& out, LoadContext& ctx) {
    if (v.is_number()) {
        out = FloatRange(v.get<float>());
        return;
    }
    // Fail must not return here, as both elements are read straight after.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        ctx.Fail("expected a number or [min, max]");
    out = FloatRange(v[0].get<float>(), v[1].get<float>());
}

void FieldCodec<Burst>::Read(const Json& v, Burst& out, LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected {\"time\": seconds, \"count\": particles}");
    // Keys left out keep the value already in out.
    for (const auto& [key, value] : v.items()) {
        LoadContext::Scope scope(ctx, key);
        if (key == "time") {
            FieldCodec<float>::Read(value, out.time, ctx);
        } else if (key == "count") {
            FieldCodec<int>::Read(value, out.count, ctx);
        } else {
            ctx.Fail("unknown field '" + key + "' of a burst");
        }
    }
}

void FieldCodec<EmitShape>::Read(const Json& v, EmitShape& out, LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected {\"type\": \"Cone\", \"radius\": 1, \"angle\": 25}");
    for (const auto& [key, value] : v.items()) {
        LoadContext::Scope scope(ctx, key);
        if (key == "type") {
            FieldCodec<EmitShapeType>::Read(value, out.type, ctx);
        } else if (key == "radius") {
            FieldCodec<float>::Read(value, out.radius, ctx);
        } else if (key == "angle") {
            // Accepted for any type, though Emit ignores the angle of a sphere.
            FieldCodec<float>::Read(value, out.angle, ctx);
        } else {
            ctx.Fail("unknown field '" + key + "' of a shape");
        }
    }
}

}  // namespace platform
