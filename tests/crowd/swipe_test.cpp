// Swipe steering: batch geometry and timing, the direction rules, and frames over the interface.
#include <cmath>

#include "crowd/crowd_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/expect_near.h"

using namespace platform;

namespace {

using testkit::ExpectNear;

int CountOf(std::string_view text) {
    int n = 0;
    for (auto line : Console::Lines()) n += line == text;
    return n;
}

TEST_F(CrowdTest, ALeftBatchHopsThreeMembersOntoTheCircleOneAfterAnother) {
    crowd->charPerJump = 3;
    crowd->transform().SetPosition({0, 0, 10});
    FillHalves(1, 4);
    std::vector<CharController*> movers;
    for (std::size_t i = 1; i <= 3; ++i) movers.push_back(crowd->listChars[i].get());
    // The members' own steering would walk them off their landing spots; this is about the hops.
    for (const auto& member : crowd->listChars) member->SetEnabled(false);
    const Vec3 stays = crowd->listChars[4]->transform().position();

    crowd->JumpToLeft();
    EXPECT_EQ(crowd->totalCountLeft, 4) << "counts change when the hops start";
    EXPECT_EQ(crowd->totalCountRight, 1);
    for (CharController* m : movers) EXPECT_TRUE(m->isJump && m->isLeft);

    // Hop k lasts 0.2 s after a delay of k * 0.05 s: landings at 0.2, 0.25 and 0.3 s.
    const int landing[3] = {12, 15, 18};
    for (int frame = 1; frame <= 20; ++frame) {
        Frame();
        for (int k = 0; k < 3; ++k) {
            if (frame == landing[k] - 1) {
                EXPECT_TRUE(movers[k]->isJump) << "hop " << k << " frame " << frame;
            }
            if (frame == landing[k] + 1) {
                EXPECT_FALSE(movers[k]->isJump) << "hop " << k << " frame " << frame;
            }
        }
        if (frame == 9) {
            EXPECT_GT(movers[0]->transform().position().y, 0.1f) << "the hop rises";
        }
    }
    ExpectNear(movers[0]->transform().position(), {1.25f, 0, 10.5f});
    ExpectNear(movers[1]->transform().position(), {-1.75f, 0, 12.232051f});
    ExpectNear(movers[2]->transform().position(), {-1.75f, 0, 8.767949f});
    ExpectNear(crowd->listChars[4]->transform().position(), stays);
    EXPECT_FALSE(crowd->listChars[4]->isLeft);
}

TEST_F(CrowdTest, AMemberInMidHopIsNotPickedAgainAndAnEmptyBatchStillRefreshesTheLabels) {
    FillHalves(1, 1);
    crowd->JumpToLeft();
    crowd->JumpToRight();  // the only right-half candidate is the leader; the hopper is skipped
    EXPECT_EQ(crowd->totalCountLeft, 1);
    EXPECT_EQ(crowd->totalCountRight, 1);
    EXPECT_FALSE(crowd->listChars[0]->isLeft);
    EXPECT_TRUE(crowd->listChars[1]->isLeft);
    Frames(30);
    crowd->JumpToRight();
    crowd->JumpToRight();  // nobody left on the left
    Frames(30);
    EXPECT_EQ(crowd->totalCountLeft, 0);
    EXPECT_EQ(crowd->totalCountRight, 2);
    EXPECT_EQ(LeftLabel(), "0");
    EXPECT_EQ(RightLabel(), "2");
}

TEST_F(CrowdTest, SwipeDirectionRules) {
    FillHalves(1, 12);
    const auto press = [&](Vec2 p) { Frame([p](InputState& in) { in.PointerDown(p); }); };
    const auto move = [&](Vec2 p) { Frame([p](InputState& in) { in.PointerMove(p); }); };
    const auto release = [&](Vec2 p) { Frame([p](InputState& in) { in.PointerUp(p); }); };

    // The press frame itself has no movement: nothing happens.
    press({500, 900});
    EXPECT_EQ(crowd->totalCountRight, 12);
    EXPECT_EQ(CountOf("left swipe"), 0);
    // 45 degrees up and to the left is no direction while nothing is latched.
    move({400, 1000});
    EXPECT_EQ(crowd->totalCountRight, 12);
    EXPECT_EQ(CountOf("left swipe"), 0);
    // The first level movement to the left moves a batch at once.
    move({300, 1000});
    EXPECT_EQ(crowd->totalCountRight, 11);
    EXPECT_EQ(CountOf("left swipe"), 1);
    // Once latched, a steep movement keeps the direction; holding still repeats a batch each
    // time more than 0.05 s has gathered (every third frame at 60 frames a second: three
    // frames of game time come to a hair over 0.05).
    move({200, 1100});
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(crowd->totalCountRight, 9);
    EXPECT_EQ(CountOf("left swipe"), 9);
    // Reversing: the latched left step still runs this frame, then the right test takes over.
    move({260, 1100});
    EXPECT_EQ(CountOf("left swipe"), 10);
    EXPECT_EQ(CountOf("right swipe"), 1);
    EXPECT_FALSE(crowd->isSwipeLeft);
    EXPECT_TRUE(crowd->isSwipeRight);
    // Releasing ends the repetition.
    release({260, 1100});
    const int right = crowd->totalCountRight;
    Frames(20);
    EXPECT_EQ(crowd->totalCountRight, right);
    EXPECT_FALSE(crowd->isSwipeLeft || crowd->isSwipeRight);
}

TEST_F(CrowdTest, FramesWithThePointerOverTheInterfaceRunNoSwipeStep) {
    FillHalves(1, 3);
    GameObject& canvas = engine.world.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    GameObject& panel = engine.world.CreateObject("Panel");
    panel.transform().SetParent(&canvas.transform());
    auto& rect = panel.AddComponent<RectTransform>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0.25f};
    rect.sizeDelta = {0, 0};
    panel.AddComponent<Image>();

    // A press and a left movement over the panel (bottom quarter of the screen) do nothing.
    Frame([](InputState& in) { in.PointerDown({500, 200}); });
    Frame([](InputState& in) { in.PointerMove({300, 200}); });
    EXPECT_TRUE(crowd->IsMouseOverUI());
    EXPECT_EQ(crowd->totalCountRight, 3);
    EXPECT_EQ(CountOf("left swipe"), 0);
    // Off the panel the held pointer is handled again, measured from the press position.
    Frame([](InputState& in) { in.PointerMove({300, 900}); });
    EXPECT_FALSE(crowd->IsMouseOverUI());
    EXPECT_EQ(CountOf("left swipe"), 0) << "mostly upward from the press point";
}

}  // namespace
