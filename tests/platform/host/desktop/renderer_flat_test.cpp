// Flat drawing without GL: how much of a rect an image fill shows, the atlas, sprite shapes,
// and what the canvases paint in which order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/desktop/renderer_atlas.h"
#include "platform/host/desktop/renderer_flat.h"
#include "platform/host/desktop/renderer_shapes.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"

using namespace platform;

namespace {

// Shoelace sum over the closed outline: the modulo joins the last point back to the first, and the
// sum is twice the signed area. Taking the absolute value lets a fan wind either way, so clockwise
// and anticlockwise fills compare alike. The unit square sums to 2 and gives 1. An empty fan never
// enters the loop and gives 0.
float FanArea(const std::vector<Vec2>& fan) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < fan.size(); ++i) {
        const Vec2 a = fan[i], b = fan[(i + 1) % fan.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5f;
}

TEST(FillFan, ShowsThePartTheFillAmountSays) {
    struct Case {
        ImageType type;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One vector serves each case, so the rows that expect no area also show that points from the
    // previous call do not linger in it.
    std::vector<Vec2> fan;
    for (const Case& c : {
             Case{ImageType::Simple, FillMethod::Horizontal, 0, true, 0.3f, 1.0f},  // only Filled cuts
             Case{ImageType::Filled, FillMethod::Horizontal, 0, true, 0.3f, 0.3f},
             Case{ImageType::Filled, FillMethod::Vertical, 1, true, 0.6f, 0.6f},
             Case{ImageType::Filled, FillMethod::Radial360, 0, true, 1.0f, 1.0f},
             Case{ImageType::Filled, FillMethod::Radial360, 2, false, 0.5f, 0.5f},
             Case{ImageType::Filled, FillMethod::Radial360, 1, true, 0.25f, 0.25f},
             Case{ImageType::Filled, FillMethod::Radial360, 3, false, 0.75f, 0.75f},
             Case{ImageType::Filled, FillMethod::Radial360, 0, true, 0.0f, 0.0f},
             Case{ImageType::Filled, FillMethod::Horizontal, 0, true, nan, 0.0f},
         }) {
        FillFan(c.type, c.method, c.origin, c.clockwise, c.amount, fan);
        // The tolerance leaves room for float rounding where a radial edge meets the side of the
        // square.
        EXPECT_NEAR(FanArea(fan), c.area, 1e-5f)
            << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
}

// Area alone cannot tell a fill on the correct side from one of equal size on the opposite side,
// so these checks look at where the points lie.
TEST(FillFan, FillsGrowFromTheirOriginInTheirDirection) {
    std::vector<Vec2> fan;
    FillFan(ImageType::Filled, FillMethod::Horizontal, 1, true, 0.25f, fan);
    for (const Vec2 p : fan) EXPECT_GE(p.x, 0.75f - 1e-6f) << "origin 1 fills from the right";
    FillFan(ImageType::Filled, FillMethod::Vertical, 0, true, 0.25f, fan);
    for (const Vec2 p : fan) EXPECT_LE(p.y, 0.25f + 1e-6f) << "origin 0 fills from the bottom";

    // An eighth turn clockwise from the bottom ends at the bottom-left corner; anticlockwise
    // at the bottom-right one.
    FillFan(ImageType::Filled, FillMethod::Radial360, 0, true, 0.125f, fan);
    // An eighth of a turn is 45 degrees, which from the middle of the bottom side reaches exactly
    // the corner. The end point is that corner, so it must not appear a second time. The assertion
    // also guards the indexing below.
    ASSERT_EQ(fan.size(), 3u);
    EXPECT_EQ(fan[0], Vec2(0.5f));
    EXPECT_NEAR(glm::distance(fan[1], Vec2(0.5f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(fan[2], Vec2(0.0f, 0.0f)), 0.0f, 1e-5f);
    FillFan(ImageType::Filled, FillMethod::Radial360, 0, false, 0.125f, fan);
    EXPECT_NEAR(glm::distance(fan.back(), Vec2(1.0f, 0.0f)), 0.0f, 1e-5f);
    // Three quarters from the top, clockwise, passes the right, bottom and left sides.
    FillFan(ImageType::Filled, FillMethod::Radial360, 2, true, 0.75f, fan);
    // Three quarters of a turn is 270 degrees: from the top middle past the right and bottom
    // middles to the left middle, (0, 0.5).
    EXPECT_NEAR(glm::distance(fan.back(), Vec2(0.0f, 0.5f)), 0.0f, 1e-5f);
    EXPECT_EQ(fan.size(), 6u) << "hub, start, three corners, end";
}

TEST(Atlas, RegionsKeepApartAndRunOut) {
    Atlas atlas(64, 64);
    // Taking the rows also clears them. Without this call the rows checked at the end would
    // include those dirtied by construction.
    static_cast<void>(atlas.TakeDirtyRows());  // the solid block
    std::vector<AtlasRect> regions;
    while (auto r = atlas.Allocate(10, 10)) regions.push_back(*r);
    // A lower bound, not an exact count, so the packing may change as long as it fits about a
    // three by three arrangement.
    EXPECT_GE(regions.size(), 9u);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const AtlasRect& a = regions[i];
        EXPECT_GE(a.x, Atlas::kGutter);
        // The gutter is also kept towards the border, so a region ends at least that far before
        // column 64.
        EXPECT_LE(a.x + a.width + Atlas::kGutter, 64);
        EXPECT_LE(a.y + a.height + Atlas::kGutter, 64);
        for (std::size_t j = i + 1; j < regions.size(); ++j) {
            const AtlasRect& b = regions[j];
            // Two regions are apart when a gutter separates them along just one axis, on either
            // side. Regions in one row may share their y range as long as their x ranges keep the
            // gap.
            const bool apart = a.x + a.width + Atlas::kGutter <= b.x || b.x + b.width + Atlas::kGutter <= a.x ||
                               a.y + a.height + Atlas::kGutter <= b.y || b.y + b.height + Atlas::kGutter <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // Wider than the whole atlas, so this fails for its width and not because the loop above used
    // up the space.
    EXPECT_FALSE(atlas.Allocate(100, 4));
    // One byte a texel: 10 by 10 makes 100.
    const std::vector<std::uint8_t> ones(100, 1);
    atlas.Write(regions.back(), ones);
    const auto rows = atlas.TakeDirtyRows();
    ASSERT_TRUE(rows);
    // The range is half open: ten rows starting at y end at y + 10, one past the last written.
    // Equality also shows that allocating regions marks no rows; only the write does.
    EXPECT_EQ(*rows, std::pair(regions.back().y, regions.back().y + 10));
    EXPECT_FALSE(atlas.TakeDirtyRows());
}

// Distances are negative inside a shape. The points have y pointing up, so the star and arrow rows
// also pin which way those shapes face: the star contains (0, 0.8) but not (0, -0.7).
TEST(SpriteShapes, InsideAndOutsideWhereThePictureSays) {
    struct Case {
        SpriteShape shape;
        Vec2 point;
        bool inside;
    };
    for (const Case& c : {
             Case{SpriteShape::Square, {0.95f, 0.95f}, true},
             Case{SpriteShape::Circle, {0.0f, 0.0f}, true},
             Case{SpriteShape::Circle, {0.9f, 0.9f}, false},
             Case{SpriteShape::Ring, {0.0f, 0.0f}, false},
             Case{SpriteShape::Ring, {0.76f, 0.0f}, true},
             Case{SpriteShape::Triangle, {0.0f, 0.6f}, true},
             Case{SpriteShape::Triangle, {0.8f, 0.6f}, false},
             Case{SpriteShape::Diamond, {0.0f, 0.9f}, true},
             Case{SpriteShape::Diamond, {0.6f, 0.6f}, false},
             Case{SpriteShape::Star, {0.0f, 0.8f}, true},
             Case{SpriteShape::Star, {0.0f, -0.7f}, false},
             Case{SpriteShape::Arrow, {0.0f, 0.8f}, true},
             Case{SpriteShape::Arrow, {0.6f, -0.6f}, false},
             Case{SpriteShape::Splat1, {0.0f, 0.0f}, true},
             Case{SpriteShape::Splat4, {0.95f, -0.95f}, false},
         }) {
        const float d = ShapeDistance(c.shape, c.point);
        EXPECT_EQ(d < 0.0f, c.inside) << static_cast<int>(c.shape) << " at " << c.point.x << "," << c.point.y << ": "
                                      << d;
    }
    // As texels: the edge value falls between inside and outside.
    const auto circle = RasteriseShape(SpriteShape::Circle, 32, 4.0f);
    // Texels are indexed as row * 32 + column, so this one is row 16, column 16, at the centre;
    // index 0 is a corner of the picture, outside the circle.
    EXPECT_EQ(circle[16 * 32 + 16], 255);
    EXPECT_EQ(circle[0], 0);
    EXPECT_GT(circle[16 * 32 + 1], 64);  // just inside the left edge
}

class CanvasPaintTest : public ::testing::Test {
protected:
    CanvasPaintTest() { scene.display = {.width = 540, .height = 960}; }
    Image& AddImage(GameObject& parent, const char* name, Vec2 min, Vec2 size, Color colour) {
        auto& image = scene.MakeElement(parent, name, min, size).AddComponent<Image>();
        image.color = colour;
        return image;
    }
    // Starts from an empty vector on each call, so its size counts the vertices of one paint
    // alone: six for each plain quad.
    std::vector<FlatVertex> Paint() {
        std::vector<FlatVertex> out;
        painter.PaintCanvases(scene.world, out);
        return out;
    }
    static std::array<std::uint8_t, 4> Rgba(Color c) { return PackColour(c); }

    ui_test::UiScene scene;
    // Members are built in declaration order and each of these three is built from the one before
    // it, so the order must stay atlas, resources, painter.
    Atlas atlas{256, 256};
    FlatResources resources{atlas};
    FlatPainter painter{resources};
};

TEST_F(CanvasPaintTest, CanvasesPaintBySortingOrderAndSkipWhatIsOff) {
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    // The canvas with the higher order is made first. Green at the front of the output therefore
    // comes from the sorting order and not from the order of creation.
    GameObject& top = scene.MakeCanvas("Top", 5);
    GameObject& bottom = scene.MakeCanvas("Bottom", 0);
    AddImage(top, "Red", {0, 0}, {10, 10}, red);
    AddImage(bottom, "Green", {0, 0}, {10, 10}, green);
    Image& hidden = AddImage(bottom, "Blue", {0, 0}, {10, 10}, blue);
    AddImage(bottom, "Clear", {0, 0}, {10, 10}, kClear);

    hidden.SetEnabled(false);
    std::vector<FlatVertex> out = Paint();
    ASSERT_EQ(out.size(), 12u) << "two quads: disabled and invisible images paint nothing";
    EXPECT_EQ(out.front().colour, Rgba(green));
    EXPECT_EQ(out.back().colour, Rgba(red));

    hidden.SetEnabled(true);
    // The image component is enabled again here, so only its inactive object keeps it from
    // painting.
    hidden.gameObject().SetActive(false);
    EXPECT_EQ(Paint().size(), 12u);
    // Switching off the canvas takes its red image with it and leaves the green quad's six
    // vertices.
    top.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(Paint().size(), 6u);
}

TEST_F(CanvasPaintTest, ElementsLandWhereTheirRectsAreOnScreen) {
    GameObject& canvas = scene.MakeCanvas();
    // Reference twice the screen: canvas units are half a pixel.
    canvas.GetComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
    // In canvas units the bar spans x 100 to 500 and y 200 to 240. Half filled from the left it
    // ends at x 300. At half a pixel a unit that gives x 50 to 150 and y 100 to 120.
    Image& bar = AddImage(canvas, "Bar", {100, 200}, {400, 40}, kWhite);
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.SetFillAmount(0.5f);
    const std::vector<FlatVertex> out = Paint();
    ASSERT_EQ(out.size(), 6u);
    // Starting from infinities lets the first vertex replace both bounds, whatever its position.
    Vec2 lo{INFINITY}, hi{-INFINITY};
    for (const FlatVertex& v : out) {
        lo = glm::min(lo, Vec2(v.position));
        hi = glm::max(hi, Vec2(v.position));
        EXPECT_EQ(v.uv, atlas.solidUv()) << "a rect without a sprite samples the solid block";
    }
    EXPECT_EQ(lo, Vec2(50, 100));
    EXPECT_EQ(hi, Vec2(150, 120)) << "half of 200 units wide, in pixels";
}

TEST_F(CanvasPaintTest, LabelsWithoutAFontPaintNothingAndDoNotStopTheRest) {
    GameObject& canvas = scene.MakeCanvas();
    auto& text = scene.MakeElement(canvas, "Label", {0, 0}, {100, 50}).AddComponent<Text>();
    text.text = "Level 1";
    AddImage(canvas, "Box", {0, 0}, {10, 10}, kWhite);
    // The six vertices are the box's quad. The label was made before the box, so a painter that
    // gave up at the missing font would lose the box too.
    EXPECT_EQ(Paint().size(), 6u);
}

}  // namespace
