// Steady play must not allocate: once objects, routines and tweens have warmed up, a frame
// costs no heap allocation.
#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "support/allocation_counter.h"

using namespace platform;

namespace {

TEST(AllocationCounter, CountsWhatItShould) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the replaced operator new counts nothing in the web build";
#endif
    EXPECT_TRUE(alloc_count::CounterWorks());
    alloc_count::Scope scope;
    std::vector<int> v(100);
    v.push_back(1);
    EXPECT_GE(scope.count(), 2u);
    alloc_count::Scope none;
    int sum = 0;
    for (int x : v) sum += x;
    EXPECT_EQ(none.count(), 0u) << sum;
}

struct Blinker : Component {
    int ticks = 0;
    ObjectHandle child;
    void Update() override {
        ++ticks;
        if (GameObject* c = child.get()) c->SetActive(!c->activeSelf());  // as the pool hands out and takes back
    }
    // Restarts itself as a fresh routine each time, as the game's fade and fire loops do. The
    // new routine runs only to its first wait, which clang's recursion check cannot see.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
    Routine CoBlink() {
        co_await WaitForSeconds{0.05f};
        StartCoroutine(CoBlink());
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
};

TEST(SteadyFrame, RestartingRoutinesTogglingObjectsAndLoopingTweensAllocateNothing) {
    World world;
    std::vector<Blinker*> blinkers;
    for (int i = 0; i < 200; ++i) {
        GameObject& o = world.CreateObject("b");
        auto& b = o.AddComponent<Blinker>();
        GameObject& child = world.CreateObject("child");
        child.transform().SetParent(&o.transform());
        child.AddComponent<Blinker>();
        b.child = child.handle();
        b.StartCoroutine(b.CoBlink());
        Tweens::MoveY(o.transform(), 1.0f, 0.3f).SetLoops(-1, LoopType::Yoyo);
        blinkers.push_back(&b);
    }
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60.0);  // warm up every recycled buffer
    alloc_count::Scope scope;
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(blinkers[0]->ticks, 240);
}

}  // namespace
