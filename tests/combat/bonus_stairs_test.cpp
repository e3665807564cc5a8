// The bonus stairs, built in a whole headless run by a layout that asks for them, and the
// flashing of one step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/game_app.h"
#include "combat/multi_controller.h"
#include "combat_fixture.h"
#include "platform/audio/temp_dir.h"
#include "platform/render/mesh_renderer.h"

namespace combat_test {
namespace {

using platform::Json;

// Checks the bonus stairs at two scales. The first test writes a layout file, runs the whole game
// on it and compares the dumped steps with the size in the step's template. The second puts a
// single step in the small combat level and advances it by fixed frames, stopping its flash loop
// after each pass so that the settled colour can be measured.
TEST(BonusStairs, ALayoutThatAsksForThemGetsFortyTwoLabelledStepsBeyondTheEndPoint) {
    const platform::testing::TempDir dir;
    const auto layout = dir.path() / "stairs.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before GameApp reads it.
    std::ofstream(layout) << R"({"name": "Stairs", "children": [
        {"name": "PointEnd", "tag": "PointEnd", "position": [0, 0, 30], "children": [{"name": "Squad", "template": "Prefabs/3D/Enemy Squad"}]},
        {"name": "Boss", "tag": "Boss", "template": "Prefabs/3D/Boss"},
        {"name": "Build Stairs", "components": [{"type": "InitBonusMapOnStart"}]}]})";
    RunOptions o;
    o.dataDir = (dir.path() / "data").string();
    o.layoutFile = layout.string();
    o.seconds = 2.0;
    Json steps;
    {
        GameApp app(o);
        app.RunFor(2.0);
        steps = app.Dump()["game"]["bonusSteps"];
    }
    ASSERT_EQ(steps.size(), 42u);
    const auto step = Resources::Load("Prefabs/3D/Multi")->root["children"][0]["scale"];
    const float sy = step[1].get<float>(), sz = step[2].get<float>();
    struct Case {
        int i;
        const char* label;
        const char* material;
    };
    // Labels grow by 0.2 a step from x1.0, so step 20 reads 1.0 + 20 * 0.2 = x5.0. Materials
    // repeat after 21: step 20 has Bonus 21, step 21 starts again at Bonus 1 and step 41 ends the
    // second round.
    for (const Case c : {Case{0, "x1.0", "Bonus 1"}, Case{1, "x1.2", "Bonus 2"}, Case{20, "x5.0", "Bonus 21"},
                         Case{21, "x5.2", "Bonus 1"}, Case{41, "x9.2", "Bonus 21"}}) {
        SCOPED_TRACE(c.i);
        const Json& s = steps[static_cast<std::size_t>(c.i)];
        EXPECT_EQ(s["name"], "Multi " + std::to_string(c.i));
        EXPECT_EQ(s["label"], c.label);
        EXPECT_EQ(s["material"], c.material);
        // The first step stands at z 36, 6 beyond the end point at 30. Each later one is a step's
        // height up and a step's depth further on.
        ExpectNear({s["position"][0].get<float>(), s["position"][1].get<float>(), s["position"][2].get<float>()},
                   {0, sy * static_cast<float>(c.i), 36 + sz * static_cast<float>(c.i)});
    }
}

class StepFlashTest : public CombatFixture {};

TEST_F(StepFlashTest, FlashingStaysNearTheStepsHueAndAlternatesItsSaturationWithWashedOut) {
    GameObject& stepObject = Instantiate(Resources::Load("Prefabs/3D/Multi"));
    auto* step = stepObject.GetComponent<MultiController>();
    auto* slab = step->ground->GetComponent<MeshRenderer>();
    slab->SetColor(HsvToRgb(0.05f, 0.8f, 0.9f));
    Step(1);  // reads its colour on its first frame
    EXPECT_NEAR(step->H, 0.05f, 1e-4f);
    EXPECT_NEAR(step->S, 0.8f, 1e-4f);
    EXPECT_NEAR(step->V, 0.9f, 1e-4f);
    step->Celebrate();
    EXPECT_TRUE(step->ground->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(step->ground->transform().GetChild(1)->gameObject().activeSelf());
    // Each pass starts a colour move and goes on at once; stopping the loop after one pass lets
    // that move end on its target.
    for (int pass = 0; pass < 6; ++pass) {
        SCOPED_TRACE(pass);
        // Pass 0 uses the loop Celebrate started. Later passes start it again, since
        // StopAllCoroutines ended it.
        if (pass > 0) step->StartCoroutine(step->CoFlash());
        const float usedS = step->currentS;
        // 16 frames of 0.01 s, in which currentS must switch exactly once: a second switch would
        // bring it back to usedS and fail the check below.
        Seconds(0.16);
        EXPECT_EQ(step->currentS, usedS == step->S ? 0.3f : step->S);
        step->StopAllCoroutines();
        Seconds(0.2);
        const Color c = slab->color();
        // The largest channel is the HSV value, and the spread divided by it is the saturation. At
        // value 0.8, saturation 0.8 puts the smallest channel at 0.16 and saturation 0.3 puts it
        // at 0.56.
        const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        EXPECT_NEAR(mx, 0.8f, 1e-4f) << "value 0.1 below its own";
        EXPECT_NEAR((mx - mn) / mx, usedS, 1e-4f);
        EXPECT_NEAR(c.a, 1.0f, 1e-6f);
        // Hue from 0.05 - 0.1 (clamped to 0) to 0.15: red is the largest channel.
        ASSERT_EQ(mx, c.r);
        // This form of the hue holds while red is largest and green is not below blue, from 0 to
        // 1/6, which covers the range up to 0.15.
        const float hue = (c.g - c.b) / (mx - mn) / 6.0f;
        EXPECT_GE(hue, -1e-4f);
        EXPECT_LE(hue, 0.15f + 1e-4f);
    }
}

}  // namespace
}  // namespace combat_test
