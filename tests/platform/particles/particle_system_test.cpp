// Emission, expiry and live-particle access, driven through a World on game time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/particles/particle_components.h"
#include "platform/particles/particle_system.h"
#include "platform/render/draw_list.h"
#include "platform/scene/world.h"
#include "platform/sys/random.h"
#include "support/frame_time.h"

using namespace platform;

namespace {

// Pulls every particle toward a target, the way coin and gem effects fly to the counter.
struct Attractor : Component {
    // A raw pointer that LateUpdate uses without a null check, so it has to be set before the
    // first step after the component is added.
    ParticleSystem* system = nullptr;
    Vec3 target{0.0f};
    // Its size is the most GetParticles can hand over. SetParticles then replaces the whole set
    // with those n, so with more than 64 live particles the rest would be lost.
    std::vector<Particle> scratch = std::vector<Particle>(64);
    // Halves the distance to the target on each frame, so after n frames a particle is 1/2^n of
    // its first distance away.
    void LateUpdate() override {
        const int n = system->GetParticles(scratch);
        for (int i = 0; i < n; ++i) scratch[i].position += (target - scratch[i].position) * 0.5f;
        system->SetParticles(scratch, n);
    }
};

class ParticleSystemTest : public ::testing::Test {
protected:
    // A fixed seed for each test, so random values do not depend on which tests ran before.
    void SetUp() override { Random::Seed(7); }

    // A quiet system: nothing emitted unless a test asks.
    ParticleSystem& Make(auto&& configure) {
        GameObject& o = world.CreateObject("fx");
        // The object stays off until configure is done, so the system first becomes active with
        // its final settings. Activated earlier, it could start playing before playOnAwake or the
        // bursts were set.
        o.SetActive(false);
        auto& ps = o.AddComponent<ParticleSystem>();
        // Set before configure runs, so a test can still override both values.
        ps.rateOverTime = 0.0f;
        ps.startLifetime = 1.0f;
        configure(ps);
        o.SetActive(true);
        return ps;
    }
    // Steps in whole frames, rounding a part frame up. The 1e-9 absorbs the rounding error in the
    // summed t, which could otherwise fall just short of the end and run one frame too many.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) world.Step(kFrame);
    }
    World world;
};

TEST_F(ParticleSystemTest, BurstsFireOncePerCycleAtTheirTime) {
    auto& ps = Make([](ParticleSystem& p) {
        p.duration = 1.0f;
        // Outlasts the whole run of about 3.1 seconds, so the count only rises and shows the sum
        // of all bursts so far.
        p.startLifetime = 10.0f;
        p.bursts = {{0.0f, 5}, {0.5f, 3}};
    });
    world.Step(kFrame);
    EXPECT_EQ(ps.particleCount(), 5) << "a burst at 0 fires on the first frame";
    Run(0.4);
    EXPECT_EQ(ps.particleCount(), 5);
    Run(0.2);
    EXPECT_EQ(ps.particleCount(), 8);
    Run(0.5);
    EXPECT_EQ(ps.particleCount(), 13) << "looping: the next cycle bursts again";

    // Switched off about 1.1 seconds in, during the second cycle: the burst of 3 due at 1.5 still
    // fires, the burst of 5 due at 2.0 does not. 13 + 3 = 16.
    ps.looping = false;
    Run(2.0);
    EXPECT_EQ(ps.particleCount(), 16) << "one last cycle, then no more";
    EXPECT_FALSE(ps.isEmitting());
}

// A frame shorter than 0.1 seconds is due less than one particle. At 60 frames a second it would
// be a sixth, and dropping that remainder each frame would emit nothing at all.
TEST_F(ParticleSystemTest, RateOverTimeCarriesFractionsAcrossFrames) {
    auto& ps = Make([](ParticleSystem& p) {
        p.rateOverTime = 10.0f;
        p.startLifetime = 100.0f;
    });
    Run(1.0);
    EXPECT_EQ(ps.particleCount(), 10);
}

