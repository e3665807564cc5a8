// Count labels, ending slots and gates.
#include <cmath>
#include <limits>

#include "crowd/crowd_fixture.h"
#include "platform/sys/console.h"

using namespace platform;

namespace {

// The values a label shows, one entry per change, with the frame it appeared in.
std::vector<std::pair<std::string, int>> Watch(CrowdTest& t, TextMesh& label, int frames,
                                               const std::function<void()>& frameStep) {
    std::vector<std::pair<std::string, int>> seen;
    // The entry at frame 0 is the text already showing before any frame runs. With an empty label
    // the list starts at the first text that appears, whatever frame that is.
    if (!label.text.empty()) seen.emplace_back(label.text, 0);
    for (int f = 1; f <= frames; ++f) {
        frameStep();
        // Only a difference from the last recorded text counts, so rewriting the same value adds
        // nothing, and an emptied label is passed over instead of recorded.
        if (!label.text.empty() && (seen.empty() || seen.back().first != label.text)) seen.emplace_back(label.text, f);
    }
    (void)t;
    return seen;
}

TEST_F(CrowdTest, CountLabelsStepOneValuePerWaitTowardTheNewCount) {
    struct Case {
        int from, to;
        std::vector<std::string> shown;
    };
    // One case counts up, one down and one stays put, so both step directions and the no-step path
    // run through the same checks.
    for (const Case& c : {Case{3, 5, {"3", "4", "5"}}, Case{5, 3, {"5", "4", "3"}}, Case{4, 4, {"4"}}}) {
        TextMesh& label = *crowd->textCountLeft;
        // The previous case leaves its final number on this label. Without clearing it, Watch
        // could take that number as the first entry.
        label.text.clear();
        crowd->StartCoroutine(crowd->CoChangeCount(crowd->textCountLeft, c.from, c.to));
        // This is checked before any frame runs, so the coroutine has to write the text within
        // StartCoroutine itself when there is nothing to count.
        if (c.from == c.to) {
            EXPECT_EQ(label.text, "4") << "an unchanged count is rewritten at once";
        }
        const auto seen = Watch(*this, label, 20, [this] { Frame(); });
        // Equal sizes are asserted first because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(seen.size(), c.shown.size()) << c.from << "->" << c.to;
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, c.shown[i]);
        // Waits of 0.1 / 2 = 0.05 s: a value every third frame at 60 frames a second.
        for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].second - seen[i - 1].second, 3);
    }
}

// The second batch starts three frames after the first, while labels may still be moving. One
// member crosses per batch here, so the right half goes 6, 5, 4 and the left 4, 5, 6.
TEST_F(CrowdTest, TwoQuickBatchesLeaveTheLabelsOnTheLastCounts) {
    FillHalves(4, 6);
    // FillHalves raises only the totals. The counts the labels start from are set by hand, or the
    // first batch would animate from older values instead of from 4 and 6.
    crowd->currentCountLeft = 4;
    crowd->currentCountRight = 6;
    crowd->JumpToLeft();
    Frames(3);
    crowd->JumpToLeft();
    Frames(20);
    EXPECT_EQ(crowd->totalCountLeft, 6);
    EXPECT_EQ(crowd->totalCountRight, 4);
    EXPECT_EQ(LeftLabel(), "6");
    EXPECT_EQ(RightLabel(), "4");
}

