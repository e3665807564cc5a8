// The renderer on a real GL ES 3.0 context (Mesa's software rasteriser): what lands on which
// pixels, draw-call and triangle counts, and no allocation once a scene is warm.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "gl_fixture.h"
#include "platform/host/desktop/renderer.h"
#include "platform/host/desktop/renderer_meshes.h"
#include "platform/host/desktop/screenshot.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "support/allocation_counter.h"

using namespace platform;

namespace {

using Rgb = std::array<int, 3>;

// Adds a renderer and an offscreen target to the hidden window. A test fills the world through the
// helpers, calls Render, then reads single pixels with At and the counters from the renderer's
// stats.
class RendererTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here.
        // Going on would create GL objects without a context.
        if (IsSkipped()) return;
        renderer.emplace();
        target.emplace(kWidth, kHeight);
    }
    void TearDown() override {
        // The target and renderer go before the base closes the window, because their GL objects
        // can only be released while the context exists. After a skipped SetUp both are empty and
        // resetting them does nothing.
        target.reset();
        renderer.reset();
        GlFixture::TearDown();
    }

    Camera& AddCamera(Vec3 position, Vec3 eulerDegrees = Vec3(0.0f), Color background = kBlack) {
        GameObject& o = engine.world.CreateObject("Camera");
        o.SetTag("MainCamera");
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(eulerDegrees);
        auto& camera = o.AddComponent<Camera>();
        camera.backgroundColor = background;
        return camera;
    }
    MeshRenderer& AddMesh(MeshKind mesh, Vec3 position, Color colour, Shader shader = Shader::Lit) {
        GameObject& o = engine.world.CreateObject("Mesh");
        o.transform().SetPosition(position);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.SetMaterial(Material("test", colour, shader));
        return r;
    }
    GameObject& AddCanvas(float referenceScale = 1.0f) {
        GameObject& o = engine.world.CreateObject("Canvas");
        o.AddComponent<RectTransform>();
        o.AddComponent<Canvas>();
        // The scale multiplies the reference resolution, so a larger value makes elements smaller:
        // 2 gives a 192 unit reference on 96 pixels, half a pixel a unit.
        o.AddComponent<CanvasScaler>().referenceResolution = Vec2(kWidth, kHeight) * referenceScale;
        return o;
    }
    GameObject& AddElement(GameObject& parent, Vec2 min, Vec2 size) {
        GameObject& o = engine.world.CreateObject("Element");
        o.transform().SetParent(&parent.transform());
        auto& rect = o.AddComponent<RectTransform>();
        // With both anchors and the pivot in the bottom-left corner, the anchored position is
        // simply the element's lower-left corner and sizeDelta its full size, whatever the size of
        // the parent.
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0.0f);
        rect.anchoredPosition = min;
        rect.sizeDelta = size;
        return o;
    }

    // The order matters: Capture reads the world, Bind directs drawing to the offscreen target,
    // Draw works from what was captured, and the pixels are read last. Each call replaces the
    // pixels, so a test that compares two renders must copy its samples out before the second one.
    void Render() {
        renderer->Capture(engine.world);
        target->Bind();
        renderer->Draw(kWidth, kHeight);
        pixels = ReadPixels(kWidth, kHeight);
    }
    // x from the left, y from the bottom, as the game counts.
    [[nodiscard]] Rgb At(int x, int y) const {
        // The picture is stored top row first with four bytes a pixel, so y is flipped: y = 0
        // reads row 95, starting at byte 95 * 96 * 4. Alpha is left out. There must have been a
        // render before, since the vector starts empty.
        const std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    std::optional<GlRenderer> renderer;
    std::optional<OffscreenTarget> target;
    std::vector<std::uint8_t> pixels;
};

