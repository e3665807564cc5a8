// The scene's motion effects: the shake, the spin and the coins pulled onto their label.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/game_components.h"
#include "platform/particles/particle_components.h"
#include "platform/particles/particle_system.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/sys/random.h"
#include "support/test_engine.h"
#include "ui/auto_round.h"
#include "ui/particle_lock_at.h"
#include "ui/shake.h"

using namespace platform;

namespace {

class VisualEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterParticleComponents(ComponentRegistry::Instance());
        RegisterGameComponents();
        Random::Seed(7);
    }
    GameObject& Build(const char* objects) {
        Template scene{"s", "effects_test.json",
                       Json::parse(std::string(R"({"name": "S", "objects": )") + objects + "}")};
        auto roots = SceneBuilder::BuildScene(engine.world, scene);
        engine.world.ActivateTree(roots);
        return *roots[0];
    }
    TestEngine engine;
};

TEST_F(VisualEffectsTest, AShakeStaysWithinItsCurveAndSettlesExactlyWhereItStood) {
    GameObject& camera = Build(R"([{"name": "Camera", "position": [1, 9, -9],
        "components": [{"type": "Shake", "duration": 0.5, "curve": [[0, 0.4], [1, 0.4]]}]}])");
    auto* shake = camera.GetComponent<Shake>();
    const Vec3 rest = camera.transform().position();
    shake->start = true;
    engine.Frames(1);
    EXPECT_FALSE(shake->start) << "the flag is the trigger, cleared as the shake begins";
    float furthest = 0.0f;
    for (int i = 0; i < 25; ++i) {
        engine.Frames(1);
        furthest = std::max(furthest, glm::length(camera.transform().position() - rest));
    }
    EXPECT_GT(furthest, 0.05f);
    EXPECT_LE(furthest, 0.4f + 1e-5f);
    engine.Seconds(0.5);
    EXPECT_EQ(camera.transform().position(), rest);
}

TEST_F(VisualEffectsTest, ASpinTurnsByVelocityTimesSpeedEachSecond) {
    GameObject& icon = Build(R"([{"name": "Icon",
        "components": [{"type": "AutoRound", "isRound": true, "speed": 90, "velocity": [0, -1, 0]}]}])");
    engine.Seconds(1.0);
    // A quarter turn to the left about y: forward (+z) now points to −x.
    const Vec3 forward = icon.transform().forward();
    EXPECT_NEAR(forward.x, -1.0f, 1e-3f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-3f);
}

// The win popup's coins: a burst that flies out and is drawn onto the coin label.
TEST_F(VisualEffectsTest, PulledParticlesReachTheTargetAndEachEndIsReported) {
    GameObject& fly = Build(R"([
        {"name": "Fly", "components": [
            {"type": "ParticleSystem", "duration": 1, "looping": false, "startLifetime": 1.2,
             "startSpeed": [2, 4], "startSize": 0.3, "maxParticles": 40, "rateOverTime": 0,
             "bursts": [{"time": 0, "count": 20}], "shape": {"type": "Sphere", "radius": 0.5},
             "simulationSpace": "World", "playOnAwake": true},
            {"type": "ParticleLockAt", "target": "Target", "lockAtTime": 1, "posZ": 0}]},
        {"name": "Target", "position": [3, 4, 0]}])");
    auto* ps = fly.GetComponent<ParticleSystem>();
    auto* lock = fly.GetComponent<ParticleLockAt>();
    int ended = 0;
    lock->OnEmitDone.Add([&](std::int32_t alive) {
        EXPECT_GT(alive, 0);
        ++ended;
    });
    engine.Frames(2);
    ASSERT_EQ(ps->particleCount(), 20);
    // Early in their life (more than a second left) they fly freely, away from the target.
    for (const Particle& p : ps->particles()) EXPECT_GT(glm::length(Vec3(3, 4, 0) - p.position), 3.0f);
    // Inside their last second the pull grows each frame; those that reach the target die there.
    engine.Seconds(0.4);
    ASSERT_GT(ps->particleCount(), 0);
    for (const Particle& p : ps->particles()) EXPECT_LT(glm::length(Vec3(3, 4, 0) - p.position), 1.5f);
    engine.Seconds(1.0);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(ended, 20) << "every particle's end is reported once";
}

}  // namespace