// A long count-up still running when a short change lands: the label must end on the newest
// count, not on wherever the older animation was heading (seen: "146" on an empty half).
TEST_F(CrowdTest, TheNewestCountAnimationOfALabelReplacesTheOlderOne) {
    FillHalves(1, 40);
    crowd->UpdateTextCount();  // right: 0 -> 40, one value a frame for some 40 frames
    Frames(5);
    const std::string midway = RightLabel();
    // This guards the premise of the test: the long count-up must still be unfinished when the
    // second animation starts, or there would be nothing to replace.
    EXPECT_LT(std::stoi(midway), 40);
    crowd->JumpToLeft();  // right: 40 -> 39, which ends within a few frames
    // Seeding the list with the midway text makes the loop record changes only. Sixty frames would
    // be ample for the older count-up to finish, so any late write from it would show up as an
    // extra entry.
    std::vector<std::string> shown{midway};
    for (int f = 0; f < 60; ++f) {
        Frame();
        if (shown.back() != RightLabel()) shown.push_back(RightLabel());
    }
    // The newer animation steps from the count the label was last told to reach, and nothing
    // writes after it.
    EXPECT_EQ(shown, (std::vector<std::string>{midway, "40", "39"}));
    EXPECT_EQ(crowd->totalCountRight, 39);
    EXPECT_EQ(RightLabel(), "39");
    EXPECT_EQ(LeftLabel(), "2");
}

