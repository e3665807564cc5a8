// Phone or tablet: which way the interface is fitted.
#include <gtest/gtest.h>

#include "app/game_components.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/ui_module.h"
#include "support/test_engine.h"
#include "ui/interface_scale_match.h"

using namespace platform;

namespace {

// Builds a small canvas scene for five screen sizes and checks which match value the scaler holds
// after activation, and which line was logged last. Each case has a fresh engine, and its display
// size is set before the scene exists, so the choice is made from that case's shape. A width to
// height ratio of 0.65 already counts as the tablet side.
TEST(InterfaceScaleMatchTest, AspectDecidesWidthOrHeight) {
    struct Case {
        int width, height;
        float match;
        const char* line;
    };
    // 13 x 20 is exactly 0.65 in single precision; 6499 x 10000 just below it.
    for (const Case c :
         {Case{1080, 1920, 0, "man dien thoai"}, Case{10, 16, 0, "man dien thoai"}, Case{3, 4, 1, "man may tinh bang"},
          Case{13, 20, 1, "man may tinh bang"}, Case{6499, 10000, 0, "man dien thoai"}}) {
        TestEngine engine;
        engine.display.width = c.width;
        engine.display.height = c.height;
        RegisterUiComponents(ComponentRegistry::Instance());
        RegisterGameComponents();
        // The scaler starts at 0.5, which no case expects, so a component that never ran would
        // fail all five.
        Template scene{"s", "scale_test.json", Json::parse(R"({"name": "S", "objects": [
            {"name": "Canvas", "components": [{"type": "CanvasScaler", "matchWidthOrHeight": 0.5},
                                              {"type": "InterfaceScaleMatch", "arInterfaceScaler": ["Canvas"]}]}]})")};
        auto roots = SceneBuilder::BuildScene(engine.world, scene);
        engine.world.ActivateTree(roots);
        EXPECT_EQ(roots[0]->GetComponent<CanvasScaler>()->matchWidthOrHeight, c.match) << c.width << "x" << c.height;
        ASSERT_FALSE(Console::Lines().empty());
        EXPECT_EQ(Console::Lines().back(), c.line);
    }
}

}  // namespace
