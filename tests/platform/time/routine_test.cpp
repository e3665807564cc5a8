// Waiting routines and named delayed calls against the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "support/allocation_counter.h"
#include "support/frame_time.h"

using namespace platform;

namespace {

struct Waiter : Component {
    std::vector<std::int64_t> resumedAt;  // frame numbers
    int hides = 0;

    Routine WaitGame(float seconds) {
        co_await WaitForSeconds{seconds};
        resumedAt.push_back(Time::frameCount());
    }
    Routine WaitReal(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        resumedAt.push_back(Time::frameCount());
    }
    Routine Loop() {
        for (;;) {
            co_await NextFrame{};
            resumedAt.push_back(Time::frameCount());
        }
    }
    // Switches its own object off from inside the routine, then keeps going to its next wait.
    Routine SwitchSelfOff() {
        co_await NextFrame{};
        gameObject().SetActive(false);
        resumedAt.push_back(Time::frameCount());
        co_await NextFrame{};
        resumedAt.push_back(-1);  // must never run
    }
    void Hide() { ++hides; }
    // Logs `label` with the frame once `seconds` have passed.
    Routine Note(std::vector<std::string>* log, std::string label, float seconds) {
        co_await WaitForSeconds{seconds};
        log->push_back(label + "@" + std::to_string(Time::frameCount()));
    }

