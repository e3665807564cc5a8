// Count labels read on their own: measured with the renderer's own font and layout, no count
// label's glyphs ever share screen pixels with a gate label's or the interface's text, over
// every level the bot plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/game_app.h"
#include "combat/count_labels.h"
#include "core/game_manager.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "platform/display/display.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "platform/sys/clock.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "support/drawn_text.h"
#include "support/sim_fixture.h"
#include "ui/game_ui_manager.h"
#include "ui/label_rects.h"

using namespace platform;

namespace {

using testkit::Describe;
using testkit::DrawnText;

// Compares text rectangles on screen, using DrawnText to measure what is really drawn. The first
// test checks that EstimateLabelRect encloses the drawn glyphs. The play test then lets the bot
// run twelve levels and looks in each frame for a count label overlapping a gate label or
// interface text. The last test stops each level at its start screen and checks that images and
// texts leave the nearest gates' labels clear.
TEST(CountLabelsTest, TheEstimateHoldsEveryGlyphAsDrawn) {
    DrawnText drawn;
    ASSERT_TRUE(drawn.ready()) << "the DejaVu fonts are missing";
    // Display keeps a pointer to this local state, so it is unbound at the end of the test, before
    // the state goes out of scope.
    DisplayState display{.width = 1080, .height = 1920};
    Display::Bind(&display);
    World world;
    World::SetCurrent(&world);
    GameObject& eye = world.CreateObject("Camera");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0.0f, 9.0f, -9.0f});
    eye.transform().SetEulerAngles({35.0f, 0.0f, 0.0f});
    Camera& camera = eye.AddComponent<Camera>();
    GameObject& o = world.CreateObject("Label");
    TextMesh& label = o.AddComponent<TextMesh>();
    label.characterSize = 0.2f;
    label.fontSize = 48;
    for (const char* text : {"0", "1", "7", "146", "2999", "+10", "x3", "-5", "\u00F72", "Level 12"}) {
        for (const TextAnchor anchor : {TextAnchor::MiddleCenter, TextAnchor::LowerCenter, TextAnchor::UpperLeft}) {
            for (const FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
                // With the camera at z -9 these lie 9.5, 15 and 39 units ahead along z, so the
                // estimate is tried on large, middling and small glyphs, to the left, to the right
                // and in the centre.
                for (const Vec3 at : {Vec3{-1.5f, 2.5f, 0.5f}, Vec3{2.5f, 1.6f, 6.0f}, Vec3{0.0f, 1.0f, 30.0f}}) {
                    label.text = text;
                    label.anchor = anchor;
                    label.fontStyle = style;
                    o.transform().SetPosition(at);
                    const auto real = drawn.Label(label, camera);
                    const auto guess = EstimateLabelRect(label, camera);
                    ASSERT_TRUE(real && guess) << text;
                    // The bounds are one-sided: the estimate may be larger than the drawn text but
                    // must not cut into it on any side.
                    EXPECT_LE(guess->min.x, real->min.x) << text;
                    EXPECT_LE(guess->min.y, real->min.y) << text;
                    EXPECT_GE(guess->max().x, real->max().x) << text;
                    EXPECT_GE(guess->max().y, real->max().y) << text;
                }
            }
        }
    }
    Display::Bind(nullptr);
}

class CountLabelsPlayTest : public SimFixture {};

