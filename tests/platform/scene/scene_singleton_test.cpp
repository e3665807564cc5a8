// The scene-singleton policies: which copy holds the field, what happens to the other, and
// that the field forgets only the copy it holds.
#include "platform/scene/scene_singleton.h"

#include <gtest/gtest.h>

#include "platform/scene/world.h"

using namespace platform;

namespace {

template <SingletonPolicy P>
struct Manager : Component {
    using Singleton = SceneSingleton<Manager, P>;
    static inline Manager*& instance = Singleton::live;
    bool claimed = false;
    void Awake() override { claimed = Singleton::Claim(*this); }
    void OnDestroy() override { Singleton::Release(*this); }
};

struct Expect {
    bool secondHolds;  // the later copy takes the field
    bool secondComponentStays;
    bool secondObjectStays;
};

template <SingletonPolicy P>
void Check(const char* what, Expect want) {
    SCOPED_TRACE(what);
    using M = Manager<P>;
    World world;
    World::SetCurrent(&world);
    GameObject& a = world.CreateObject("first");
    M& first = a.AddComponent<M>();
    EXPECT_TRUE(first.claimed);
    EXPECT_EQ(M::instance, &first);

    GameObject& b = world.CreateObject("second");
    const ObjectHandle second = b.handle();
    M& copy = b.AddComponent<M>();
    EXPECT_EQ(copy.claimed, want.secondHolds);
    EXPECT_EQ(M::instance, want.secondHolds ? &copy : &first);
    world.Step(1.0 / 60.0);
    ASSERT_EQ(second.get() != nullptr, want.secondObjectStays);
    if (GameObject* o = second.get()) {
        EXPECT_EQ(o->GetComponent<M>() != nullptr, want.secondComponentStays);
    }

    // Destroying the copy that does not hold the field leaves it alone; the holder clears it.
    M* holder = M::instance;
    GameObject* other = want.secondHolds ? &a : second.get();
    if (other && other->GetComponent<M>()) {
        world.Destroy(*other);
        world.Step(1.0 / 60.0);
        EXPECT_EQ(M::instance, holder);
    }
    world.Destroy(holder->gameObject());
    world.Step(1.0 / 60.0);
    EXPECT_EQ(M::instance, nullptr);

    // With the field empty, the next copy takes it under every policy.
    M& next = world.CreateObject("next").template AddComponent<M>();
    EXPECT_EQ(M::instance, &next);
    world.DestroyAll();
    EXPECT_EQ(M::instance, nullptr);
    World::SetCurrent(nullptr);
}

TEST(SceneSingleton, EachPolicyKeepsItsCopyAndTreatsTheOtherAsItSays) {
    Check<SingletonPolicy::LastWins>("last wins", {true, true, true});
    Check<SingletonPolicy::FirstWins>("first wins", {false, true, true});
    Check<SingletonPolicy::KeepFirstDestroyComponent>("destroy the copy's component", {false, false, true});
    Check<SingletonPolicy::KeepFirstDestroyObject>("destroy the copy's object", {false, false, false});
}

}  // namespace
