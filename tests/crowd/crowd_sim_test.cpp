// Whole runs: the start button, a swipe moving the leader across, and the level map.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_app.h"
#include "support/sim_fixture.h"

using platform::Json;

namespace {

class CrowdSimTest : public SimFixture {
protected:
    // Plays one complete game for the given time and returns its final state. Without events no
    // input file is set, and without a level the option is passed on empty.
    Json Run(double seconds, const Json& events, std::optional<int> level = std::nullopt) {
        RunOptions o = Options(seconds);
        o.level = level;
        if (!events.empty()) {
            o.inputFile = (dir() / "input.json").string();
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the game is created.
            std::ofstream(o.inputFile) << events.dump();
        }
        GameApp app(o);
        app.RunFor(seconds);
        return app.Dump();
    }
};

// Start is clicked at 2.5 s and the run ends at 4.5 s, about two seconds of play, so the 1.5 s
// bound below leaves some slack. The swipe goes 160 pixels to the right at constant height, which
// makes its direction unambiguous.
TEST_F(CrowdSimTest, StartAndARightSwipeSendTheLeaderAcross) {
    const Json events = Json::parse(R"([
        {"t": 2.5, "type": "click", "target": "ButtonStart"},
        {"t": 3.0, "type": "pointer_down", "x": 540, "y": 900},
        {"t": 3.05, "type": "pointer_move", "x": 700, "y": 900},
        {"t": 3.3, "type": "pointer_up", "x": 700, "y": 900}])");
    // The loading screen takes about a hundred frames before the game scene is up.
    const Json dump = Run(4.5, events);
    const Json& game = dump["game"];
    EXPECT_TRUE(game["isStart"]);
    EXPECT_FALSE(game["isEnding"]);
    // The leader is the whole crowd here, so one swipe turns 1 and 0 into 0 and 1, and both labels
    // must have caught up by the end of the run.
    EXPECT_EQ(game["totalCountLeft"], 0);
    EXPECT_EQ(game["totalCountRight"], 1);
    EXPECT_EQ(game["textCountLeft"], "0");
    EXPECT_EQ(game["textCountRight"], "1");
    EXPECT_GT(game["crowdZ"].get<double>(), 5.0) << "the crowd runs after start";
    EXPECT_GT(game["durationLevel"].get<double>(), 1.5);
    for (const auto& o : dump["objects"]) {
        if (o["path"] == "Crowd/Leader") {
            EXPECT_GT(o["position"][0].get<double>(), 0.5) << "on the right side";
        } else if (o["path"] == "Canvas/Panel Start") {
            EXPECT_FALSE(o["active"]);
        } else if (o["path"] == "Canvas/Level Progress") {
            EXPECT_TRUE(o["active"]);
        }
    }
    bool swiped = false;
    // The line only has to occur somewhere: other output may surround it, and a held swipe may
    // write it more than once.
    for (const auto& line : dump["console"]) swiped = swiped || line == "right swipe";
    EXPECT_TRUE(swiped);
}

// Levels are passed in counting from zero, so 6 is titled "Level 7". The map holds five badges
// with the current level in the middle, here 5 to 9.
TEST_F(CrowdSimTest, TheLevelMapShowsTwoLevelsEitherSide) {
    struct Case {
        int level;
        const char* title;
        std::vector<Json> badges;  // number, passed, boss, current, blank
    };
    const auto badge = [](const char* n, bool passed, bool boss, bool current, bool blank) {
        return Json{{"number", n}, {"passed", passed}, {"boss", boss}, {"current", current}, {"blank", blank}};
    };
    // At the first level the two badges before it would be numbered -1 and 0. They keep those
    // numbers but are marked blank, and 0 is neither passed nor a boss. Bosses in these cases are
    // 3, 6 and 9.
    for (const Case& c : {Case{0,
                               "Level 1",
                               {badge("-1", false, false, false, true), badge("0", false, false, false, true),
                                badge("1", false, false, true, false), badge("2", false, false, false, false),
                                badge("3", false, true, false, false)}},
                          Case{6,
                               "Level 7",
                               {badge("5", true, false, false, false), badge("6", true, true, false, false),
                                badge("7", false, false, true, false), badge("8", false, false, false, false),
                                badge("9", false, true, false, false)}}}) {
        // No start click is sent, so the run shows the waiting state, and the play time must be
        // exactly zero however long the scene has been up.
        const Json game = Run(2.5, Json::array(), c.level)["game"];
        EXPECT_EQ(game["textLevel"], c.title);
        EXPECT_EQ(game["textCoin"], "0");
        EXPECT_EQ(game["durationLevel"], 0.0) << "no play time before start";
        EXPECT_FALSE(game["isStart"]);
        // A wrong badge count stops the test here, before the loop indexes five entries.
        ASSERT_EQ(game["levelMap"].size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(game["levelMap"][i], c.badges[i]) << c.level << " badge " << i;
    }
}

}  // namespace
