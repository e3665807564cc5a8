/*
 * Checks how the display size and a CanvasScaler's fields become the scale factor and size of the
 * Canvas on the same object. The tests change the display or the scaler and read the canvas at
 * once, with no frame stepped in between, so both values must follow the current fields rather
 * than wait for an update.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

struct ScaleCase {
    int width, height;
    float match;
    float expected;
};

class CanvasScalerTest : public ui_test::UiTest {};

TEST_F(CanvasScalerTest, ScaleFactorFollowsWidthHeightOrBlend) {
    // Match 0 takes width over 1080 and match 1 height over 1920. At 0.5 on 2048x1536 the ratios
    // 1.896 and 0.8 give sqrt(1.517), about 1.2316, where the average would be 1.348.
    const ScaleCase cases[] = {
        {1080, 1920, 0.0f, 1.0f},
        {1080, 1920, 1.0f, 1.0f},
        {1536, 2048, 0.0f, 1536.0f / 1080},
        {1536, 2048, 1.0f, 2048.0f / 1920},
        {720, 1280, 0.0f, 720.0f / 1080},
        {720, 1280, 1.0f, 1280.0f / 1920},
        {2048, 1536, 0.0f, 2048.0f / 1080},
        {2048, 1536, 1.0f, 1536.0f / 1920},
        // Halfway is the geometric mean, not the average.
        {2048, 1536, 0.5f, 1.2316f},
        {2048, 1536, 7.0f, 1536.0f / 1920},  // match clamps to 1
        {0, 1920, 0.0f, 1.0f},               // a host that has no window yet
    };
    GameObject& canvasObject = MakeCanvas();
    auto& scaler = *canvasObject.GetComponent<CanvasScaler>();
    const auto& canvas = *canvasObject.GetComponent<Canvas>();
    // MakeCanvas() made the reference equal to the display, which would give a scale of 1 at the
    // start.
    scaler.referenceResolution = {1080, 1920};
    for (const auto& c : cases) {
        display.width = c.width;
        display.height = c.height;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-4) << c.width << "x" << c.height << " match " << c.match;
    }
}

TEST_F(CanvasScalerTest, ChangingMatchAtRunTimeResizesTheCanvasAtOnce) {
    display.width = 2048;
    display.height = 1536;
    GameObject& canvasObject = MakeCanvas();
    canvasObject.GetComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
    const auto& canvas = *canvasObject.GetComponent<Canvas>();
    EXPECT_NEAR(canvas.size().x, 1080.0f, 1e-2);
    // The scale drops from 2048 / 1080 to 1536 / 1920 = 0.8, so the height becomes 1536 / 0.8 =
    // 1920 units.
    canvasObject.GetComponent<CanvasScaler>()->matchWidthOrHeight = 1.0f;
    EXPECT_NEAR(canvas.size().y, 1920.0f, 1e-2);
}

TEST_F(CanvasScalerTest, ConstantPixelSizeAndDisabledScaler) {
    GameObject& canvasObject = MakeCanvas();
    auto& scaler = *canvasObject.GetComponent<CanvasScaler>();
    const auto& canvas = *canvasObject.GetComponent<Canvas>();
    display.width = 2160;
    scaler.uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 3.0f;
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 3.0f);
    // A disabled scaler leaves the canvas at one unit per pixel, whatever its fields hold.
    scaler.SetEnabled(false);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
}

}  // namespace