TEST_F(RendererTest, MeshesShowWhereTheCameraSeesThemAndOnlyFromOutside) {
    AddCamera({0, 0, -6});
    AddMesh(MeshKind::Cube, {-1.5f, 0, 0}, {1, 0, 0, 1});
    AddMesh(MeshKind::Cube, {1.5f, 0, 0}, {0, 1, 0, 1}, Shader::Unlit);
    Render();
    const Rgb left = At(kWidth / 2 - 24, kHeight / 2);
    EXPECT_GT(left[0], 100) << "the lit red cube is on the left (+x is right)";
    EXPECT_LT(left[1], 30);
    EXPECT_EQ(At(kWidth / 2 + 24, kHeight / 2), (Rgb{0, 255, 0})) << "unlit shows its colour as it is";
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(2, 2), (Rgb{0, 0, 0}));
    // The same mesh with two shaders takes two calls; each cube has six faces of two triangles, 24
    // in all.
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_EQ(renderer->stats().triangles, 24);
}

TEST_F(RendererTest, SurfacesAreCulledFromBehind) {
    Camera& camera = AddCamera({0, 5, 0}, {90, 0, 0});  // above, looking down
    AddMesh(MeshKind::Plane, Vec3(0.0f), {1, 1, 1, 1}, Shader::Unlit);
    Render();
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), (Rgb{255, 255, 255}));
    // Only the side of the plane changes. It still fills the middle of the view, so black there
    // means its back was dropped and not that the camera missed it.
    camera.transform().SetPosition({0, -5, 0});
    camera.transform().SetEulerAngles({-90, 0, 0});  // below, looking up at its back
    Render();
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), (Rgb{0, 0, 0}));
}

TEST_F(RendererTest, TransparentMeshesBlendOverTheOpaqueOnes) {
    AddCamera({0, 0, -3});
    // The see-through quad is added before the cube behind it. Drawn in creation order it would
    // blend with the black background and then hide the cube, so the opaque mesh has to be drawn
    // first.
    AddMesh(MeshKind::Quad, {0, 0, 0}, {1, 1, 1, 0.5f}, Shader::Transparent).transform().SetLocalScale(Vec3(10.0f));
    AddMesh(MeshKind::Cube, {1, 0, 2}, {1, 0, 0, 1}, Shader::Unlit).transform().SetLocalScale(Vec3(2.0f));
    Render();
    const Rgb overRed = At(kWidth - 10, kHeight / 2);
    const Rgb overBlack = At(5, kHeight / 2);
    EXPECT_EQ(overRed[0], 255);
    // Half white over red (255, 0, 0) leaves red at 255 and lifts green to about 128; over black
    // each channel ends near 128.
    EXPECT_NEAR(overRed[1], 128, 2);
    EXPECT_NEAR(overBlack[0], 128, 2);
    EXPECT_NEAR(overBlack[2], 128, 2);
}

TEST_F(RendererTest, LitMeshesThatAreNotOpaqueBlendAndStayLit) {
    AddCamera({0, 0, -3});
    AddMesh(MeshKind::Cube, {1, 0, 2}, {1, 0, 0, 1}, Shader::Unlit).transform().SetLocalScale(Vec3(2.0f));
    MeshRenderer& glass = AddMesh(MeshKind::Quad, {0, 0, 0}, {1, 1, 1, 0.5f});
    glass.transform().SetLocalScale(Vec3(10.0f));
    // Shares mesh and shader with the glass but has to go in a separate call, because one blends
    // and the other does not. It is small and far back in the middle, away from both sampled
    // pixels.
    AddMesh(MeshKind::Quad, {0, 0, 5}, {0, 0, 1, 1}).transform().SetLocalScale(Vec3(0.5f));  // opaque, same kind
    Render();
    const Rgb overRed = At(kWidth - 10, kHeight / 2);
    const Rgb overBlack = At(5, kHeight / 2);
    // Half of the red behind gives only about 128, so passing 200 also needs the glass to add its
    // own lit white.
    EXPECT_GT(overRed[0], 200) << "the red behind shows through";
    EXPECT_GT(overBlack[0], 30);
    EXPECT_LT(overBlack[0], 120) << "half of a lit white, not half of white";
    EXPECT_NEAR(overBlack[0], overBlack[2], 8) << "grey: white under near-white light";
    EXPECT_EQ(renderer->stats().drawCalls, 3) << "cube, opaque quads, blended quads";
}

