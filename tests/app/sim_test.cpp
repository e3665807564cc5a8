// Whole runs of the game on the headless host: level assembly, saved state across runs,
// and what a scene reload keeps and drops.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands.h"
#include "app/game_app.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "platform/scene/scene_manager.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "support/sim_fixture.h"

using namespace platform;

namespace {

// Runs the game through GameApp and checks the Json that Dump returns, the saved store and the
// log, with RunCommandLine tested on string streams instead of a process. Runs that should not
// affect each other clear dataDir. The save test keeps the same folder for two apps in turn, so
// what the first one wrote is what the second one finds. The reload test steps frame by frame,
// because it has to act between two frames of one app.
class SimTest : public SimFixture {};

TEST_F(SimTest, LevelsAssembleTheirLayoutWithTheCastleAndTheBossOrSquad) {
    struct Case {
        int level;
        int layout;
        bool boss;
    };
    // Layouts go round in twelves, counted from 1: level 11 gives 12, level 12 gives 1 again and
    // level 14 gives 3. Level -1 has to wrap backwards to 12, where a plain C++ remainder would
    // give -1 + 1 = 0. Layouts 3 and 12 expect the boss, layout 1 the squad.
    for (const Case c : {Case{0, 1, false}, Case{2, 3, true}, Case{11, 12, true}, Case{12, 1, false}, Case{14, 3, true},
                         Case{-1, 12, true}}) {
        RunOptions o = Options(3.0);
        o.dataDir.clear();  // a fresh temporary folder each time
        o.level = c.level;
        GameApp app(o);
        app.RunFor(3.0);
        const Json game = app.Dump()["game"];
        EXPECT_EQ(game["currentLevel"], c.level);
        EXPECT_EQ(game["layout"], c.layout) << c.level;
        EXPECT_EQ(game["bossActive"], c.boss) << c.level;
        EXPECT_EQ(game["squadActive"], !c.boss) << c.level;
        const auto end = game["pointEnd"];
        ASSERT_TRUE(end.is_array()) << c.level;
        // The castle and the boss are placed from the end point, 15 and 8 further along z. The
        // boss's place is checked in squad levels too.
        EXPECT_EQ(game["castle"], Json::array({end[0], end[1], end[2].get<float>() + 15.0f}));
        EXPECT_EQ(game["boss"], Json::array({end[0], end[1], end[2].get<float>() + 8.0f}));
    }
}

TEST_F(SimTest, AFirstRunCreatesTheSaveAndALaterRunCountsTheDays) {
    {
        // The inner block destroys this app before the later one opens the same data folder.
        GameApp app(Options(2.0));
        app.RunFor(2.0);
        const Json dump = app.Dump();
        EXPECT_TRUE(Logged(dump, "init data"));
        EXPECT_EQ(dump["store"]["DATE_INITIALIZED"], "12/01/2026 09:00:00");
        EXPECT_TRUE(dump["store"]["DATABASE"].is_string());
        EXPECT_EQ(dump["database"]["session"], 1);
    }
    RunOptions later = Options(2.0);
    // From 09:00 on the 1st to 15:00 on the 2nd is one whole day and six hours, so the log should
    // count 1.
    later.nowLocalTicks = At(2026, 12, 2, 15, 0);  // 30 hours on
    GameApp app(later);
    app.RunFor(2.0);
    const Json dump = app.Dump();
    EXPECT_FALSE(Logged(dump, "init data"));
    EXPECT_TRUE(Logged(dump, "dayActive 1"));
    EXPECT_EQ(dump["store"]["DATE_INITIALIZED"], "12/01/2026 09:00:00");
}

TEST_F(SimTest, ASceneReloadDropsPendingDelayedActionsAndSavesTheRecord) {
    GameApp app(Options(60.0));
    while (!GameManager::Instance && app.world().time().unscaledTime < 5.0) app.Frame();
    ASSERT_NE(GameManager::Instance, nullptr);
    bool ranBeforeReload = false;
    bool ranAcrossReload = false;
    GameManager::Instance->DelayDoFunction(0.5f, [&] { ranBeforeReload = true; });
    for (int i = 0; i < 40; ++i) app.Frame();
    EXPECT_TRUE(ranBeforeReload) << "control: an action with time to run runs";

    GameManager* first = GameManager::Instance;
    // No frame runs between this call and LoadScene, so the action is still pending when the
    // reload is asked for.
    first->DelayDoFunction(1.0f, [&] { ranAcrossReload = true; });
    Database::instance->database.currentLevel = 5;
    SceneManager::LoadScene(1);
    // Enough frames for the one-second delay to have passed, so a flag still false means the
    // action was dropped, not that it is yet to come.
    for (int i = 0; i < 120; ++i) app.Frame();
    EXPECT_FALSE(ranAcrossReload);
    EXPECT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(GameManager::Instance->layoutNumber, 6);
    // The comma in the search text ends the number, so a saved 50 would not pass for 5.
    EXPECT_NE(app.store().GetString("DATABASE").find("\"currentLevel\":5,"), std::string::npos)
        << "the record is saved when the game scene loads, not only at pause or quit";
}

TEST_F(SimTest, CommandLineRejectsBadOptionsWithOneClearLine) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine({"sim", "--dt", "fast"}, out, err), 2);
    EXPECT_NE(err.str().find("--dt expects"), std::string::npos);
    err.str("");
    EXPECT_EQ(RunCommandLine({"sim", "--now", "2026-13-01T00:00:00"}, out, err), 2);
    EXPECT_NE(err.str().find("--now expects"), std::string::npos);
    err.str("");
    // A well-formed option naming a file that can't be read returns 1, while a malformed value
    // returns 2.
    EXPECT_EQ(RunCommandLine({"sim", "--input", "/nonexistent/input.json", "--seconds", "0"}, out, err), 1);
    EXPECT_NE(err.str().find("/nonexistent/input.json"), std::string::npos);
}

TEST_F(SimTest, PrefsReadsAndPlantsValues) {
    std::ostringstream out, err;
    const std::string folder = dir().string();
    EXPECT_EQ(RunCommandLine({"prefs", "set", "musicState", "1", "--int", "--data-dir", folder}, out, err), 0);
    EXPECT_EQ(RunCommandLine({"prefs", "set", "note", "hello world", "--data-dir", folder}, out, err), 0);
    EXPECT_EQ(RunCommandLine({"prefs", "get", "musicState", "--data-dir", folder}, out, err), 0);
    // An exact match on the whole stream, so it also shows that the two set commands before it
    // printed nothing to out.
    EXPECT_EQ(out.str(), "1\n");
    out.str("");
    EXPECT_EQ(RunCommandLine({"prefs", "list", "--data-dir", folder}, out, err), 0);
    EXPECT_NE(out.str().find("musicState (int) = 1"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("note (string) = hello world"), std::string::npos) << out.str();
    EXPECT_EQ(RunCommandLine({"prefs", "set", "x", "abc", "--int", "--data-dir", folder}, out, err), 2);
    EXPECT_EQ(RunCommandLine({"prefs", "get", "missing", "--data-dir", folder}, out, err), 1);
}

}  // namespace