// Rows alternate between nine and eight slots: three wide rows give 27 and three narrow rows 24,
// 51 together. Within a row the slots fan out from the middle, switching sides as they go.
TEST_F(CrowdTest, StartUpPutsTheLeaderAloneOnTheLeftAndBuildsTheFiftyOneEndingSlots) {
    EXPECT_EQ(crowd->totalCountLeft, 1);
    EXPECT_EQ(crowd->totalCountRight, 0);
    const float wide[9] = {0, -0.3f, 0.3f, -0.6f, 0.6f, -0.9f, 0.9f, -1.2f, 1.2f};
    const float narrow[8] = {0.15f, -0.15f, 0.45f, -0.45f, 0.75f, -0.75f, 1.05f, -1.05f};
    const float rowZ[6] = {1.25f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    ASSERT_EQ(crowd->listEndingPos.size(), 51u);
    std::size_t slot = 0;
    for (int row = 0; row < 6; ++row) {
        const bool isWide = row % 2 == 0;
        // The slot index runs on across rows instead of restarting: row 0 covers slots 0 to 8, row
        // 1 covers 9 to 16.
        for (int j = 0; j < (isWide ? 9 : 8); ++j, ++slot) {
            const Vec3 p = crowd->listEndingPos[slot];
            EXPECT_NEAR(p.x, isWide ? wide[j] : narrow[j], 1e-4f) << "slot " << slot;
            EXPECT_EQ(p.y, 0.0f);
            // Depths are multiples of a quarter, which a float holds exactly, so they are compared
            // without the tolerance that x needs.
            EXPECT_EQ(p.z, rowZ[row]) << "slot " << slot;
        }
    }
    // Slot 50 is the eighth slot of the last narrow row, checked again with a tighter tolerance
    // than in the loop.
    EXPECT_NEAR(crowd->listEndingPos[50].x, -1.05f, 1e-6f);
}

// A gate on one side of a pair standing at z = 20.
class GateTest : public CrowdTest {
protected:
    // The sign of x picks the half: negative is left, positive is right. The gate is parented
    // before its local position is set, so it ends up at (x, 0, 20) in the world. Every call makes
    // a new pair, and earlier gates stay in the world.
    PortalController& MakeGate(TypeCalculate op, std::int32_t v, float x) {
        GameObject& pair = engine.world.CreateObject("Gate Pair");
        pair.transform().SetPosition({0, 0, 20});
        GameObject& gate = engine.world.CreateObject("Gate");
        gate.SetTag("Portal");
        gate.transform().SetParent(&pair.transform(), false);
        gate.transform().SetLocalPosition({x, 0, 0});
        auto& portal = gate.AddComponent<PortalController>();
        portal.typeCalculate = op;
        portal.totalCount = v;
        return portal;
    }
};

TEST_F(GateTest, GateArithmetic) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        TypeCalculate op;
        std::int32_t v;
        float x;
        int left, right;          // halves before
        int wantLeft, wantRight;  // halves after
        // The ceiling limits both halves together. With 10 left, 5 right and a ceiling of 55 there
        // is room for 40 more, so multiplying the left by 100 stops at 50.
        std::int32_t ceiling = 3000;
    };
    const Case cases[] = {
        {"plus on the left", TypeCalculate::Plus, 5, -2.5f, 3, 2, 8, 2},
        {"plus of zero", TypeCalculate::Plus, 0, -2.5f, 3, 2, 3, 2},
        {"plus of a negative operand", TypeCalculate::Plus, -4, -2.5f, 3, 2, 3, 2},
        {"multiply by two", TypeCalculate::Multiply, 2, -2.5f, 7, 1, 14, 1},
        {"multiply by one", TypeCalculate::Multiply, 1, -2.5f, 7, 1, 7, 1},
        {"multiply on the right uses the right count", TypeCalculate::Multiply, 3, 2.5f, 5, 4, 5, 12},
        {"multiply at the ceiling", TypeCalculate::Multiply, 100, -2.5f, 10, 5, 50, 5, 55},
        {"multiply by the largest operand", TypeCalculate::Multiply, kMax, 2.5f, 2, 3, 2, 100, 102},
        {"minus takes members", TypeCalculate::Minus, 5, -2.5f, 8, 2, 3, 2},
        {"minus takes no more than the half has", TypeCalculate::Minus, 50, 2.5f, 3, 4, 3, 0},
        {"minus of zero", TypeCalculate::Minus, 0, -2.5f, 8, 2, 8, 2},
        {"divide rounds down", TypeCalculate::Divide, 3, -2.5f, 10, 2, 3, 2},
        {"divide by one", TypeCalculate::Divide, 1, -2.5f, 10, 2, 10, 2},
        {"divide by zero", TypeCalculate::Divide, 0, -2.5f, 10, 2, 10, 2},
        {"divide by a negative operand", TypeCalculate::Divide, -2, 2.5f, 10, 2, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh crowd per case: the leader plus the halves asked for.
        for (std::size_t i = crowd->listChars.size(); i-- > 1;) crowd->listChars[i]->gameObject().SetActive(false);
        // Only the leader, at index 0, stays in the list. Its side and both totals are then put
        // back by hand, because FillHalves counts on exactly one member being on the left.
        crowd->listChars.resize(1);
        crowd->listChars[0]->isLeft = true;
        crowd->totalCountLeft = 1;
        crowd->totalCountRight = 0;
        crowd->maxCrowd = c.ceiling;
        FillHalves(c.left, c.right);
        // Starting the labels at the present halves makes each animation as long as the change the
        // gate causes, which the frame count further down relies on.
        crowd->currentCountLeft = crowd->totalCountLeft;
        crowd->currentCountRight = crowd->totalCountRight;
        PortalController& gate = MakeGate(c.op, c.v, c.x);
        crowd->TriggerPortal(gate);
        EXPECT_EQ(crowd->totalCountLeft, c.wantLeft);
        EXPECT_EQ(crowd->totalCountRight, c.wantRight);
        // The members are recounted from their own flags, so a total that drifts away from the
        // list is caught even when it matches the expected number.
        int left = 0, right = 0;
        for (const auto& ref : crowd->listChars) {
            ASSERT_TRUE(ref);
            ASSERT_TRUE(ref->gameObject().activeSelf());
            (ref->isLeft ? left : right) += 1;
        }
        EXPECT_EQ(left, c.wantLeft) << "counts equal the living members";
        EXPECT_EQ(right, c.wantRight);
        // A label moves one value per wait, and a wait lasts one or two frames here.
        Frames(2 * std::max(std::abs(c.wantLeft - c.left), std::abs(c.wantRight - c.right)) + 6);
        // The labels are read only after the longer count has had time to finish. For 3 to 100
        // that is 2 * 97 + 6 = 200 frames.
        EXPECT_EQ(LeftLabel(), std::to_string(c.wantLeft));
        EXPECT_EQ(RightLabel(), std::to_string(c.wantRight));
    }
}

