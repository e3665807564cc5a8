/*
 * Emits particles and draws them to a target near the end of their life. Init finds the particle
 * system, sizes the mParticles buffer and fixes one lifetime; the Emit overloads position the
 * emitter, set its rate and play it. LateUpdate then copies the live particles into mParticles,
 * steers them, writes them back and raises OnEmitDone for those that end.
 */
#include "ui/particle_lock_at.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/component_registry.h"
#include "platform/sys/numeric.h"
#include "platform/time/time.h"

using namespace platform;

namespace {
constexpr float kEndingLife = 0.1f;
constexpr float kDegrees = 57.29578f;
}  // namespace

void ParticleLockAt::OnEnable() { Init(); }

void ParticleLockAt::Init() {
    if (!particle) particle = Ref<ParticleSystem>(gameObject().GetComponent<ParticleSystem>());
    ParticleSystem* ps = particle.get();
    if (!ps) return;
    const auto capacity = static_cast<std::size_t>(std::max(ps->maxParticles, 0));
    // Reallocates only when the buffer is too small, so enabling again reuses it.
    if (mParticles.size() < capacity) mParticles.assign(capacity, Particle{});
    // Narrows a random lifetime range to its upper end, because LateUpdate measures every particle
    // against the single startLifetime.
    SetStartLifetime(ps->startLifetime.max);
}

void ParticleLockAt::SetStartLifetime(float seconds) {
    startLifetime = seconds;
    if (ParticleSystem* ps = particle.get()) ps->startLifetime = FloatRange(seconds);
}

void ParticleLockAt::Emit(std::int32_t count) { Emit(count, TransformRef(), TransformRef()); }

void ParticleLockAt::Emit(std::int32_t count, TransformRef from, TransformRef to) {
    if (const Transform* t = to.get()) transform().LookAt(t->position());
    SetTransfromParticle(from);
    // An empty target leaves the earlier one in place.
    if (to) target = to;
    ParticleSystem* ps = particle.get();
    if (!ps) return;
    ps->rateOverTime = static_cast<float>(count);
    // The count adds up over calls while the rate is replaced; saturating keeps repeated calls
    // from overflowing.
    NumParticlesAlive = SaturatingAdd(NumParticlesAlive, count);
    ps->Play();
}

void ParticleLockAt::Emit(std::int32_t count, Vec3 fromPos) {
    transform().SetPosition(fromPos);
    ParticleSystem* ps = particle.get();
    if (!ps) return;
    ps->rateOverTime = static_cast<float>(count);
    NumParticlesAlive = SaturatingAdd(NumParticlesAlive, count);
    ps->Play();
}

void ParticleLockAt::SetTransfromParticle(TransformRef from) {
    const Transform* f = from.get();
    if (!f) return;
    const Vec3 p = f->position();
    // Takes only x and y from the source; the emitter keeps its own depth.
    transform().SetPosition({p.x, p.y, transform().position().z});
}

void ParticleLockAt::SetTargetTransform(TransformRef t) {
    if (t) target = t;
}

// Reads the target's position, in spite of the name, and gives the origin when there is no target.
Vec3 ParticleLockAt::SetTargetPosition() const {
    const Transform* t = target.get();
    return t ? t->position() : Vec3{0.0f};
}

// Moves the target object itself, so whatever else uses that transform sees the change.
void ParticleLockAt::SetTargetPosition(Vec3 p) {
    if (Transform* t = target.get()) t->SetPosition(p);
}

void ParticleLockAt::LateUpdate() {
    ParticleSystem* ps = particle.get();
    const bool stopped = !ps || !ps->isPlaying();
    // Cleared before the target check, so the running total resets even without a target.
    if (stopped) NumParticlesAlive = 0;
    const Transform* t = target.get();
    if (!t || stopped) return;
    const Vec3 T = t->position();
    targetPosition = {T.x, T.y, posZ};
    pos = transform().localPosition();
    transform().SetLocalPosition({pos.x, pos.y, T.z});
    // This is the number of particles read this frame, unlike NumParticlesAlive, which totals what
    // the Emit calls asked for.
    numParticlesAlive = ps->GetParticles(mParticles);
    if (numParticlesAlive == 0) return;
    const Vec3 O = transform().position();
    const float dt = Time::deltaTime();
    const auto n = static_cast<std::size_t>(numParticlesAlive);
    for (std::size_t i = 0; i < n; ++i) {
        Particle& p = mParticles[i];
        const float r = p.remainingLifetime;
        if (r < lockAtTime * startLifetime) {
            // With lockAtTime 0.5 and a lifetime of 1 s, a particle with 0.2 s left has k = 0.6
            // and covers 60% of its remaining way this frame. A negative k clamps to no pull, and
            // a zero lockAtTime avoids the division.
            const float k = lockAtTime != 0.0f ? (lockAtTime - r) / lockAtTime : 1.0f;
            const float c = std::clamp(k, 0.0f, 1.0f);
            p.position += (targetPosition - p.position) * c;
            if (isRotation) {
                const float a = std::atan2(-(T.y - O.y - p.position.y), T.x - O.x - p.position.x) * kDegrees;
                // With k 0.6, a frame of 0.02 s and drift 5, the rotation closes 6% of its gap;
                // the clamp stops it overshooting.
                const float f = std::clamp(k * dt * drift, 0.0f, 1.0f);
                p.rotation += (a + deltaAngle - p.rotation) * f;
            }
            // Measured to the target's own point, so a gap between its z and posZ counts too.
            const Vec3 d = T - p.position;
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < distanceToKill) p.remainingLifetime = 0.0f;
            ps->SetParticles(mParticles, numParticlesAlive);
        }
        // Also catches a particle zeroed just above for being close. The event is raised once per
        // ending particle and carries the live count: if 2 of 5 end, it fires twice with 5.
        if (p.remainingLifetime <= kEndingLife) {
            p.remainingLifetime = 0.0f;
            OnEmitDone.Invoke(numParticlesAlive);
        }
    }
    // The ended particles' zero lifetimes reach the emitter too.
    ps->SetParticles(mParticles, numParticlesAlive);
}

void ParticleLockAt::RegisterType() {
    ComponentRegistry::Instance()
        .Register<ParticleLockAt>("ParticleLockAt")
        .Field("typeFX", &ParticleLockAt::typeFX)
        .Field("target", &ParticleLockAt::target)
        .Field("particle", &ParticleLockAt::particle)
        .Field("drift", &ParticleLockAt::drift)
        .Field("deltaAngle", &ParticleLockAt::deltaAngle)
        .Field("lockAtTime", &ParticleLockAt::lockAtTime)
        .Field("distanceToKill", &ParticleLockAt::distanceToKill)
        .Field("isRotation", &ParticleLockAt::isRotation)
        .Field("posZ", &ParticleLockAt::posZ);
}
