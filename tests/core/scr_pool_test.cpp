// The pool's reuse order and its buckets.
#include <gtest/gtest.h>

#include "core/scr_pool.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// Checks that a pool with one bucket per template and per world hands out the first switched-off
// instance in list order, and creates one when none is off. The tests build templates from a small
// Json text, take instances through GetFreeObject, and give them back by plain SetActive(false).
// What a request returns therefore hangs on the order of the switching and asking before it, which
// pointers and bucket sizes then confirm.
TemplateRef MakeTemplate(const char* name) {
    auto t = std::make_shared<Template>();
    t->path = name;
    t->file = name;
    t->root = Json::parse(std::string(R"({"name": ")") + name + R"(", "position": [1, 2, 3]})");
    return t;
}

// Buckets outlive a single test unless flushed, so both ends flush. TearDown runs before the
// fixture's members are destroyed, so the engine and its world still exist when the last flush
// happens.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { SCR_Pool::Flush(); }
    void TearDown() override { SCR_Pool::Flush(); }
    TestEngine engine;
    TemplateRef bullet = MakeTemplate("Bullet");
};

TEST_F(PoolTest, RequestsInOneFrameGetDistinctInstancesAtTheTemplatesPlace) {
    // A request hands its instance out switched on, so the second request in the same frame finds
    // nothing free and creates another.
    GameObject* a = SCR_Pool::GetFreeObject(bullet);
    GameObject* b = SCR_Pool::GetFreeObject(bullet);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(a->transform().parent(), nullptr);
    const auto& list = SCR_Pool::GetObjectList(bullet);
    ASSERT_EQ(list.size(), 2u) << "one bucket holds both";
    EXPECT_EQ(list[0].get(), a);
    EXPECT_EQ(list[1].get(), b);
}

TEST_F(PoolTest, TheFirstSwitchedOffInstanceComesBackAsItWasLeft) {
    GameObject* a = SCR_Pool::GetFreeObject(bullet);
    GameObject* b = SCR_Pool::GetFreeObject(bullet);
    GameObject* c = SCR_Pool::GetFreeObject(bullet);
    GameObject& parent = engine.world.CreateObject("parent");
    // Moving the instance away from the template's (1, 2, 3) shows that reuse resets neither
    // parent nor local position; a caller has to place a reused object itself.
    b->transform().SetParent(&parent.transform());
    b->transform().SetLocalPosition({5, 0, 0});
    b->SetActive(false);
    c->SetActive(false);
    GameObject* again = SCR_Pool::GetFreeObject(bullet);
    EXPECT_EQ(again, b) << "A on, B off, C off: B comes back";
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform().parent(), &parent.transform());
    EXPECT_EQ(again->transform().localPosition(), Vec3(5, 0, 0));
    EXPECT_EQ(a->activeSelf(), true);
}