TEST_F(ParticleSystemTest, ParticlesExpireAndAOneShotEffectEnds) {
    auto& ps = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0.5f;
        p.bursts = {{0.0f, 4}};
        p.startLifetime = FloatRange(0.8f, 1.2f);
    });
    world.Step(kFrame);
    // Stops here if the burst failed, since the loop below would pass on an empty list without
    // checking anything.
    ASSERT_EQ(ps.particleCount(), 4);
    for (const Particle& p : ps.particles()) {
        EXPECT_GE(p.startLifetime, 0.8f);
        EXPECT_LE(p.startLifetime, 1.2f);
        // The step that emits a particle does not also age it.
        EXPECT_NEAR(p.remainingLifetime, p.startLifetime, 1e-6f);
    }
    Run(0.7);
    EXPECT_EQ(ps.particleCount(), 4) << "none older than the shortest lifetime";
    EXPECT_TRUE(ps.isPlaying()) << "past its duration, but particles still live";
    // Brings the total to a little over 1.3 seconds, past the longest lifetime of 1.2.
    Run(0.6);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isAlive());
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEveryWayOfAdding) {
    auto& ps = Make([](ParticleSystem& p) {
        p.maxParticles = 20;
        p.bursts = {{0.0f, 100}};
    });
    world.Step(kFrame);
    EXPECT_EQ(ps.particleCount(), 20);
    ps.Emit(5);
    EXPECT_EQ(ps.particleCount(), 20);
    // No step follows, so the counts below come from SetParticles alone and not from particles
    // removed for their age.
    std::vector<Particle> many(50);
    ps.SetParticles(many, 50);
    EXPECT_EQ(ps.particleCount(), 20);
    // A negative count acts as zero and clears the system.
    ps.SetParticles(many, -3);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, EffectsSteerParticlesByWritingThemBack) {
    auto& ps = Make([](ParticleSystem& p) {
        p.bursts = {{0.0f, 10}};
        p.startLifetime = 5.0f;
        // Radius 2 around the origin puts each particle at most 2 + 3 = 5 from the target at (0,
        // 3, 0).
        p.shape = {EmitShapeType::Sphere, 2.0f, 0.0f};
        p.startSpeed = 0.0f;
    });
    auto& attractor = ps.gameObject().AddComponent<Attractor>();
    attractor.system = &ps;
    attractor.target = {0, 3, 0};
    // Halving 5 on each of ten frames leaves about 0.005. Even nine halvings leave 0.0098, still
    // under the 0.01 checked below.
    Run(10 * kFrame);

    ASSERT_EQ(ps.particleCount(), 10);
    std::vector<Particle> out(16);
    EXPECT_EQ(ps.GetParticles(out), 10);
    for (int i = 0; i < 10; ++i) EXPECT_LT(glm::distance(out[i].position, attractor.target), 0.01f);
    EXPECT_EQ(ps.GetParticles(std::span(out).first(3)), 3) << "a short buffer takes what fits";

    // What is written back is exactly what lives and draws.
    out[0].position = {7, 7, 7};
    out[0].color = {0, 0, 1, 1};
    out[1].remainingLifetime = 0.0f;
    // Replaces all ten particles with the first two of the buffer. The one without life stays in
    // the list until the next step removes it.
    ps.SetParticles(out, 2);
    EXPECT_EQ(ps.particles()[0].position, Vec3(7, 7, 7));
    DrawList list;
    GatherDrawables(world, list);
    EXPECT_EQ(list.batch(MeshKind::Particle, Shader::Transparent).instances[0].color, Color(0, 0, 1, 1));
    // Off, so that the step below shows only what the system itself does with the two particles.
    attractor.SetEnabled(false);
    world.Step(kFrame);
    EXPECT_EQ(ps.particleCount(), 1) << "a particle written back with no life left is removed";
}

