/*
 * Pins down when MainThreadQueue runs a posted task, in what order and on which thread, and when
 * it drops one. Tasks run only inside a drain, which Frames performs once per step, and they
 * record themselves in local variables that the test compares afterwards.
 */
#include "platform/services/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "frames.h"
#include "platform/scene/world.h"

namespace platform {
namespace {

using testing::Frames;

TEST(MainThreadQueueTest, RunsATaskInTheDrainAfterTheOneFollowingItsPost) {
    MainThreadQueue queue;
    Frames frames(queue);
    std::vector<std::pair<char, std::int64_t>> ran;  // task, frame

    // a and b are posted before frame 1, whose drain passes them over, so they run in frame 2 in
    // posting order. c is posted during the drain of frame 2, which must not pick it up, and runs
    // in frame 3.
    queue.Post([&] {
        ran.emplace_back('a', frames.frame());
        queue.Post([&] { ran.emplace_back('c', frames.frame()); });  // from inside a drain
    });
    queue.Post([&] { ran.emplace_back('b', frames.frame()); });
    EXPECT_TRUE(ran.empty()) << "never inside the posting call";
    frames.Step();  // frame 1: its own posts must wait
    EXPECT_TRUE(ran.empty());
    frames.Step(3);
    EXPECT_EQ(ran, (std::vector<std::pair<char, std::int64_t>>{{'a', 2}, {'b', 2}, {'c', 3}}));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(MainThreadQueueTest, DelayedTaskWaitsForItsHostTimeAndKeepsOrderAmongDueTasks) {
    MainThreadQueue queue;
    Frames frames(queue, 0.1);
    frames.Step();  // now 0.1
    std::vector<std::pair<char, double>> ran;
    // x is due at 0.1 + 0.35 = 0.45, so the drain at 0.4 leaves it and the one at 0.5 runs it. y
    // and z are due at once, wait out the drain at 0.2 like any post and run at 0.3, ahead of x
    // although it was posted first.
    queue.PostAfter(0.35, [&] { ran.emplace_back('x', frames.now()); });
    queue.PostAfter(0.0, [&] { ran.emplace_back('y', frames.now()); });
    queue.PostAfter(-5.0, [&] { ran.emplace_back('z', frames.now()); });  // a negative delay is none
    frames.Step(6);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, 'y');
    EXPECT_DOUBLE_EQ(ran[0].second, 0.3);  // the next frame but one, as any post
    EXPECT_EQ(ran[1].first, 'z');
    EXPECT_EQ(ran[2].first, 'x');
    EXPECT_DOUBLE_EQ(ran[2].second, 0.5);  // first drain at or after 0.1 + 0.35
}

struct Marker : Component {};

TEST(MainThreadQueueTest, DropsTasksWhoseOwnerIsGone) {
    World world;
    MainThreadQueue queue;
    Frames frames(queue);
    auto owner = std::make_shared<int>(1);
    GameObject& object = world.CreateObject("owner");
    GameObject& holder = world.CreateObject("holder");
    Marker& marker = holder.AddComponent<Marker>();
    std::vector<std::string> ran;

    queue.Post([&] { ran.push_back("no owner"); });
    queue.Post([&] { ran.push_back("shared"); }, owner);
    queue.Post([&] { ran.push_back("weak"); }, std::weak_ptr<int>(owner));
    queue.Post([&] { ran.push_back("object"); }, ObjectHandle(&object));
    queue.Post([&] { ran.push_back("component"); }, Ref<Marker>(&marker));
    queue.Post([&] { ran.push_back("live object"); }, ObjectHandle(&holder));
    // The owners go after the posts, so the queue has to look at them when a task's turn comes,
    // not just when it is posted. holder loses its component but lives on, so the task tied to the
    // object itself still runs.
    owner.reset();
    world.DestroyImmediate(object);
    world.Destroy(marker);
    world.Step(0.0);  // the component goes at the frame's end; its object stays
    frames.Step(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"no owner", "live object"}));
}

TEST(MainThreadQueueTest, EveryPostFromOtherThreadsRunsOnceOnTheDrainingThread) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the web build has no threads";
#endif
    MainThreadQueue queue;
    Frames frames(queue);
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    const auto mainThread = std::this_thread::get_id();
    int ran = 0;  // plain int: only the draining thread may touch it
    bool offThread = false;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i) {
                queue.PostAfter(0.01 * (i % 3), [&] {
                    ++ran;
                    offThread = offThread || std::this_thread::get_id() != mainThread;
                });
            }
            ++finished;
        });
    }
    while (finished < kThreads) frames.Step();  // drains race the posts
    for (auto& thread : threads) thread.join();
    // The longest delay is 0.02 s, more than one frame of 1/60 s. Five frames cover that and the
    // frame a post has to wait, so posts made just before the threads ended run too.
    frames.Step(5);
    EXPECT_EQ(ran, kThreads * kPosts);
    EXPECT_FALSE(offThread);
}

}  // namespace
}  // namespace platform
