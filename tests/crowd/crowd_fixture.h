// A crowd object with its anchors, labels and leader, a game manager, and input bound: enough to
// drive swipes, hops, gates and count labels frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_components.h"
#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "crowd/char_controller.h"
#include "crowd/left_trigger.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "crowd/right_trigger.h"
#include "platform/host/platform_components.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/sys/random.h"
#include "platform/ui/text_mesh.h"
#include "support/test_engine.h"

// Tests change the crowd's public state directly and then advance time with Frame or Frames.
// Nothing moves between those calls, so a check made right after a crowd call sees its immediate
// effect.
class CrowdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene below names its components by type, so the types have to be registered before
        // it is built.
        platform::RegisterPlatformComponents(platform::ComponentRegistry::Instance());
        RegisterGameComponents();
        platform::Input::Bind(&input);
        platform::Random::Seed(7);
        // The pool is reached through static calls and outlives a single test. Flushing it here
        // and in TearDown keeps objects of one test's world from being handed out in another.
        SCR_Pool::Flush();
        platform::Template scene{"crowd", "crowd_test.json", platform::Json::parse(R"({"name": "T", "objects": [
            {"name": "GameManager", "components": [{"type": "GameManager"}]},
            {"name": "Crowd", "components": [{"type": "PlayerController", "templateCharacter": "Prefabs/3D/Character",
                "listChars": ["Crowd/Leader"], "textCountLeft": "Crowd/Left Label", "textCountRight": "Crowd/Right Label"}],
             "children": [{"name": "Anchor Left"}, {"name": "Anchor Right"}, {"name": "Anchor Ending"},
                          {"name": "Left Label", "components": [{"type": "TextMesh"}]},
                          {"name": "Right Label", "components": [{"type": "TextMesh"}]},
                          {"name": "Leader", "template": "Prefabs/3D/Character"}]}]})")};
        engine.world.ActivateTree(platform::SceneBuilder::BuildScene(engine.world, scene));
        // One frame runs before any test code, so tests begin with a crowd that has been through
        // its start-up.
        Frame();
        crowd = PlayerController::Instance;
        ASSERT_NE(crowd, nullptr);
    }
    void TearDown() override {
        // The bound input is a member of this fixture and is destroyed with it, so the global
        // binding must be dropped first.
        platform::Input::Bind(nullptr);
        SCR_Pool::Flush();
    }

    // One frame, after `feed` puts this frame's pointer events in.
    template <class F>
    void Frame(F&& feed) {
        // The order matters: the input frame is opened, the events go in, and only then does the
        // engine step, so components see the events in this same frame.
        input.BeginFrame();
        feed(input);
        engine.Frames(1);
    }
    void Frame() {
        // Feeding no events does not lift the pointer: one pressed in an earlier frame stays held.
        Frame([](platform::InputState&) {});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // A member that joined the given half, as a gate would add it.
    CharController& AddMember(bool left) {
        // The list and the totals are kept in step by hand here. The labels and the counts they
        // animate from are not touched.
        platform::GameObject* o = SCR_Pool::GetFreeObject(crowd->templateCharacter);
        o->transform().SetParent(&crowd->transform());
        CharController* c = o->GetComponent<CharController>();
        c->isLeft = left;
        crowd->listChars.emplace_back(c);
        if (left) ++crowd->totalCountLeft;
        else ++crowd->totalCountRight;
        return *c;
    }
    void FillHalves(int left, int right) {
        // FillHalves(4, 6) adds three on the left and six on the right. It expects a crowd of just
        // the leader, and a left value of 0 still leaves the leader there.
        for (int i = 1; i < left; ++i) AddMember(true);  // the leader is the first
        for (int i = 0; i < right; ++i) AddMember(false);
    }

    std::string LeftLabel() const { return crowd->textCountLeft->text; }
    std::string RightLabel() const { return crowd->textCountRight->text; }

    TestEngine engine;
    platform::InputState input;
    PlayerController* crowd = nullptr;
};