TEST_F(RendererTest, FixedPaintedPartsStayOpaqueWhenTheirMeshIsSeeThrough) {
    // Close in front of the gate's top bar (white, a fixed paint), the panel below it.
    AddCamera({0, 2.92f, -1});
    MeshRenderer& gate = AddMesh(MeshKind::Gate, Vec3(0.0f), {0, 1, 0, 1});
    Render();
    // Both samples are copies, so they outlast the second render, which replaces the pixels. Row 4
    // lies near the bottom edge, where the view falls on the panel below the bar.
    const Rgb opaqueFrame = At(kWidth / 2, kHeight / 2);
    const Rgb opaquePanel = At(kWidth / 2, 4);
    gate.SetMaterial(Material("glass", {0, 1, 0, 0.3f}, Shader::Lit));
    Render();
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), opaqueFrame) << "the frame does not fade with the panel";
    EXPECT_GT(opaqueFrame[0], 150);
    // With alpha 0.3 over black about 0.3 of the panel's green remains: 200 would drop to 60, well
    // under the half allowed here.
    EXPECT_LT(At(kWidth / 2, 4)[1], opaquePanel[1] / 2) << "the panel does";
}

TEST_F(RendererTest, TheUiDrawsOverTheSceneAtItsCanvasScale) {
    AddCamera({0, 0, -3}, Vec3(0.0f), {0, 0, 1, 1});
    GameObject& canvas = AddCanvas(2.0f);  // two canvas units a pixel
    AddElement(canvas, {0, 0}, {96, 96}).AddComponent<Image>().color = {1, 0, 0, 1};
    // The label's box starts at 96 units, which is pixel 48, and reaches the far corner of the
    // picture. That is why white belongs only where x and y are both at least 48.
    auto& label = AddElement(canvas, {96, 96}, {96, 96}).AddComponent<Text>();
    label.text = "HH";
    label.fontSize = 60;
    label.color = kWhite;
    label.alignment = TextAnchor::MiddleCenter;
    Render();
    EXPECT_EQ(At(10, 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(47, 47), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(49, 49), (Rgb{0, 0, 255})) << "a 96-unit box is 48 pixels";
    int white = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = At(x, y);
            // The red box fails the green test and the blue background fails both, so only glyph
            // pixels count. The conditional picks which of the two counters is raised.
            if (p[0] > 200 && p[1] > 200) ++(x >= 48 && y >= 48 ? white : outside);
        }
    }
    EXPECT_GT(white, 60) << "the label's strokes";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(renderer->stats().drawCalls, 1) << "the whole UI in one call; no meshes";
}

TEST_F(RendererTest, RoundedPanelsLoseTheirCornersAndAHeldButtonSinksAndDarkens) {
    AddCamera({0, 0, -3});
    GameObject& canvas = AddCanvas();
    GameObject& panel = AddElement(canvas, {8, 8}, {80, 80});
    auto& image = panel.AddComponent<Image>();
    image.color = {1, 1, 1, 1};
    image.cornerRadius = 20;
    Render();
    // The panel covers 8 to 88, so with radius 20 the corner curve is centred on (28, 28). The
    // middle of pixel (9, 9) lies about 26 from it, outside the curve; that of (17, 17), sampled
    // below, lies about 15 away, inside.
    EXPECT_EQ(At(9, 9), (Rgb{0, 0, 0})) << "the corner is cut";
    EXPECT_EQ(At(86, 86), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(48, 48), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(48, 10), (Rgb{255, 255, 255})) << "the straight edges keep their place";
    EXPECT_EQ(At(10, 48), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(17, 17), (Rgb{255, 255, 255})) << "inside the curve";

    auto& button = panel.AddComponent<Button>();
    button.SetPressed(true);
    Render();
    EXPECT_LT(At(48, 48)[0], 230) << "darker";
    EXPECT_GT(At(48, 48)[0], 150);
    // This pixel's middle is 37.5 from the panel's centre, and the panel's half height is 40. For
    // the pixel to turn black, the held panel must shrink below about 0.94 of its size.
    EXPECT_EQ(At(48, 10), (Rgb{0, 0, 0})) << "and smaller about its centre";
    // The button is still pressed; only the interactable flag changes, so that flag alone must
    // bring back the normal look.
    button.interactable = false;
    Render();
    EXPECT_EQ(At(48, 48), (Rgb{255, 255, 255})) << "a button that cannot be clicked never looks held";
}

