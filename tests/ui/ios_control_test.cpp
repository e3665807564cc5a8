// The persistent notice label.
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "support/test_engine.h"
#include "ui/ios_control.h"

using namespace platform;

namespace {

// Checks how the notice label is shown and hidden on a timer, and what happens when the same scene
// is loaded twice into one world. SetUp registers the component types that Build needs to turn
// scene data into objects, and the tests then reach the control through its static instance, so
// Build has to come first.
class IOSControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponents(ComponentRegistry::Instance());
        RegisterGameComponents();
    }
    GameObject& Build() {
        Template scene{"s", "notice_test.json", Json::parse(R"({"name": "S", "objects": [
            {"name": "Notice", "components": [{"type": "IOSControl", "textNoti": "Notice/Label"}],
             "children": [{"name": "Label", "active": false, "components": [{"type": "Text"}]}]}]})")};
        auto roots = SceneBuilder::BuildScene(engine.world, scene);
        engine.world.ActivateTree(roots);
        return *roots[0];
    }
    TestEngine engine;
};

TEST_F(IOSControlTest, EachMessageSchedulesItsOwnHide) {
    GameObject& notice = Build();
    GameObject& label = notice.transform().Find("Label")->gameObject();
    IOSControl::instance->ShowMessage("first");
    engine.Seconds(0.5);
    IOSControl::instance->ShowMessage("second");
    // The scene data leaves the label inactive, so finding it active shows that ShowMessage
    // switched it on.
    EXPECT_TRUE(label.activeSelf());
    EXPECT_EQ(label.GetComponent<Text>()->text, "second");
    // The clock now stands at 1.02 s: past the first call's hide at 1.0 s, well before the
    // second's at 1.5 s.
    engine.Seconds(0.52);  // one second after the first call
    EXPECT_FALSE(label.activeSelf()) << "the first call's Hide ends the second text early";
}

TEST_F(IOSControlTest, ACopyFromALaterLoadRemovesItselfAndKeepsItsObject) {
    GameObject& first = Build();
    IOSControl* kept = IOSControl::instance;
    GameObject& second = Build();
    engine.Frames(1);
    EXPECT_EQ(IOSControl::instance, kept);
    EXPECT_NE(first.GetComponent<IOSControl>(), nullptr);
    EXPECT_EQ(second.GetComponent<IOSControl>(), nullptr);
    // Only the component goes; the object that carried it lives on.
    EXPECT_FALSE(second.destroyed());
    EXPECT_TRUE(first.persistent());
}

}  // namespace
