// Feedback on top of play: hit and gate flashes, the gate's floating change, the boss fight's
// camera. Each settles back exactly and draws nothing from the game's random numbers.
#include <gtest/gtest.h>

#include <climits>

#include "crowd/crowd_fixture.h"
#include "platform/render/mesh_renderer.h"
#include "platform/sys/random.h"
#include "support/test_engine.h"
#include "ui/camera_punch.h"
#include "ui/gate_feedback.h"
#include "ui/hit_flash.h"

using namespace platform;

namespace {

TEST(FeedbackTest, AGateShowsWhatItDidToTheHalf) {
    struct Case {
        std::int32_t change;
        const char* shown;
    };
    for (const Case& c :
         {Case{10, "+10"}, Case{14, "+14"}, Case{0, "+0"}, Case{-5, "-5"}, Case{INT32_MIN, "-2147483648"}})
        EXPECT_EQ(gate_feedback::ChangeText(c.change), c.shown);
}

TEST(FeedbackTest, AFlashBrightensEveryMeshAndFadesBackToItsOwnColour) {
    TestEngine engine;
    GameObject& member = engine.world.CreateObject("Member");
    GameObject& body = engine.world.CreateObject("Body");
    body.transform().SetParent(&member.transform());
    MeshRenderer& mesh = body.AddComponent<MeshRenderer>();
    const Color own{0.2f, 0.3f, 0.9f, 0.6f};
    mesh.SetColor(own);
    const RandomState before = Random::State();

    HitFlash& flash = HitFlash::On(member);
    EXPECT_GT(mesh.color().r, 0.7f);
    EXPECT_EQ(mesh.color().a, own.a) << "a see-through gate stays see-through";
    engine.Frames(3);
    const float fading = mesh.color().r;
    EXPECT_LT(fading, 0.7f);
    EXPECT_GT(fading, own.r);
    HitFlash::On(member);  // hit again while flashing: back to full, and still fades to its own colour
    engine.Frames(30);
    EXPECT_EQ(mesh.color(), own);
    EXPECT_FALSE(flash.flashing());

    // Switched off mid-flash, as a pooled member that dies: handed out again unflashed.
    HitFlash::On(member);
    member.SetActive(false);
    EXPECT_EQ(mesh.color(), own);
    EXPECT_EQ(Random::State(), before);
}

TEST(FeedbackTest, TheBossCameraPushesInOnABurstShakesAndReturnsExactly) {
    TestEngine engine;
    GameObject& rig = engine.world.CreateObject("Rig");
    GameObject& eye = engine.world.CreateObject("Camera");
    eye.transform().SetParent(&rig.transform());
    const Vec3 rest{0.0f, 9.0f, -9.0f};
    eye.transform().SetLocalPosition(rest);
    eye.transform().SetLocalEulerAngles({35.0f, 0.0f, 0.0f});
    CameraPunch& punch = eye.AddComponent<CameraPunch>();
    const RandomState before = Random::State();

    float nearest = 0.0f;
    for (int burst = 0; burst < 6; ++burst) {  // a boss bursts every half second
        punch.Burst();
        for (int f = 0; f < 30; ++f) {
            engine.Frames(1);
            // Toward what the camera looks at: forward and down.
            nearest = std::max(nearest, eye.transform().localPosition().z - rest.z);
        }
    }
    EXPECT_GT(nearest, 1.5f);
    EXPECT_LT(eye.transform().localPosition().y, rest.y);
    // The scene may move the camera during the fight; that move stands once the push is gone.
    eye.transform().SetLocalPosition(eye.transform().localPosition() + Vec3(0.0f, 0.0f, 2.0f));
    engine.Seconds(2.5);
    EXPECT_EQ(punch.offset(), Vec3(0.0f));
    const Vec3 moved = eye.transform().localPosition() - rest;
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 2.0f, 1e-4f);
    EXPECT_EQ(Random::State(), before);
}

// A gate standing on one side at z = 20, with a see-through mesh to flash.
class GateFeedbackTest : public CrowdTest {
protected:
    PortalController& MakeGate(TypeCalculate op, std::int32_t v, float x) {
        GameObject& gate = engine.world.CreateObject("Gate");
        gate.SetTag("Portal");
        gate.transform().SetLocalPosition({x, 0, 20});
        gate.AddComponent<MeshRenderer>().SetColor({0.2f, 0.85f, 0.4f, 0.6f});
        auto& portal = gate.AddComponent<PortalController>();
        portal.typeCalculate = op;
        portal.totalCount = v;
        return portal;
    }
};

TEST_F(GateFeedbackTest, APassedGateFlashesAndItsChangeRisesOverTheHalfsCount) {
    FillHalves(7, 0);
    PortalController& gate = MakeGate(TypeCalculate::Multiply, 3, -2.5f);
    crowd->TriggerPortal(gate);
    Frame();
    const HitFlash* flash = gate.gameObject().GetComponent<HitFlash>();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->flashing());
    std::vector<FloatingText*> floating;
    engine.world.FindObjectsOfType(floating);
    ASSERT_EQ(floating.size(), 1u);
    const TextMesh* change = floating[0]->gameObject().GetComponent<TextMesh>();
    EXPECT_EQ(change->text, "+14");
    const float startY = change->transform().position().y;
    EXPECT_GT(startY, crowd->textCountLeft->transform().position().y) << "above the left half's count";
    Frames(20);
    EXPECT_GT(change->transform().position().y, startY);
    Frames(60);
    EXPECT_FALSE(change->gameObject().activeSelf()) << "gone, to be reused by the next gate";
    // A subtracting gate on the same half shows its loss, on the same reused label.
    PortalController& minus = MakeGate(TypeCalculate::Minus, 5, -2.5f);
    crowd->TriggerPortal(minus);
    EXPECT_TRUE(change->gameObject().activeSelf());
    EXPECT_EQ(change->text, "-5");
}

}  // namespace