TEST_F(RendererTest, TheHostsOverlayDrawsOverTheUiInTheSameCall) {
    AddCamera({0, 0, -3});
    AddElement(AddCanvas(), {0, 0}, {96, 96}).AddComponent<Image>().color = {1, 0, 0, 1};
    const std::vector<OverlayItem> overlay{{{{0, 0}, {48, 96}}, {0, 1, 0, 1}, "", kWhite, 0.0f}};
    // The steps of Render are written out because that helper captures the world without an
    // overlay.
    renderer->Capture(engine.world, overlay);
    target->Bind();
    renderer->Draw(kWidth, kHeight);
    pixels = ReadPixels(kWidth, kHeight);
    EXPECT_EQ(At(10, 50), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(80, 50), (Rgb{255, 0, 0}));
    EXPECT_EQ(renderer->stats().drawCalls, 1);
}

TEST_F(RendererTest, SpritesAndLabelsTakeOneCallEachWhateverTheirNumber) {
    AddCamera({0, 0, -5});
    auto sprite = std::make_shared<Sprite>();
    for (int i = 0; i < 3; ++i) {
        GameObject& o = engine.world.CreateObject("Splat");
        o.transform().SetPosition({static_cast<float>(i) - 1.0f, -1.0f, 0.0f});
        auto& r = o.AddComponent<SpriteRenderer>();
        // Each renderer gets its own sprite object with a different shape, so a single call for
        // all three cannot come from their sharing one sprite.
        auto own = std::make_shared<Sprite>(*sprite);
        own->shape = i == 0 ? SpriteShape::Circle : i == 1 ? SpriteShape::Star : SpriteShape::Splat2;
        r.sprite = own;
    }
    for (const char* text : {"+10", "x3"}) {
        GameObject& o = engine.world.CreateObject("Label");
        o.transform().SetPosition({0, 1, 0});
        auto& label = o.AddComponent<TextMesh>();
        label.text = text;
        label.fontSize = 20;
        label.characterSize = 0.2f;
    }
    AddMesh(MeshKind::Cube, {0, -1, 2}, kWhite);
    Render();
    const RenderStats& s = renderer->stats();
    EXPECT_EQ(s.drawCalls, 3);
    // Twelve for the cube, two for each of three sprites, and two for each glyph: three in the
    // first label and two in the second, 28 in all.
    EXPECT_EQ(s.triangles, 12 + 3 * 2 + 5 * 2) << "five glyphs";
    EXPECT_NE(At(kWidth / 2 - 18, kHeight / 2 - 18), (Rgb{0, 0, 0})) << "the circle splat";
}