TEST_F(ParticleSystemTest, ConfettiTumbleByTheirAgeAndDrawNoRandomNumbers) {
    auto& ps = Make([](ParticleSystem& p) {
        p.bursts = {{0.0f, 8}};
        p.startLifetime = FloatRange(2.0f, 3.0f);
        p.startSize = FloatRange(0.2f, 0.3f);
        p.startSpeed = 0.0f;
        p.look = ParticleLook::Confetti;
    });
    Run(kFrame);
    DrawList list;
    GatherDrawables(world, list);
    const auto& papers = list.batch(MeshKind::Confetti, Shader::Lit).instances;
    ASSERT_EQ(papers.size(), 8u);
    EXPECT_TRUE(list.batch(MeshKind::Particle, Shader::Transparent).instances.empty());
    // Each turned its own way, scaled by its size, at its place.
    EXPECT_NE(papers[0].model[0], papers[1].model[0]);
    // The first column of the matrix is the turned x axis times the scale. Turning keeps its
    // length, so the length is the size.
    EXPECT_NEAR(glm::length(Vec3(papers[0].model[0])), ps.particles()[0].size, 1e-5f);
    EXPECT_EQ(Vec3(papers[0].model[3]), ps.particles()[0].position);
    // A copy, because papers refers into the list that the next GatherDrawables fills again.
    const Mat4 before = papers[0].model;
    Run(kFrame);
    GatherDrawables(world, list);
    EXPECT_NE(list.batch(MeshKind::Confetti, Shader::Lit).instances[0].model[0], before[0]) << "it turns as it ages";
    // Drawing must not move the game's one generator, or a picture would change the game.
    Random::Seed(11);
    GatherDrawables(world, list);
    // Equal to the number drawn straight after the same seed only if gathering took none from the
    // generator.
    const float afterDrawing = Random::Range(0.0f, 1.0f);
    Random::Seed(11);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), afterDrawing);
}

TEST_F(ParticleSystemTest, EmissionFollowsShapeSpaceAndGravity) {
    auto& cone = Make([](ParticleSystem& p) {
        p.shape = {EmitShapeType::Cone, 0.5f, 30.0f};
        p.startSpeed = 2.0f;
        p.simulationSpace = SimulationSpace::World;
    });
    cone.transform().SetPosition({0, 0, 10});
    cone.transform().SetEulerAngles({0, 90, 0});  // emits along world +x
    // Emits at once, without a step, so positions and velocities are still those given at birth.
    cone.Emit(200);
    for (const Particle& p : cone.particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
        // With speed 2, x / 2 is the cosine of the angle to the cone's axis, and 30 degrees allows
        // no less than about 0.866.
        EXPECT_GE(p.velocity.x / 2.0f, std::cos(glm::radians(30.0f)) - 1e-4f) << "within the cone";
        EXPECT_NEAR(p.position.x, 0.0f, 1e-4f) << "on the disc";
        EXPECT_LE(glm::distance(p.position, Vec3(0, 0, 10)), 0.5f + 1e-4f);
    }

    auto& falling = Make([](ParticleSystem& p) {
        p.startSpeed = 0.0f;
        p.gravityModifier = 2.0f;
    });
    falling.Emit(1);
    // One step of 0.1 seconds from rest gives 2 * 9.81 * 0.1 = 1.962 downwards.
    world.Step(0.1);
    EXPECT_NEAR(falling.particles()[0].velocity.y, -2.0f * 9.81f * 0.1f, 1e-4f);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    // Both calls build their system in the same world, so the second also shows that an earlier
    // system has no influence on the result.
    auto emit = [&] {
        Random::Seed(42);
        auto& ps = Make([](ParticleSystem& p) {
            p.shape.type = EmitShapeType::Sphere;
            p.startSpeed = FloatRange(1.0f, 3.0f);
            p.startSize = FloatRange(0.1f, 0.4f);
        });
        ps.Emit(30);
        return std::vector<Particle>(ps.particles().begin(), ps.particles().end());
    };
    const auto a = emit();
    const auto b = emit();
    ASSERT_EQ(a.size(), 30u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared without tolerance: the same seed has to give the same bits.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        EXPECT_EQ(a[i].size, b[i].size);
    }
}