TEST_F(CountLabelsPlayTest, NoCountLabelMeetsAGateLabelOrTheInterfaceTextInAnyLevel) {
    DrawnText drawn;
    ASSERT_TRUE(drawn.ready()) << "the DejaVu fonts are missing";
    RunOptions run;
    // At 30 frames a second, the limit of 30 * 120 frames below gives each level 120 seconds of
    // game time.
    run.dt = 1.0 / 30.0;
    run.dataDir = dir().string();
    run.nowLocalTicks = At(2026, 1, 1, 9, 0);
    GameApp app(run);
    Bot bot;
    app.host().SetBeforeStep([&bot](InputState& input) { bot.BeforeFrame(input); });

    ObjectHandle level;
    // halfFrames and halfShown count each half on its own, so a running frame adds two to
    // halfFrames.
    int levels = 0, frames = 0, checked = 0, enemyShown = 0, failures = 0, halfFrames = 0, halfShown = 0;
    std::vector<Rect> obstacles;
    std::vector<std::string> what;
    std::vector<Ref<TextMesh>> gateLabels;
    std::vector<Ref<Text>> texts;
    std::vector<Ref<CountLabels>> placers;
    // Stops once ten overlaps are found, so that one lasting overlap does not fill the log with a
    // line for every frame.
    while (app.Frame() && failures < 10) {
        const GameManager* gm = GameManager::Instance;
        const Camera* camera = Camera::main();
        if (!gm || !camera || !PlayerController::Instance) continue;
        // Each level has a new manager object, so a changed handle marks the next level. The count
        // reaches 13 when the level after the twelfth appears, and the loop ends there without
        // checking it.
        if (gm->gameObject().handle() != level) {
            level = gm->gameObject().handle();
            if (++levels > 12) break;
            frames = 0;
        }
        // The increment makes the level's first frame number 1, which is what triggers the
        // collecting below.
        ASSERT_LT(++frames, 30 * 120) << "level " << levels << " never ended";
        // Everything that may show text, once a level: popups and panels come and go.
        if (frames == 1) {
            gateLabels.clear();
            texts.clear();
            placers.clear();
            app.world().ForEachObject([&](GameObject& o) {
                if (o.GetComponent<PortalController>() && o.transform().childCount() > 0) {
                    // A gate's label is the text on its first child.
                    if (TextMesh* label = o.transform().GetChild(0)->gameObject().GetComponent<TextMesh>())
                        gateLabels.emplace_back(label);
                }
                if (Text* text = o.GetComponent<Text>()) texts.emplace_back(text);
                if (CountLabels* placer = o.GetComponent<CountLabels>()) placers.emplace_back(placer);
            });
            ASSERT_EQ(placers.size(), 1u);
        }
        obstacles.clear();
        what.clear();
        for (const auto& ref : gateLabels) {
            const TextMesh* label = ref.get();
            // An empty result means there is nothing on screen to collide with. The references are
            // kept for the whole level, so each is tested for null before use.
            if (const auto r = label ? drawn.Label(*label, *camera) : std::nullopt) {
                obstacles.push_back(*r);
                // what runs parallel to obstacles: entry i names the rectangle at i in the failure
                // message, so the two must be filled and cleared together.
                what.push_back("gate label \"" + label->text + "\"");
            }
        }
        for (const auto& ref : texts) {
            const Text* text = ref.get();
            if (const auto r = text ? drawn.Ui(*text) : std::nullopt) {
                obstacles.push_back(*r);
                what.push_back("interface text \"" + text->text + "\"");
            }
        }
        ASSERT_TRUE(placers[0]);
        const auto labels = placers[0]->Labels();
        // The first two labels are the crowd's left and right halves, in that order, and those
        // from index 2 on are the enemies'. The counting below relies on this order.
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[0], PlayerController::Instance->textCountLeft.get());
        EXPECT_EQ(labels[1], PlayerController::Instance->textCountRight.get());
        const PlayerController& crowd = *PlayerController::Instance;
        const bool running = crowd.isStart && !crowd.isEnding;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            const auto r = drawn.Label(*labels[k], *camera);
            // The halves' visibility is judged only during the run, between isStart and isEnding.
            // Overlaps are checked outside it as well.
            if (k < 2 && running) {
                ++halfFrames;
                if (r) ++halfShown;
            }
            if (!r) continue;
            ++checked;
            if (k >= 2) ++enemyShown;
            for (std::size_t i = 0; i < obstacles.size(); ++i) {
                if (!Overlap(*r, obstacles[i])) continue;
                ADD_FAILURE() << "level " << levels << ", frame " << frames << ": count label \"" << labels[k]->text
                              << "\" " << Describe(*r) << " meets the " << what[i] << " " << Describe(obstacles[i]);
                ++failures;
            }
        }
    }
    EXPECT_EQ(levels, 13) << "the bot plays the twelve levels through";
    // These minimums keep the test from passing emptily: with no labels drawn there would be no
    // overlaps either.
    EXPECT_GT(checked, 1000);
    EXPECT_GT(enemyShown, 100) << "the enemies' counts show";
    // Giving way by hiding is the last resort: over the run the halves' counts are on screen.
    EXPECT_GT(halfShown, halfFrames * 97 / 100) << halfShown << " of " << halfFrames;
    // The hook holds a reference to the local bot, so it is taken off before the app quits.
    app.host().SetBeforeStep(nullptr);
    app.Quit();
}