TEST_F(RendererTest, FiguresCastASoftShadowAtTheirFeetInOneMoreCall) {
    // Four up and four back with a 45 degree pitch aims the view at the origin, where the figure's
    // feet stand.
    AddCamera({0, 4, -4}, {45, 0, 0});  // above and behind, as the game's camera
    AddMesh(MeshKind::Plane, {0, 0, 0}, kWhite, Shader::Unlit).transform().SetLocalScale(Vec3(20.0f));
    AddMesh(MeshKind::Character, {0.0f, 0.9f, 0.0f}, {0, 0, 1, 1}).transform().SetLocalScale({0.88f, 1.8f, 0.88f});
    Render();
    EXPECT_EQ(renderer->stats().drawCalls, 3) << "plane, figure, shadows";
    // Just in front of the feet, between them and the camera.
    const Rgb shade = At(kWidth / 2, 44);
    EXPECT_LT(shade[0], 220) << "darker";
    EXPECT_GT(shade[0], 80) << "but see-through";
    // The figure is blue, so equal red and blue also show that the sample hit the ground and not
    // the figure.
    EXPECT_EQ(shade[0], shade[2]) << "grey: the ground's own colour, darkened";
    EXPECT_EQ(At(10, 10), (Rgb{255, 255, 255})) << "nothing away from the figure";
    // An end fight stands every member past its formation's last slot on that slot.
    for (int i = 0; i < 20; ++i)
        AddMesh(MeshKind::Character, {0.0f, 0.9f, 0.0f}, {0, 0, 1, 1}).transform().SetLocalScale({0.88f, 1.8f, 0.88f});
    Render();
    // With 21 figures on one spot, shadows blended one over another would multiply towards black.
    // The exact match with the earlier sample requires that overlapping shadows do not add up.
    EXPECT_EQ(At(kWidth / 2, 44), shade) << "figures on one spot darken it as one does";
    // This removes the camera as well, so the camera and ground are built again with the figure
    // three units further away.
    engine.world.DestroyAll();
    AddCamera({0, 4, -4}, {45, 0, 0});
    AddMesh(MeshKind::Plane, {0, 0, 0}, kWhite, Shader::Unlit).transform().SetLocalScale(Vec3(20.0f));
    AddMesh(MeshKind::Character, {0.0f, 0.9f, 3.0f}, {0, 0, 1, 1}).transform().SetLocalScale({0.88f, 1.8f, 0.88f});
    Render();
    EXPECT_EQ(At(kWidth / 2, 44), (Rgb{255, 255, 255})) << "the shadow goes with its figure";
}

TEST_F(RendererTest, EachFigureTakesItsNearOrFarFormByItsOwnDistanceFromTheCamera) {
    const auto count = [](const MeshData& m) { return static_cast<std::int64_t>(m.triangleCount()); };
    // The expected counts come from the mesh builders themselves, so reshaping a figure or gun
    // does not break this test.
    const std::int64_t near = count(BuildMesh(MeshKind::Character)) + count(BuildMesh(MeshKind::Gun));
    const std::int64_t far = count(BuildFarMesh(MeshKind::Character)) + count(BuildFarMesh(MeshKind::Gun));
    // The figure's distance from the camera is kFarDistance + z.
    for (const float z : {-0.5f, 0.5f, 30.0f}) {
        engine.world.DestroyAll();
        AddCamera({0, 0, -kFarDistance});
        AddMesh(MeshKind::Character, {0, 0, z}, kWhite);
        AddMesh(MeshKind::Gun, {0, 0, z}, kWhite).transform().SetLocalScale(Vec3(0.1f));
        Render();
        SCOPED_TRACE(z);
        // The character and the gun change form together, and the two extra triangles are one
        // shadow quad: the gun casts none. The three calls are character, gun and shadow.
        EXPECT_EQ(renderer->stats().triangles, (z < 0.0f ? near : far) + 2) << "and its shadow";
        EXPECT_EQ(renderer->stats().drawCalls, 3);
    }
    // Near and far in one frame: one call for each form of each kind.
    AddMesh(MeshKind::Character, {1, 0, -1}, kWhite);
    Render();
    // The scene still holds the pair from the last pass, at z = 30 and so in far form. The added
    // character is one unit nearer than the limit and one to the side, which stays within
    // kFarDistance as long as that is more than 1. It adds its near form and a second shadow; the
    // four calls are far character, gun, near character and shadows.
    EXPECT_EQ(renderer->stats().triangles, far + count(BuildMesh(MeshKind::Character)) + 2 * 2);
    EXPECT_EQ(renderer->stats().drawCalls, 4);
}

