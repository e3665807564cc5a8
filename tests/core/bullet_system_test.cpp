// Bullets flown and timed by one system: what an Update and a lifetime routine per bullet did.
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "core/bullet_controller.h"
#include "core/scr_pool.h"
#include "support/fixture_scenes.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

constexpr float kSpeed = 3.0f;

// Takes a bullet from the pool at its Start, or once a wait is over.
struct Shooter : Component {
    TemplateRef bullet;
    GameObject* got = nullptr;
    std::int64_t frame = -1;
    bool takeAtStart = false;

    void Start() override {
        if (takeAtStart) Take();
    }
    Routine TakeAfter(float seconds) {
        co_await WaitForSeconds{seconds};
        Take();
    }
    void Take() {
        got = SCR_Pool::GetFreeObject(bullet);
        frame = Time::frameCount();
        // As shooters do, just after the pool switched it on.
        if (auto* c = got ? got->GetComponent<BulletController>() : nullptr) c->dir = {0, 0, 1};
    }
};

class BulletSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        SCR_Pool::Flush();
    }
    void TearDown() override { SCR_Pool::Flush(); }
    Shooter& MakeShooter() {
        auto& s = engine.world.CreateObject("shooter").AddComponent<Shooter>();
        s.bullet = bullet;
        return s;
    }

    TestEngine engine;
    TemplateRef bullet = testkit::InlineTemplate("Test Bullet", R"({"name": "Bullet", "components": [
        {"type": "BulletController", "speed": 3, "timeDisappear": 0.5}]})");
};

TEST_F(BulletSystemTest, ALifetimeEndsAmongTheRoutinesWhereItsOwnRoutineWould) {
    // Two shooters wait as long as the bullet lives, one from just before it was taken and one
    // from just after: on the frame all three end, only the later one finds it back in the pool.
    Shooter& before = MakeShooter();
    Shooter& after = MakeShooter();
    before.StartCoroutine(before.TakeAfter(0.5f));
    GameObject* b = SCR_Pool::GetFreeObject(bullet);
    after.StartCoroutine(after.TakeAfter(0.5f));
    engine.Frames(29);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(before.got, nullptr);
    engine.Frames(1);
    ASSERT_NE(before.got, nullptr);
    EXPECT_NE(before.got, b) << "the bullet was still flying when the earlier shooter took one";
    EXPECT_EQ(after.got, b);
    EXPECT_EQ(before.frame, 30);
    EXPECT_EQ(after.frame, 30);
}

TEST_F(BulletSystemTest, ABulletFliesFromTheFrameAfterItsStartAlongDirAtItsSpeedWhileIsFire) {
    // Taken in a Start phase, its own Start comes a frame later, and so does its first move.
    Shooter& s = MakeShooter();
    s.takeAtStart = true;
    engine.Frames(1);
    ASSERT_NE(s.got, nullptr);
    auto* c = s.got->GetComponent<BulletController>();
    const float step = kSpeed * static_cast<float>(TestEngine::kFrame);
    const auto z = [&] { return s.got->transform().position().z; };
    EXPECT_EQ(z(), 0.0f) << "moved in the frame it was taken, before its Start";
    engine.Frames(1);
    EXPECT_FLOAT_EQ(z(), step);
    c->speed = 2 * kSpeed;  // read every frame
    engine.Frames(1);
    EXPECT_FLOAT_EQ(z(), 3 * step);
    c->isFire = false;
    engine.Frames(1);
    EXPECT_FLOAT_EQ(z(), 3 * step);
}

}  // namespace