TEST_F(GateTest, NewMembersStandOnARingAroundTheGateAndGrowToTheirOwnSize) {
    FillHalves(3, 0);
    PortalController& gate = MakeGate(TypeCalculate::Plus, 5, -2.5f);
    crowd->TriggerPortal(gate);
    ASSERT_EQ(crowd->listChars.size(), 8u);
    // The halves fill indices 0 to 2, so the five new members are 3 to 7. They stand 72 degrees
    // apart on a radius of 2, the first at x = -0.5, z = 20.
    for (int i = 0; i < 5; ++i) {
        const Transform& t = crowd->listChars[3 + static_cast<std::size_t>(i)]->transform();
        const float theta = static_cast<float>(i) * 2.0f * 3.1415927f / 5.0f;
        EXPECT_NEAR(t.position().x, -2.5f + 2.0f * std::cos(theta), 1e-4f) << i;
        EXPECT_NEAR(t.position().z, 20.0f + 2.0f * std::sin(theta), 1e-4f) << i;
        EXPECT_EQ(t.parent(), &crowd->transform());
        // No frame has run since the gate was triggered, so the growth has not yet moved off zero.
        EXPECT_EQ(t.localScale(), Vec3(0.0f)) << "grows from nothing";
        EXPECT_TRUE(crowd->listChars[3 + static_cast<std::size_t>(i)]->isLeft);
    }
    Frames(10);
    // The last to join is the one checked, and ten frames must be enough for it to reach full
    // size.
    EXPECT_EQ(crowd->listChars[7]->transform().localScale(), Vec3(1.0f));
}

TEST_F(GateTest, BatchSizeFollowsTheCrowdAndSubtractingTakesTheNewestMembers) {
    FillHalves(20, 0);
    crowd->TriggerPortal(MakeGate(TypeCalculate::Plus, 25, -2.5f));
    EXPECT_EQ(crowd->listChars.size(), 45u);
    EXPECT_EQ(crowd->charPerJump, 3);

    // References are taken before the subtraction because index 44 no longer exists afterwards.
    // Going from 45 to 40 removes indices 40 to 44, which makes 39 the newest survivor.
    const Ref<CharController> leader = crowd->listChars[0];
    const Ref<CharController> newest = crowd->listChars[44];
    const Ref<CharController> kept = crowd->listChars[39];
    crowd->TriggerPortal(MakeGate(TypeCalculate::Minus, 5, -2.5f));
    EXPECT_EQ(crowd->listChars.size(), 40u);
    EXPECT_FALSE(newest->gameObject().activeSelf()) << "the last to join leaves first";
    EXPECT_TRUE(kept->gameObject().activeSelf());
    EXPECT_EQ(crowd->listChars[0], leader);
}

TEST_F(GateTest, TheHalvesTriggerVolumesReactToGatesOnlyWhenManned) {
    GameObject& volumes = engine.world.CreateObject("Volumes");
    auto& left = volumes.AddComponent<LeftTrigger>();
    auto& right = volumes.AddComponent<RightTrigger>();
    PortalController& gate = MakeGate(TypeCalculate::Plus, 2, 2.5f);

    // The volume still writes its console line although it leaves the gate alone.
    right.Enter(gate);  // the right half is empty
    EXPECT_EQ(crowd->totalCountRight, 0);
    EXPECT_EQ(Console::Lines().back(), "right trigger");
    // The leader mans the left half, so the same gate now works, and its two members join the
    // right because the gate stands at x = 2.5.
    left.Enter(gate);  // the side comes from the gate, not from the volume
    EXPECT_EQ(crowd->totalCountRight, 2);
    EXPECT_EQ(crowd->totalCountLeft, 1);

    // The object has the gate component but no tag, and 9 is large enough to be noticed if it were
    // applied.
    GameObject& wall = engine.world.CreateObject("Wall");
    auto& notAGate = wall.AddComponent<PortalController>();
    notAGate.totalCount = 9;
    left.Enter(notAGate);
    EXPECT_EQ(crowd->totalCountRight, 2) << "only objects tagged Portal count";
}

}  // namespace