TEST_F(PoolTest, WarmedInstancesWaitOffAndServeTheFirstRequestsInListOrder) {
    GameObject* before = SCR_Pool::GetFreeObject(bullet);
    SCR_Pool::Warm(bullet, 2);
    // A count of zero and a null template must both add nothing: the size below stays at 1 taken +
    // 2 warmed = 3.
    SCR_Pool::Warm(bullet, 0);
    SCR_Pool::Warm(nullptr, 3);
    const auto& list = SCR_Pool::GetObjectList(bullet);
    ASSERT_EQ(list.size(), 3u) << "warming adds beside what there is";
    EXPECT_FALSE(list[1].get()->activeSelf());
    EXPECT_FALSE(list[2].get()->activeSelf());
    const GameObject* warmA = list[1].get();
    const GameObject* warmB = list[2].get();
    // This one was created before the warmed pair, so it stands ahead of them in the list and is
    // served first although it was switched off last.
    before->SetActive(false);
    EXPECT_EQ(SCR_Pool::GetFreeObject(bullet), before) << "the first switched-off in list order";
    EXPECT_EQ(SCR_Pool::GetFreeObject(bullet), warmA);
    EXPECT_EQ(SCR_Pool::GetFreeObject(bullet), warmB);
    EXPECT_TRUE(warmB->activeSelf());
    EXPECT_EQ(warmB->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(SCR_Pool::GetObjectList(bullet).size(), 3u) << "no request created anything";
    // All three are on again by now, so this request has to create the fourth.
    EXPECT_NE(SCR_Pool::GetFreeObject(bullet), nullptr);
    EXPECT_EQ(SCR_Pool::GetObjectList(bullet).size(), 4u);
}

TEST_F(PoolTest, FlushForgetsInstancesAndNewTemplatesGetTheirOwnBucket) {
    GameObject* old = SCR_Pool::GetFreeObject(bullet);
    old->SetActive(false);
    SCR_Pool::Flush();
    GameObject* fresh = SCR_Pool::GetFreeObject(bullet);
    // The old instance was switched off, so without the flush it would have been the one to come
    // back.
    EXPECT_NE(fresh, old);

    EXPECT_EQ(SCR_Pool::GetObjectList(bullet).size(), 1u);

    // A template is its own bucket by identity: another with the same path is another kind.
    TemplateRef enemy = MakeTemplate("Enemy");
    // Same name, path and content as the fixture's template, but a separate object, which is what
    // gives it a bucket of its own.
    TemplateRef twin = MakeTemplate("Bullet");
    EXPECT_TRUE(SCR_Pool::GetObjectList(enemy).empty());
    GameObject* e = SCR_Pool::GetFreeObject(enemy);
    GameObject* t = SCR_Pool::GetFreeObject(twin);
    ASSERT_TRUE(e && t);
    EXPECT_NE(t, fresh);
    EXPECT_EQ(SCR_Pool::GetObjectList(enemy).size(), 1u);
    EXPECT_EQ(SCR_Pool::GetObjectList(twin).size(), 1u);
    EXPECT_EQ(SCR_Pool::GetObjectList(bullet).size(), 1u) << "other buckets are untouched";
    fresh->SetActive(false);
    EXPECT_NE(SCR_Pool::GetFreeObject(twin), fresh) << "a free instance serves only its own template";
    EXPECT_EQ(SCR_Pool::GetFreeObject(bullet), fresh);
    EXPECT_EQ(SCR_Pool::GetFreeObject(nullptr), nullptr);
}

TEST_F(PoolTest, ReuseFollowsListOrderAcrossABigBucket) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 200; ++i) made.push_back(SCR_Pool::GetFreeObject(bullet));
    // Switched off out of order, beyond the first 64 and 128.
    for (int i : {130, 5, 199, 70, 64, 63}) made[static_cast<std::size_t>(i)]->SetActive(false);
    // It was free for a moment and is in use again, so a request must go by its present state: the
    // order expected is 5, 63, 64, 130, 199, without 70.
    made[70]->SetActive(true);  // taken by someone else again
    for (int expected : {5, 63, 64, 130, 199}) {
        EXPECT_EQ(SCR_Pool::GetFreeObject(bullet), made[static_cast<std::size_t>(expected)]) << expected;
    }
    // The last request went as far as 199, so the search has to come back to an earlier place once
    // something there is freed.
    made[5]->SetActive(false);
    EXPECT_EQ(SCR_Pool::GetFreeObject(bullet), made[5]) << "an earlier one freed after a later one was taken";
    GameObject* fresh = SCR_Pool::GetFreeObject(bullet);
    EXPECT_EQ(SCR_Pool::GetObjectList(bullet).size(), 201u);
    EXPECT_EQ(SCR_Pool::GetObjectList(bullet).back().get(), fresh);
}

TEST_F(PoolTest, DestroyedAndFlushedInstancesAreNeverHandedOut) {
    GameObject* a = SCR_Pool::GetFreeObject(bullet);
    GameObject* b = SCR_Pool::GetFreeObject(bullet);
    a->SetActive(false);
    // Being switched off and first in the list, it would be next in turn if it still existed. Its
    // entry keeps its place, so the bucket counts a, b and c: 3.
    engine.world.DestroyImmediate(*a);
    GameObject* c = SCR_Pool::GetFreeObject(bullet);
    EXPECT_NE(c, b);
    EXPECT_EQ(SCR_Pool::GetObjectList(bullet).size(), 3u) << "a destroyed instance is no free one";

    // An instance of a flushed bucket switching off must not mark the new bucket's first one free.
    SCR_Pool::Flush();
    GameObject* d = SCR_Pool::GetFreeObject(bullet);
    b->SetActive(false);
    GameObject* e = SCR_Pool::GetFreeObject(bullet);
    EXPECT_NE(e, d);
    EXPECT_NE(e, b);
    EXPECT_TRUE(d->activeSelf());
}

TEST_F(PoolTest, EachWorldHasItsOwnBuckets) {
    GameObject* here = SCR_Pool::GetFreeObject(bullet);
    here->SetActive(false);
    {
        World other;
        World::SetCurrent(&other);
        EXPECT_TRUE(SCR_Pool::Entries().empty());
        GameObject* there = SCR_Pool::GetFreeObject(bullet);
        EXPECT_EQ(&there->world(), &other);
        // The engine's world is made current again before the other one goes out of scope, so the
        // current world never points at a destroyed object.
        World::SetCurrent(&engine.world);
    }
    EXPECT_EQ(SCR_Pool::GetFreeObject(bullet), here);
}

TEST_F(PoolTest, DeactivateAllDetachesAndSwitchesOff) {
    GameObject* a = SCR_Pool::GetFreeObject(bullet);
    GameObject& parent = engine.world.CreateObject("parent");
    parent.transform().SetPosition({10, 0, 0});
    // Passing false keeps the local place, so (1, 2, 3) under a parent at (10, 0, 0) stands at
    // (11, 2, 3) in the world; detaching must leave it there.
    a->transform().SetParent(&parent.transform(), false);
    SCR_Pool::DeactivateAllObject();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(a->transform().position(), Vec3(11, 2, 3)) << "world position kept";
}

}  // namespace
