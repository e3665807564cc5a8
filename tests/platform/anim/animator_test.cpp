// Animator state graphs from template data.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/anim_registration.h"
#include "platform/anim/animator.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"

using namespace platform;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    // Templates name their components by type, so the animation types must be registered before
    // Build can create one.
    void SetUp() override { RegisterAnimComponents(ComponentRegistry::Instance()); }

    // Wraps the given component JSON in a one-object template, builds it into the test's world and
    // activates it. The reference points into that world, so it is good for the length of the
    // test. A second call adds a second, independent animator to the same world.
    Animator& Build(const char* animatorJson) {
        Template t{"member", "member.json",
                   Json::parse(std::string(R"({"name": "Member", "components": [)") + animatorJson + "]}")};
        GameObject& o = SceneBuilder::BuildTemplate(world, t, nullptr);
        world.ActivateTree({&o});
        return *o.GetComponent<Animator>();
    }

    World world;
};

// Two transitions answer to "idle": one from any state to "fire", and a later one from "run" back
// to "Idle". The tests use this overlap to show which one wins.
constexpr const char* kMember = R"({"type": "Animator", "states": ["Idle", "run", "fire", "Win"],
    "defaultState": "Idle",
    "transitions": [{"trigger": "run", "to": "run"},
                    {"trigger": "idle", "to": "fire"},
                    {"from": "run", "trigger": "idle", "to": "Idle"},
                    {"trigger": "win", "to": "Win"}]})";

TEST_F(AnimatorTest, TriggersFollowTheGraphAtOnce) {
    struct Step {
        const char* trigger;
        const char* expected;
    };
    // The steps run on one animator, so each starts in the state the previous one left. The second
    // "win" fires in Win itself and stays there.
    const Step steps[] = {
        {"idle", "fire"},                    // from Idle only the any-state transition matches
        {"run", "run"},   {"idle", "Idle"},  // from run the from-specific transition wins, though listed later
        {"win", "Win"},   {"win", "Win"},
    };
    Animator& animator = Build(kMember);
    EXPECT_EQ(animator.currentState(), "Idle");
    for (const Step& s : steps) {
        animator.SetTrigger(s.trigger);
        EXPECT_EQ(animator.currentState(), s.expected) << "after " << s.trigger;
    }
}

TEST_F(AnimatorTest, StateTimeRunsPerFrameAndRestartsOnlyOnAChange) {
    Animator& animator = Build(kMember);
    world.Step(0.1);
    world.Step(0.1);
    EXPECT_NEAR(animator.stateTime(), 0.2f, 1e-5f);
    // Playing the current state is no change, so the 0.2 s gathered over two steps must survive.
    // Moving to "fire" then sets the time back to zero.
    animator.Play("Idle");
    EXPECT_NEAR(animator.stateTime(), 0.2f, 1e-5f) << "already there";
    animator.Play("fire");
    EXPECT_TRUE(animator.IsInState("fire"));
    EXPECT_EQ(animator.stateTime(), 0.0f);
    world.Step(0.05);
    EXPECT_NEAR(animator.stateTime(), 0.05f, 1e-5f);
    animator.SetEnabled(false);
    world.Step(0.05);
    EXPECT_NEAR(animator.stateTime(), 0.05f, 1e-5f) << "a disabled animator holds still";
}

TEST_F(AnimatorTest, UnknownNamesAreIgnoredWithOneLineEach) {
    Animator& first = Build(kMember);
    Animator& second = Build(kMember);
    // Drops whatever building the two animators may have printed, so the count below covers just
    // the calls in the loop.
    Console::Clear();
    for (Animator* a : {&first, &second}) {
        a->Play("Dance-unknown-state");
        a->Play("Dance-unknown-state");
        a->SetTrigger("jump-unknown-trigger");
    }
    EXPECT_EQ(first.currentState(), "Idle");
    // Six calls make two lines, one for the state name and one for the trigger name: a name is
    // reported once, not once per call or per animator.
    EXPECT_EQ(Console::LineCount(), 2u) << Console::Text();
    first.SetTrigger("run");
    first.SetTrigger("run");  // known, just nothing to do from here
    EXPECT_EQ(Console::LineCount(), 2u);
}

TEST_F(AnimatorTest, BadTransitionDataFailsTheLoad) {
    // In turn: a transition without a target, one with an unknown key, and one that is a string
    // where an object belongs.
    for (const char* bad : {R"({"type": "Animator", "transitions": [{"trigger": "win"}]})",
                            R"({"type": "Animator", "transitions": [{"trigger": "win", "to": "Win", "when": 1}]})",
                            R"({"type": "Animator", "transitions": ["win"]})"}) {
        EXPECT_THROW(Build(bad), LoadError) << bad;
    }
}

}  // namespace