TEST_F(ParticleSystemTest, PlayStopAndPooledReactivation) {
    auto& ps = Make([](ParticleSystem& p) {
        p.bursts = {{0.0f, 6}};
        p.startLifetime = 10.0f;
        p.playOnAwake = false;
    });
    world.Step(kFrame);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);

    ps.Play();
    world.Step(kFrame);
    EXPECT_EQ(ps.particleCount(), 6);
    ps.Stop();
    // False at once although six particles live, unlike a one-shot effect past its duration, which
    // counts as playing until its last particle is gone.
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isAlive()) << "stopping only stops emitting";
    world.Step(kFrame);
    EXPECT_EQ(ps.particleCount(), 6);
    ps.Stop(StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);

    // A pooled effect: switched off mid-play, switched on again, it starts afresh.
    ps.playOnAwake = true;
    ps.Play();
    world.Step(kFrame);
    ps.gameObject().SetActive(false);
    // Switching off clears the particles at once, without a step.
    EXPECT_EQ(ps.particleCount(), 0);
    ps.gameObject().SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    world.Step(kFrame);
    // Six and not twelve: the burst at 0 fires again, and nothing is left from before.
    EXPECT_EQ(ps.particleCount(), 6);
}

TEST_F(ParticleSystemTest, LoadsEveryFieldFromATemplate) {
    // Has to come before Instantiate, which finds the component by its type name.
    RegisterParticleComponents(ComponentRegistry::Instance());
    Template t{"t", "fx.json", Json::parse(R"({"components": [{"type": "ParticleSystem",
        "duration": 2, "looping": false, "startLifetime": [0.5, 1], "startSpeed": 3, "startSize": [0.1, 0.2],
        "startColor": "#ff0000", "maxParticles": 64, "rateOverTime": 0, "bursts": [{"time": 0.25, "count": 12}],
        "shape": {"type": "Sphere", "radius": 0.5}, "gravityModifier": 1.5, "simulationSpace": "World",
        "playOnAwake": false, "look": "Confetti"}]})")};
    auto& ps = *Instantiate(t).GetComponent<ParticleSystem>();
    EXPECT_EQ(ps.look, ParticleLook::Confetti);
    EXPECT_EQ(ps.duration, 2.0f);
    EXPECT_FALSE(ps.looping);
    EXPECT_EQ(ps.startLifetime.min, 0.5f);
    EXPECT_EQ(ps.startLifetime.max, 1.0f);
    // A single number in the JSON sets both ends of the range.
    EXPECT_EQ(ps.startSpeed.min, 3.0f);
    EXPECT_EQ(ps.startSpeed.max, 3.0f);
    EXPECT_EQ(ps.startColor, Color(1, 0, 0, 1));
    EXPECT_EQ(ps.maxParticles, 64);
    ASSERT_EQ(ps.bursts.size(), 1u);
    EXPECT_EQ(ps.bursts[0].time, 0.25f);
    EXPECT_EQ(ps.bursts[0].count, 12);
    EXPECT_EQ(ps.shape.type, EmitShapeType::Sphere);
    EXPECT_EQ(ps.shape.radius, 0.5f);
    EXPECT_EQ(ps.shape.angle, 25.0f) << "unnamed shape members keep their defaults";
    EXPECT_EQ(ps.gravityModifier, 1.5f);
    EXPECT_EQ(ps.simulationSpace, SimulationSpace::World);
    EXPECT_FALSE(ps.isPlaying());

    // Each row holds one faulty field and the text its error must contain, starting with the path
    // to the faulty value.
    const char* bad[][2] = {
        {R"("shape": {"type": "Box"})", "/shape/type: unknown value 'Box'"},
        {R"("bursts": [{"time": 0, "amount": 3}])", "/bursts/0/amount: unknown field 'amount' of a burst"},
        {R"("startSize": [1, 2, 3])", "/startSize: expected a number or [min, max]"},
    };
    for (const auto& [field, mentions] : bad) {
        SCOPED_TRACE(field);
        Template b{"b", "fx.json",
                   Json::parse(std::string(R"({"components": [{"type": "ParticleSystem", )") + field + "}]}")};
        try {
            Instantiate(b);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            // Looks for the text anywhere in the message, so what stands around it may change.
            EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