    // What became of a routine, kept outside the component so it can be read once that is gone.
    struct Fate {
        bool resumed = false;
        bool frameDestroyed = false;
    };
    struct OnFrameDestroyed {
        std::shared_ptr<Fate> fate;
        ~OnFrameDestroyed() { fate->frameDestroyed = true; }
    };
    Routine Watched(std::shared_ptr<Fate> fate, float seconds) {
        const OnFrameDestroyed guard{fate};
        co_await WaitForSeconds{seconds};
        fate->resumed = true;
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Instance().Register<Waiter>("Waiter").Method("Hide", &Waiter::Hide);
        object = &world.CreateObject("w");
        waiter = &object->AddComponent<Waiter>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    World world;
    GameObject* object = nullptr;
    Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, WaitEndsOnTheFirstFrameAtWhichItsTimeHasPassed) {
    struct Case {
        float seconds;
        std::int64_t frame;  // started during frame 0 (before any step)
    };
    // 0.02 s at 60 Hz is 1.2 frames: it ends at frame 2; a wait of 0 still lasts one frame.
    for (const Case c : {Case{0.0f, 1}, Case{0.02f, 2}, Case{1.0f, 60}, Case{1.01f, 61}}) {
        waiter->resumedAt.clear();
        World fresh;
        World::SetCurrent(&fresh);
        auto& w = fresh.CreateObject("w").AddComponent<Waiter>();
        w.StartCoroutine(w.WaitGame(c.seconds));
        for (int i = 0; i < 70; ++i) fresh.Step(kFrame);
        ASSERT_EQ(w.resumedAt.size(), 1u) << c.seconds;
        EXPECT_EQ(w.resumedAt[0], c.frame) << c.seconds;
        World::SetCurrent(&world);
    }
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
    Time::SetTimeScale(0.5f);
    waiter->StartCoroutine(waiter->WaitGame(1.0f));
    waiter->StartCoroutine(waiter->WaitReal(1.0f));
    Frames(130);
    Time::SetTimeScale(1.0f);
    ASSERT_EQ(waiter->resumedAt.size(), 2u);
    EXPECT_EQ(waiter->resumedAt[0], 60);   // real time first
    EXPECT_EQ(waiter->resumedAt[1], 120);  // game time at half speed
}

TEST_F(RoutineTest, SwitchingTheObjectOffEndsItsRoutinesForGood) {
    waiter->StartCoroutine(waiter->Loop());
    Frames(3);
    EXPECT_EQ(waiter->resumedAt.size(), 3u);
    object->SetActive(false);
    EXPECT_EQ(waiter->runningRoutineCount(), 0);
    Frames(2);
    object->SetActive(true);
    Frames(2);
    EXPECT_EQ(waiter->resumedAt.size(), 3u) << "a stopped loop does not come back with its object";
}

TEST_F(RoutineTest, ARoutineMaySwitchItsOwnObjectOff) {
    waiter->StartCoroutine(waiter->SwitchSelfOff());
    Frames(4);
    EXPECT_EQ(waiter->resumedAt, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(waiter->runningRoutineCount(), 0);
}

TEST_F(RoutineTest, StopAllCoroutinesAndStartingOnAnInactiveObject) {
    waiter->StartCoroutine(waiter->Loop());
    waiter->StartCoroutine(waiter->WaitGame(0.5f));
    waiter->StopAllCoroutines();
    Frames(40);
    EXPECT_TRUE(waiter->resumedAt.empty());

    object->SetActive(false);
    EXPECT_FALSE(waiter->StartCoroutine(waiter->Loop()));
}

TEST_F(RoutineTest, StoppingOneRoutineByItsHandleLeavesTheOthersRunning) {
    const auto first = std::make_shared<Waiter::Fate>(), middle = std::make_shared<Waiter::Fate>(),
               last = std::make_shared<Waiter::Fate>();
    waiter->StartCoroutine(waiter->Watched(first, 0.1f));
    const RoutineHandle stopped = waiter->StartCoroutine(waiter->Watched(middle, 0.1f));
    waiter->StartCoroutine(waiter->Watched(last, 0.5f));
    waiter->StopCoroutine(stopped);
    waiter->StopCoroutine(stopped);  // stale: harmless
    EXPECT_EQ(waiter->runningRoutineCount(), 2);
    EXPECT_TRUE(middle->frameDestroyed);
    Frames(10);
    EXPECT_TRUE(first->resumed);
    EXPECT_FALSE(middle->resumed);
    EXPECT_EQ(waiter->runningRoutineCount(), 1);
    Frames(30);
    EXPECT_TRUE(last->resumed);
    EXPECT_EQ(waiter->runningRoutineCount(), 0);
}

TEST_F(RoutineTest, AsManyRoutinesAsWereReservedStartWithoutAllocating) {
    constexpr int kOwners = 300;
    world.ReserveRoutines(2 * kOwners);
    std::vector<Waiter*> owners;
    for (int i = 0; i < kOwners; ++i) owners.push_back(&world.CreateObject("o").AddComponent<Waiter>());
    for (Waiter* w : owners) w->resumedAt.reserve(8);
    Frames(1);  // their Start phase
    const alloc_count::Scope scope;
    // A component's first routines too: the owner keeps them without a list of its own.
    for (Waiter* w : owners) {
        w->StartCoroutine(w->Loop());
        w->StartCoroutine(w->WaitGame(0.05f));
    }
    Frames(5);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(owners.back()->resumedAt.size(), 6u);  // five loop turns and the wait
}

TEST_F(RoutineTest, DestroyingTheOwnerDropsItsRoutines) {
    const auto fate = std::make_shared<Waiter::Fate>();
    waiter->StartCoroutine(waiter->Watched(fate, 0.1f));
    world.Destroy(*object);
    // The routine must not resume into a destroyed component (ASan watches too): its frame is
    // destroyed with its owner, before its wait would have ended.
    Frames(1);
    EXPECT_TRUE(fate->frameDestroyed);
    Frames(20);
    EXPECT_FALSE(fate->resumed);
    EXPECT_EQ(fate.use_count(), 1) << "nothing of the routine is left holding on";
}

TEST_F(RoutineTest, InvokeByNameRunsOnceAfterItsDelayAndCanBeCancelled) {
    waiter->Invoke("Hide", 1.0f);
    waiter->Invoke("Hide", 0.5f);
    EXPECT_TRUE(waiter->IsInvoking("Hide"));
    Frames(31);
    EXPECT_EQ(waiter->hides, 1);
    waiter->CancelInvoke("Hide");
    Frames(60);
    EXPECT_EQ(waiter->hides, 1);
    EXPECT_FALSE(waiter->IsInvoking("Hide"));
}

TEST_F(RoutineTest, ASystemsWaitsEndWhereRoutinesStartedWithThemWould) {
    // Each wait has a twin routine started just after it with the same seconds: the wait must
    // end on the twin's frame, just before it, whatever else ends in between.
    std::vector<std::string> log;
    struct Kept {
        World::TimedWait wait;
        std::string label;
        bool ended;
    };
    std::vector<Kept> kept;
    world.AddRoutineWalkHook([&](std::uint64_t upTo) {
        std::uint64_t next = World::kWalkEnd;
        for (Kept& k : kept) {
            if (k.ended || !world.WaitOver(k.wait)) continue;
            if (upTo == World::kWalkEnd || k.wait.order <= upTo) {
                k.ended = true;
                log.push_back(k.label + "@" + std::to_string(Time::frameCount()));
            } else {
                next = std::min(next, k.wait.order);
            }
        }
        return next;
    });
    const auto begin = [&](const std::string& name, float seconds, bool twin) {
        kept.push_back({world.BeginTimedWait(seconds), "wait " + name, false});
        if (twin) waiter->StartCoroutine(waiter->Note(&log, "twin " + name, seconds));
    };
    waiter->StartCoroutine(waiter->Note(&log, "first", 0.2f));
    begin("a", 0.2f, true);
    begin("b", 0.5f, true);
    begin("c", 0.2f, true);
    Frames(3);
    begin("d", 0.15f, true);
    begin("last", 0.2f, false);  // after every routine: ends after the walk
    Frames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"first@13", "wait a@13", "twin a@13", "wait c@13", "twin c@13",
                                             "wait d@13", "twin d@13", "wait last@16", "wait b@30", "twin b@30"}));
}

}  // namespace
