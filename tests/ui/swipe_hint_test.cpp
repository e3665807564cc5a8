// The first level's swipe hint, through whole runs: shown until the first swipe, once per save,
// remembered beside the saved record rather than in it.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "support/sim_fixture.h"
#include "ui/swipe_hint.h"

namespace {

// Launches the whole game for a few seconds at a time and looks for the hint's object in the world
// afterwards. Each call to HintShownAfter is a separate launch, and the tests rely on the save
// carrying over from one to the next, so the order of calls within a test matters.
class SwipeHintTest : public SimFixture {
protected:
    // The game scene is up after the loading screen's two seconds or so.
    static constexpr double kInGame = 3.5;

    bool HintShownAfter(RunOptions options, double seconds, nlohmann::ordered_json* dump = nullptr) {
        options.seconds = seconds;
        GameApp app(options);
        app.RunFor(seconds);
        // The dump is taken while the app is still alive, since the app is destroyed on return.
        if (dump) *dump = app.Dump();
        return app.world().Find("Swipe Hint") != nullptr;
    }
};

TEST_F(SwipeHintTest, TheFirstLevelShowsItUntilTheFirstSwipeAndOncePerSave) {
    EXPECT_TRUE(HintShownAfter(Options(kInGame), kInGame)) << "a new player's first level";
    nlohmann::ordered_json dump;
    HintShownAfter(Options(kInGame), kInGame, &dump);
    EXPECT_FALSE(dump["store"].contains(SwipeHint::kSeenKey)) << "looking is not swiping";

    Write("swipe.json", R"([{"t": 4.0, "type": "pointer_down", "x": 540, "y": 1300},
                            {"t": 4.1, "type": "pointer_move", "x": 800, "y": 1300},
                            {"t": 4.2, "type": "pointer_up", "x": 800, "y": 1300}])");
    // The swipe begins at 4.0 s, after the hint is up, and ends at 4.2 s, which leaves 0.8 s for
    // the hint to go.
    RunOptions swiping = Options(5.0);
    swiping.inputFile = (dir() / "swipe.json").string();
    EXPECT_FALSE(HintShownAfter(swiping, 5.0, &dump)) << "gone at the first swipe";
    EXPECT_EQ(dump["store"][std::string(SwipeHint::kSeenKey)], 1);
    // Leaving out the first letter lets one search catch both "Swipe" and "swipe".
    EXPECT_EQ(dump["store"]["DATABASE"].get<std::string>().find("wipe"), std::string::npos)
        << "the saved record keeps its fields";

    EXPECT_FALSE(HintShownAfter(Options(kInGame), kInGame)) << "never again on this save";
}

TEST_F(SwipeHintTest, ARunThatEndsWithoutASwipePutsItAwayButNotForGood) {
    // The run is started by a click on the button, so no pointer movement can pass for a swipe.
    Write("start.json", R"([{"t": 3.0, "type": "click", "target": "ButtonStart"}])");
    RunOptions losing = Options(12.0);
    losing.layoutFile = THRONG_FIXTURES "/short_lose.json";
    losing.inputFile = (dir() / "start.json").string();
    nlohmann::ordered_json dump;
    EXPECT_FALSE(HintShownAfter(losing, 12.0, &dump)) << "not over the lose popup";
    // Confirms that the run really was lost; otherwise the missing hint would say nothing about
    // the popup.
    ASSERT_TRUE(dump["game"]["popupLose"].get<bool>());
    EXPECT_FALSE(dump["store"].contains(SwipeHint::kSeenKey));
    EXPECT_TRUE(HintShownAfter(Options(kInGame), kInGame)) << "the next try shows it again";
}

TEST_F(SwipeHintTest, OtherLevelsNeverShowIt) {
    RunOptions second = Options(kInGame);
    // Levels count from 0, so this is the second one.
    second.level = 1;
    EXPECT_FALSE(HintShownAfter(second, kInGame));
}

}  // namespace
