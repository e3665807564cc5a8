// Tweens driven by the frame loop: values, completion, kill, loops and dead targets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "support/allocation_counter.h"
#include "support/frame_time.h"

using namespace platform;

namespace {

// Each test gets its own world with a single object, so activeCount() sees just that test's
// tweens.
class TweenTest : public ::testing::Test {
protected:
    // Steps the world frame by frame; the tests count 60 frames as one second, so Frames(30) is
    // halfway through a 1.0f tween.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    // Must stay above the two references: members initialise in declaration order, and object and
    // t come out of this world.
    World world;
    GameObject& object = world.CreateObject("t");
    Transform& t = object.transform();
};

TEST_F(TweenTest, MoveEasesOutQuadByDefaultAndCompletesOnce) {
    int done = 0;
    Tweens::Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    Frames(30);
    EXPECT_NEAR(t.position().x, 7.5f, 1e-3f);  // out-quad at half time: 1 - 0.25
    Frames(30);
    EXPECT_NEAR(t.position().x, 10.0f, 1e-5f);
    EXPECT_EQ(done, 1);
    Frames(30);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, LinearDelayAndOneAxisMove) {
    t.SetPosition({1, 2, 3});
    // The first 30 frames use up the delay with z still at 3; the next 30 cover half the way to
    // 13: 3 + 10 * 0.5 = 8.
    Tweens::MoveZ(t, 13, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(30);
    EXPECT_NEAR(t.position().z, 3.0f, 1e-5f);
    Frames(30);
    EXPECT_NEAR(t.position().z, 8.0f, 1e-3f);
    EXPECT_EQ(t.position().x, 1.0f);
    EXPECT_EQ(t.position().y, 2.0f);
}

TEST_F(TweenTest, KillStopsWithoutCompletionKillCompleteJumpsToTheEnd) {
    int done = 0;
    Tween a = Tweens::Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    Frames(10);
    a.Kill();
    // Read after Kill(), so the exact comparison below fails if even one later frame moves the
    // object.
    const float stoppedAt = t.position().x;
    Frames(60);
    EXPECT_EQ(t.position().x, stoppedAt);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(a.IsActive());

    Tween b = Tweens::Scale(t, 3.0f, 1.0f).OnComplete([&] { ++done; });
    Frames(5);
    // With true the end value and the completion both arrive inside this call: no frame runs
    // before the checks.
    b.Kill(true);
    EXPECT_EQ(t.localScale(), Vec3(3.0f));
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, EndlessYoyoGoesBackAndForth) {
    // A loop count of -1 does not run out. One leg lasts 30 frames: up to 2, then back through 1
    // at frame 45 to 0 at frame 60.
    Tweens::LocalMoveY(t, 2.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Frames(30);
    EXPECT_NEAR(t.localPosition().y, 2.0f, 1e-3f);
    Frames(15);
    EXPECT_NEAR(t.localPosition().y, 1.0f, 1e-3f);
    Frames(15);
    EXPECT_NEAR(t.localPosition().y, 0.0f, 1e-3f);
    Frames(600);
    EXPECT_EQ(world.tweens().activeCount(), 1u);
}

TEST_F(TweenTest, JumpArcsAndLands) {
    Tweens::Jump(t, {4, 0, 0}, 2.0f, 1, 1.0f).SetEase(Ease::Linear);
    // Half time is the top of the single hop: y is at the full height 2 while x is halfway to 4.
    Frames(30);
    EXPECT_NEAR(t.position().y, 2.0f, 1e-3f);
    EXPECT_NEAR(t.position().x, 2.0f, 1e-3f);
    Frames(30);
    EXPECT_NEAR(t.position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(t.position().x, 4.0f, 1e-5f);
}

TEST_F(TweenTest, ATweenOnADestroyedObjectDiesQuietly) {
    int done = 0;
    Tweens::Move(t, {1, 1, 1}, 0.5f).OnComplete([&] { ++done; });
    world.Destroy(object);
    Frames(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(world.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, PathVisitsItsWaypointsAndCompletionMayStartAnotherTween) {
    bool chained = false;
    Tweens::Path(t, {{0, 0, 10}, {10, 0, 10}}, 2.0f).SetEase(Ease::Linear).OnComplete([&] {
        // Starts a tween from inside the step that finished the path, so the world has to accept
        // new tweens while it updates the old ones.
        Tweens::MoveY(t, 5.0f, 0.1f).OnComplete([&] { chained = true; });
    });
    // Both legs are 10 long, so half of the 2 seconds ends on the first waypoint.
    Frames(60);
    EXPECT_NEAR(t.position().z, 10.0f, 1e-3f);
    EXPECT_NEAR(t.position().x, 0.0f, 1e-3f);
    Frames(60);
    EXPECT_NEAR(t.position().x, 10.0f, 1e-3f);
    Frames(10);
    EXPECT_TRUE(chained);
}

TEST_F(TweenTest, ReservedTweensWithTheGamesCompletionsAllocateNothing) {
    constexpr int kTweens = 200;
    world.tweens().Reserve(kTweens);
    std::vector<GameObject*> targets;
    for (int i = 0; i < kTweens; ++i) targets.push_back(&world.CreateObject("m"));
    int landed = 0;
    // Counting starts after Reserve() and the creation of the targets, which are free to allocate.
    const alloc_count::Scope scope;
    for (int i = 0; i < kTweens; ++i) {
        // What a member's hop captures: a handle, a pointer and a flag, past std::function's room.
        const ObjectHandle who = targets[static_cast<std::size_t>(i)]->handle();
        const bool toLeft = i % 2 == 0;
        Tweens::Jump(targets[static_cast<std::size_t>(i)]->transform(), Vec3{1.0f}, 1.0f, 1, 0.1f)
            .OnComplete([who, &landed, toLeft] { landed += who && toLeft ? 2 : 1; });
    }
    Frames(10);
    EXPECT_EQ(scope.count(), 0u);
    // Even targets add 2 and odd ones 1 while their handle holds: 100 * 2 + 100 * 1 = 300.
    EXPECT_EQ(landed, kTweens / 2 * 3);
}

}  // namespace