// Before the run the start panel, the level map and the title bar stand over the track; the
// first gate pair, the player's first choice, must still read whole.
TEST_F(CountLabelsPlayTest, TheStartScreenLeavesTheFirstGatePairReadable) {
    DrawnText drawn;
    ASSERT_TRUE(drawn.ready()) << "the DejaVu fonts are missing";
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        RunOptions run = Options(10.0);
        run.dataDir.clear();
        run.level = level;
        GameApp app(run);
        std::vector<PortalController*> gates;
        // Steps until labelled gates exist, for at most 600 frames. Nothing is searched before the
        // interface and the crowd are there, which is why both can be dereferenced afterwards.
        for (int f = 0; f < 600 && gates.empty(); ++f) {
            app.Frame();
            gates.clear();
            if (GameUIManager::Instance && PlayerController::Instance) app.world().FindObjectsOfType(gates);
            // Portals without a label have nothing to read. If none with a label remain, the list
            // is empty and the loop goes on.
            std::erase_if(gates, [](const PortalController* g) { return g->label() == nullptr; });
        }
        ASSERT_FALSE(gates.empty());
        const GameUIManager& hud = *GameUIManager::Instance;
        ASSERT_TRUE(hud.panelStart && hud.panelStart->activeInHierarchy()) << "still before the run";
        const Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        // Starting from infinity, the minimum becomes the z of the nearest gate, whatever order
        // the gates were found in.
        float first = INFINITY;
        for (const PortalController* g : gates) first = std::min(first, g->transform().position().z);
        std::vector<const Image*> images;
        std::vector<const Text*> texts;
        app.world().ForEachObject([&](const GameObject& o) {
            if (!o.activeInHierarchy()) return;
            // Only an image that is switched on and not fully transparent can cover a label.
            if (const Image* image = o.GetComponent<Image>(); image && image->enabled() && image->color.a > 0.0f)
                images.push_back(image);
            if (const Text* text = o.GetComponent<Text>()) texts.push_back(text);
        });
        for (const PortalController* g : gates) {
            // Gates within one unit of the nearest along z count as the first pair, and those
            // further on are skipped.
            if (g->transform().position().z > first + 1.0f) continue;
            const auto label = drawn.Label(*g->label(), *camera);
            ASSERT_TRUE(label) << g->label()->text;
            for (const Image* image : images) {
                // The image's whole rectangle counts as covering, even where its picture may be
                // transparent.
                const Rect r = image->gameObject().GetComponent<RectTransform>()->ScreenRect();
                EXPECT_FALSE(Overlap(*label, r)) << "gate label \"" << g->label()->text << "\" " << Describe(*label)
                                                 << " under " << image->gameObject().name() << " " << Describe(r);
            }
            for (const Text* text : texts) {
                if (const auto r = drawn.Ui(*text)) {
                    EXPECT_FALSE(Overlap(*label, *r))
                        << "gate label \"" << g->label()->text << "\" under the text \"" << text->text << "\"";
                }
            }
        }
        app.Quit();
    }
}

}  // namespace