TEST_F(RendererTest, WithoutAMainCameraAStandInViewShowsSkyAndGround) {
    Render();
    EXPECT_TRUE(renderer->placeholderView());
    // Compares the bottom of the picture with the top, so the view must differ between ground and
    // sky without fixing either colour.
    EXPECT_NE(At(kWidth / 2, 2), At(kWidth / 2, kHeight - 2));
    AddCamera({0, 0, -5}).SetEnabled(false);
    Render();
    EXPECT_TRUE(renderer->placeholderView()) << "a disabled camera does not count";
}

TEST_F(RendererTest, ASteadySceneDrawsWithoutAllocating) {
    AddCamera({0, 3, -8}, {15, 0, 0});
    // The scene mixes many figures with lit, see-through, particle, sprite, label and canvas
    // drawing, so that a buffer growing on one of these paths would show in the count.
    for (int i = 0; i < 40; ++i)
        AddMesh(MeshKind::Character, {static_cast<float>(i % 8) - 4.0f, 0, static_cast<float>(i) / 8.0f},
                {0.2f, 0.4f, 1, 1});
    AddMesh(MeshKind::Gate, {0, 0, 6}, {1, 0, 0, 0.5f}, Shader::Transparent);
    AddMesh(MeshKind::Gate, {4, 0, 6}, {0, 1, 0, 0.6f});  // lit, blended
    GameObject& fx = engine.world.CreateObject("Fx");
    auto& particles = fx.AddComponent<ParticleSystem>();
    particles.rateOverTime = 200.0f;
    particles.startLifetime = 0.5f;
    auto& confetti = engine.world.CreateObject("Confetti").AddComponent<ParticleSystem>();
    confetti.rateOverTime = 200.0f;
    confetti.startLifetime = 0.5f;
    confetti.look = ParticleLook::Confetti;
    auto splat = std::make_shared<Sprite>();
    engine.world.CreateObject("Splat").AddComponent<SpriteRenderer>().sprite = splat;
    engine.world.CreateObject("Label").AddComponent<TextMesh>().text = "+10";
    GameObject& canvas = AddCanvas();
    auto& fill = AddElement(canvas, {0, 80}, {96, 8}).AddComponent<Image>();
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Radial360;
    AddElement(canvas, {10, 40}, {60, 30}).AddComponent<Image>().cornerRadius = 8.0f;
    auto& label = AddElement(canvas, {0, 0}, {96, 30}).AddComponent<Text>();
    label.text = "Level 7";
    label.bestFit = true;
    label.fontSize = 40;

    auto frame = [&](int i) {
        engine.Frames(1);
        // The fill runs from 0 to 0.9 in steps of a tenth, which changes how many points the
        // radial fan has. Thirty warm-up frames go through that cycle three times, so its buffers
        // have met the largest fan before counting starts.
        fill.SetFillAmount(static_cast<float>(i % 10) / 10.0f);
        renderer->Capture(engine.world);
        target->Bind();
        renderer->Draw(kWidth, kHeight);
    };
    for (int i = 0; i < 30; ++i) frame(i);
    std::size_t allocations = 0;
    for (int i = 0; i < 10; ++i) {
        // Stepping the world stays outside the counting scope, so whatever the simulation
        // allocates is not charged to the renderer.
        engine.Frames(1);
        const alloc_count::Scope counting;
        renderer->Capture(engine.world);
        // The target is still bound from the last warm-up frame, so it needs no new Bind here.
        renderer->Draw(kWidth, kHeight);
        allocations += counting.count();
    }
    EXPECT_EQ(allocations, 0u);
    // Live particles show that the zero above was measured with particles in the scene and not
    // with a system that had run empty.
    EXPECT_GT(particles.particleCount(), 0);
}

}  // namespace
