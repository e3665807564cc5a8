// The gates the player must choose between read whole during the run: over every level the bot
// plays, on phone and wider screens, the labels of the next gate pair ahead of the crowd (and
// of any other pair within reading distance) stand on screen clear of the interface's texts,
// bars and icons, measured with the renderer's own font and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/game_app.h"
#include "core/game_manager.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "platform/sys/clock.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "support/drawn_text.h"
#include "support/sim_fixture.h"
#include "ui/label_rects.h"

using namespace platform;
using testkit::Describe;
using testkit::DrawnText;

namespace {

// Pairs this close ahead are read as well as the next one; the bot reads gates from as far.
constexpr float kReadingDistance = 24.0f;

struct Screen {
    const char* name;
    int width, height;
};

// A 9:16 phone; the widest screen still laid out as a phone, where the interface, fitted to
// the width, takes the most of the height; and a 4:5 screen, laid out to fit its height.
const Screen kScreens[] = {{"Phone", 1080, 1920}, {"WidestPhone", 1040, 1620}, {"Wide", 1080, 1350}};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class GateReadabilityTest : public SimFixture, public ::testing::WithParamInterface<Screen> {};

struct Pair {
    float z = 0.0f;
    std::vector<Ref<PortalController>> gates;
};

TEST_P(GateReadabilityTest, TheGatesAheadStayClearOfTheInterfaceInEveryLevel) {
    DrawnText drawn;
    ASSERT_TRUE(drawn.ready()) << "the DejaVu fonts are missing";
    const Screen screen = GetParam();
    RunOptions run;
    run.dt = 1.0 / 30.0;
    run.width = screen.width;
    run.height = screen.height;
    run.dataDir = dir().string();
    run.nowLocalTicks = At(2026, 1, 1, 9, 0);
    GameApp app(run);
    Bot bot;
    app.host().SetBeforeStep([&bot](InputState& input) { bot.BeforeFrame(input); });

    const Rect whole{Vec2(0.0f), Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height))};
    // Glyphs this near a bar or an icon already read as run into it.
    const float margin = static_cast<float>(screen.height) / 200.0f;
    ObjectHandle level;
    int levels = 0, frames = 0, checked = 0, failures = 0;
    std::vector<Pair> pairs;
    std::vector<Ref<Text>> texts;
    std::vector<Ref<Image>> images;
    std::vector<std::pair<Rect, std::string>> hud;
    while (app.Frame() && failures < 10) {
        const GameManager* gm = GameManager::Instance;
        const PlayerController* crowd = PlayerController::Instance;
        const Camera* camera = Camera::main();
        if (!gm || !crowd || !camera) continue;
        if (gm->gameObject().handle() != level) {
            level = gm->gameObject().handle();
            if (++levels > 12) break;
            frames = 0;
            pairs.clear();
        }
        ASSERT_LT(++frames, 30 * 120) << "level " << levels << " never ended";
        if (!crowd->isStart || crowd->isEnding) continue;
        // Once a level, on its first frame of the run, when the interface is all built.
        if (pairs.empty()) {
            std::map<const Transform*, std::size_t> pairOf;
            texts.clear();
            images.clear();
            app.world().ForEachObject([&](GameObject& o) {
                if (PortalController* gate = o.GetComponent<PortalController>(); gate && gate->label()) {
                    auto [it, added] = pairOf.emplace(o.transform().parent(), pairs.size());
                    if (added) pairs.push_back({o.transform().position().z, {}});
                    pairs[it->second].gates.emplace_back(gate);
                }
                if (Text* text = o.GetComponent<Text>()) texts.emplace_back(text);
                if (Image* image = o.GetComponent<Image>()) images.emplace_back(image);
            });
            std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.z < b.z; });
            ASSERT_FALSE(pairs.empty()) << "level " << levels;
        }
        hud.clear();
        for (const auto& ref : texts) {
            if (const auto r = ref ? drawn.Ui(*ref.get()) : std::nullopt)
                hud.emplace_back(*r, "text \"" + ref->text + "\"");
        }
        for (const auto& ref : images) {
            if (const auto r = ref ? DrawnText::Painted(*ref.get()) : std::nullopt)
                hud.emplace_back(Rect{r->min - Vec2(margin), r->size + Vec2(2.0f * margin)}, ref->gameObject().name());
        }
        const float crowdZ = crowd->transform().position().z;
        bool next = true;
        for (const Pair& pair : pairs) {
            // Passed once the crowd object is by it, as the bot reads the track.
            if (pair.z <= crowdZ + 0.5f) continue;
            if (!next && pair.z > crowdZ + kReadingDistance) break;
            next = false;
            for (const auto& gate : pair.gates) {
                const TextMesh* label = gate ? gate->label() : nullptr;
                if (!label) continue;
                const auto r = drawn.Label(*label, *camera);
                std::string where = "level " + std::to_string(levels) + ", frame " + std::to_string(frames) +
                                    ", gate label \"" + label->text + "\" " + std::to_string(pair.z - crowdZ) +
                                    " ahead";
                ++checked;
                if (!r) {
                    ADD_FAILURE() << where << " is not drawn";
                    ++failures;
                    continue;
                }
                where += " " + Describe(*r);
                if (r->min.x < whole.min.x || r->min.y < whole.min.y || r->max().x > whole.max().x ||
                    r->max().y > whole.max().y) {
                    ADD_FAILURE() << where << " runs off the screen";
                    ++failures;
                }
                for (const auto& [rect, what] : hud) {
                    if (!Overlap(*r, rect)) continue;
                    ADD_FAILURE() << where << " meets the interface's " << what << " " << Describe(rect);
                    ++failures;
                }
            }
        }
    }
    EXPECT_EQ(levels, 13) << "the bot plays the twelve levels through";
    EXPECT_GT(checked, 5000);
    app.host().SetBeforeStep(nullptr);
    app.Quit();
}

INSTANTIATE_TEST_SUITE_P(Screens, GateReadabilityTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& test) { return std::string(test.param.name); });

}  // namespace
