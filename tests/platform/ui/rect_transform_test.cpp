/*
 * Checks how anchors, pivot, size and offset place nested rectangles, first in canvas units and
 * then in screen pixels. The fixture builds one chain of panel, badge and bar, and each test
 * changes the display or a scale and compares the resulting rectangles without stepping a frame. A
 * wrong result in an outer rectangle therefore shows up in the inner ones too.
 */
#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

void ExpectRect(const Rect& actual, Vec2 min, Vec2 size) {
    EXPECT_NEAR(actual.min.x, min.x, 1e-3);
    EXPECT_NEAR(actual.min.y, min.y, 1e-3);
    EXPECT_NEAR(actual.size.x, size.x, 1e-3);
    EXPECT_NEAR(actual.size.y, size.y, 1e-3);
}

// Canvas units 1080×1920 on a 2160×3840 screen (2 pixels a unit):
//   Panel    stretched over the canvas less a 50/100 margin
//   Badge    pinned to the panel's upper-right corner, pivot there, nudged inward
//   (plain)  an object without a RectTransform, skipped when looking for the parent
//   Bar      stretched along the badge's bottom edge
class RectTransformTest : public ui_test::UiTest {
protected:
    RectTransformTest() {
        display.width = 2160;
        display.height = 3840;
        GameObject& canvas = MakeCanvas();
        // Replaces the reference that MakeCanvas() took from the display, which would have made a
        // unit one pixel instead of two.
        canvas.GetComponent<CanvasScaler>()->referenceResolution = {1080, 1920};

        panel = &Child(canvas, "Panel");
        panel->anchorMin = {0, 0};
        panel->anchorMax = {1, 1};
        // Between stretched anchors the size is added to the parent's: 1080 - 100 = 980 and 1920 -
        // 200 = 1720, half of each margin falling on either side.
        panel->sizeDelta = {-100, -200};

        badge = &Child(panel->gameObject(), "Badge");
        badge->anchorMin = badge->anchorMax = {1, 1};
        badge->pivot = {1, 1};
        badge->sizeDelta = {200, 100};
        badge->anchoredPosition = {-10, -20};

        GameObject& plain = world.CreateObject("plain");
        plain.transform().SetParent(&badge->transform());
        bar = &Child(plain, "Bar");
        bar->anchorMin = {0, 0};
        bar->anchorMax = {1, 0};
        bar->pivot = {0.5f, 0};
        // Only the width is stretched: 200 - 20 = 180. The anchors share y = 0, so 30 is the full
        // height.
        bar->sizeDelta = {-20, 30};
        bar->anchoredPosition = {0, 5};
    }

    RectTransform& Child(GameObject& parent, std::string name) {
        GameObject& o = world.CreateObject(std::move(name));
        o.transform().SetParent(&parent.transform());
        return o.AddComponent<RectTransform>();
    }

    RectTransform* panel = nullptr;
    RectTransform* badge = nullptr;
    RectTransform* bar = nullptr;
};

TEST_F(RectTransformTest, StretchAndPointAnchorsNestTwoDeep) {
    // rect() is measured from the element's own pivot, here its centre, so the minimum is minus
    // half the size.
    ExpectRect(panel->rect(), {-490, -860}, {980, 1720});
    ExpectRect(panel->ScreenRect(), {100, 200}, {1960, 3440});
    // Pivot at the panel's corner (1030, 1820) less (10, 20).
    ExpectRect(badge->ScreenRect(), {1640, 3400}, {400, 200});
    // In units the badge starts at (820, 1700); the bar sits 10 in and 5 up at (830, 1705),
    // doubled to (1660, 3410).
    ExpectRect(bar->ScreenRect(), {1660, 3410}, {360, 60});
}

TEST_F(RectTransformTest, FollowsTheScreenWhenItChanges) {
    display.width = 1080;
    display.height = 1920;
    // The scale is now 1, so the pixel values equal the canvas units.
    ExpectRect(panel->ScreenRect(), {50, 100}, {980, 1720});
    ExpectRect(bar->ScreenRect(), {830, 1705}, {180, 30});
}

TEST_F(RectTransformTest, ScaleShrinksAboutThePivotWithChildren) {
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    // The panel's pivot is the screen centre (1080, 1920).
    ExpectRect(panel->ScreenRect(), {590, 1060}, {980, 1720});
    // The parent's scale acts about the parent's pivot, so the badge both shrinks and moves
    // halfway towards the screen centre, to (1360, 2660).
    ExpectRect(badge->ScreenRect(), {1080 + (1640 - 1080) * 0.5f, 1920 + (3400 - 1920) * 0.5f}, {200, 100});
    // A zero scale on the panel must collapse the descendants to an empty rectangle.
    panel->transform().SetLocalScale({0, 0, 1});
    EXPECT_EQ(bar->ScreenRect().size, Vec2(0));
}

TEST_F(RectTransformTest, OutsideAnyCanvasLaysOutAgainstTheScreenInPixels) {
    RectTransform& loose = world.CreateObject("loose").AddComponent<RectTransform>();
    loose.anchorMin = {0, 0};
    loose.anchorMax = {1, 1};
    loose.sizeDelta = {0, 0};
    ExpectRect(loose.ScreenRect(), {0, 0}, {2160, 3840});
}

}  // namespace
