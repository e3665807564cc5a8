// Whole runs through the endings: the squad and boss fights to a win and to a loss, the records
// and ad requests in their order, the win popup's payment, the settings switches and the
// loading screen. Short fixture levels keep each run to a few seconds of game time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "core/database.h"
#include "crowd/player_controller.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/sim_fixture.h"
#include "ui/game_ui_manager.h"
#include "ui/loading_manager.h"
#include "ui/popup_setting.h"
#include "ui/popup_win.h"

using namespace platform;

namespace {

const std::string kFixtures = THRONG_FIXTURES;

// The helpers reach the running game through static instances such as GameUIManager::Instance, so
// a test keeps one GameApp alive at a time. Levels count from 0 in the options and the save, but
// from 1 in the records and on screen.
class EndingsTest : public SimFixture {
protected:
    // A fresh save for the next run of the same test.
    void ClearSave() const {
        // Call this before the run's GameApp is built; an app already running would have its save
        // folder taken away.
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
    }
    RunOptions Options(const std::string& layout, int level) const {
        RunOptions o = SimFixture::Options(120);
        o.layoutFile = kFixtures + "/" + layout + ".json";
        o.level = level;
        return o;
    }
    // Presses start as soon as the HUD is up, then plays until a popup has opened and started.
    static void PlayToPopup(GameApp& app) {
        // Both instances must exist before the press. A failed ASSERT returns from this helper and
        // not from the test, so the caller still goes on to its next line.
        while (!GameUIManager::Instance || !PlayerController::Instance) {
            ASSERT_LT(app.world().time().unscaledTime, 10.0) << "the game scene never loaded";
            app.Frame();
        }
        app.Frame();
        GameUIManager::Instance->OnClickStartGame();
        // The name matches the winning and the losing popup alike; callers that need to know which
        // one came read it from the dump.
        while (!GameApp::PopupOpen("popup")) {
            ASSERT_LT(app.world().time().unscaledTime, 110.0) << "no popup";
            app.Frame();
        }
        app.Frame();
    }
    // Call this only after a won run has reached its popup, since the pointers are followed
    // unchecked. The popup goes with its scene, so the reference must not be used once the next
    // level has loaded.
    static PopupWin& Win() { return *GameUIManager::Instance->popupWin.get()->GetComponent<PopupWin>(); }
    // The level-result records, interstitial outcomes and unlock property, in the order posted.
    static std::vector<std::string> Results(const Json& dump) {
        std::vector<std::string> out;
        for (const auto& r : dump["analytics"]) {
            const std::string name = r["name"];
            // A user property carries its data under "value", the events below under "params".
            // Testing the kind or name first keeps each lookup to records with that field. A
            // finished level 1 that was won becomes "level_status win 1"; records matching no
            // branch are dropped.
            if (r["kind"] == "user_property" && name == "unlock_level") {
                out.push_back("unlock_level=" + r["value"].get<std::string>());
            } else if (name == "level_status" && r["params"]["action_name"] == "_finish") {
                out.push_back("level_status " + r["params"]["result"].get<std::string>() + " " +
                              r["params"]["level"].get<std::string>());
            } else if (name == "level_win" || name == "level_lose") {
                out.push_back(name + " " + r["params"]["level"].get<std::string>());
            } else if (name == "ad_status" && r["params"]["action_name"] == "_force_ads") {
                out.push_back("interstitial " + r["params"]["status_Ad_position"].get<std::string>());
            }
        }
        return out;
    }
    static int SavedLevel(GameApp& app) {
        // DATABASE holds JSON as text inside the store, so it needs its own parse. Reading the
        // store, not the dump's currentLevel, shows what was saved rather than what is in memory.
        return Json::parse(app.store().GetString("DATABASE"))["currentLevel"].get<int>();
    }
};

using Lines = std::vector<std::string>;

TEST_F(EndingsTest, EachEndingPostsItsRecordsAdsAndPopupInOrder) {
    struct Case {
        const char* layout;
        int level;
        bool win;
        Lines results;
        int savedLevel;
    };
    // Level 0 ends in the squad fight, level 2 in the boss fight. A win on level 0 is recorded as
    // level 1, unlocks 2 and saves 1; a loss leaves the saved level as it was.
    const Case cases[] = {
        {"short_win", 0, true, {"level_status win 1", "level_win 1", "unlock_level=2", "interstitial Next Level"}, 1},
        {"short_lose", 0, false, {"level_status lose 1", "level_lose 1", "interstitial Lose"}, 0},
        {"short_win", 2, true, {"level_status win 3", "level_win 3", "unlock_level=4", "interstitial Next Level"}, 3},
        // A boss-fight loss asks for no interstitial.
        {"short_lose", 2, false, {"level_status lose 3", "level_lose 3"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " level " + std::to_string(c.level));
        ClearSave();
        GameApp app(Options(c.layout, c.level));
        PlayToPopup(app);
        const Json dump = app.Dump();
        const Json& game = dump["game"];
        EXPECT_EQ(game["popupWin"], c.win);
        EXPECT_EQ(game["popupLose"], !c.win);
        EXPECT_EQ(game["isCelebrate"], c.win);
        EXPECT_EQ(Results(dump), c.results);
        EXPECT_EQ(game["currentLevel"], c.savedLevel);
        EXPECT_EQ(SavedLevel(app), c.savedLevel) << "the raised level reaches storage at once";
        EXPECT_EQ(game["totalCountAll"].get<int>() > 0, c.win);
        if (c.level == 2) {
            // The bar shows what is left of the boss (tweened to it within 0.2 s).
            for (int i = 0; i < 20; ++i) app.Frame();
            const Json later = app.Dump()["game"];
            // A beaten boss may stand below zero, which the bar shows as empty: -5 of 100 gives
            // max(0, -0.05) = 0.
            EXPECT_NEAR(later["bossBarFill"].get<float>(),
                        std::max(0.0f, later["bossHP"].get<float>() / later["bossMaxHP"].get<float>()), 1e-5f);
            EXPECT_EQ(later["bossBarActive"], !c.win) << "the bar goes with the beaten boss, stays after a loss";
            EXPECT_EQ(later["bossHP"].get<int>() <= 0, c.win);
        }
    }
}

TEST_F(EndingsTest, ALateKillAfterALossEndsNothingAgain) {
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        ClearSave();
        GameApp app(Options("short_lose", level));
        PlayToPopup(app);
        // Comparing the whole list afterwards catches a second result or ad request as well as a
        // changed order. The 120 frames in between give a delayed ending time to post.
        const Lines before = Results(app.Dump());
        PlayerController& crowd = *PlayerController::Instance;
        // A crowd bullet still in flight kills a squad enemy, a member falls on the track.
        crowd.CheckResultFightingNormal();
        crowd.CheckResultFightingBoss();
        crowd.CheckResult();
        for (int i = 0; i < 120; ++i) app.Frame();
        EXPECT_EQ(Results(app.Dump()), before);
    }
}

TEST_F(EndingsTest, TheWinPopupPaysFiftyPerLevelOnceThenLoadsTheNextLevel) {
    GameApp app(Options("short_win", 0));
    PlayToPopup(app);
    const Json game = app.Dump()["game"];
    EXPECT_EQ(game["totalReward"], 50);
    EXPECT_EQ(game["textReward"], "+50");
    const std::int32_t coins = Database::instance->database.currentCoin;
    PopupWin& win = Win();
    // The four calls come with no frame between them, so the popup still exists and has to turn
    // the later ones away itself. The coins were read beforehand, so a second payment would show
    // as more than +50.
    win.OnClickNext();
    win.OnClickNext();
    win.OnClickRewarAds();
    win.OnRewarded();  // a reward arriving after the plain one
    EXPECT_EQ(Database::instance->database.currentCoin, coins + 50);
    EXPECT_EQ(Json::parse(app.store().GetString("DATABASE"))["currentCoin"], coins + 50) << "saved at once";
    for (int i = 0; i < 5; ++i) app.Frame();
    EXPECT_FALSE(GameApp::PopupOpen("popup")) << "the next level's scene replaced the popup";
    EXPECT_EQ(app.Dump()["game"]["textLevel"], "Level 2");
}

TEST_F(EndingsTest, ARewardedAdPaysTheZoneUnderTheNeedleWhenTheRewardArrives) {
    RunOptions o = Options("short_win", 4);  // winning level 5 pays 250 and posts fs_pass_lv5
    GameApp app(o);
    PlayToPopup(app);
    int milestones = 0;
    const Json opened = app.Dump();
    // The comparison adds 1 or 0, so this counts matches; a milestone posted twice fails just as a
    // missing one does.
    for (const auto& r : opened["analytics"]) milestones += r["name"].get<std::string>() == "fs_pass_lv5";
    EXPECT_EQ(milestones, 1);
    PopupWin& win = Win();
    EXPECT_EQ(win.totalReward, 250);
    const std::int32_t coins = Database::instance->database.currentCoin;
    win.OnClickRewarAds();
    float needle = win.NeedleX();
    int frames = 0;
    while (Database::instance->database.currentCoin == coins) {
        ASSERT_LT(++frames, 600) << "no reward";
        EXPECT_EQ(win.textRewardAds->text, std::to_string(250 * PopupWin::MultiplierAt(win.NeedleX())));
        // Taken before the frame, because the reward arrives inside Frame(). When the loop ends,
        // needle is the position from which the paying frame started. At 0 the multiplier is 5, so
        // label and payment would be 1250.
        needle = win.NeedleX();
        app.Frame();
    }
    EXPECT_GT(frames, 10) << "the ad's reward comes later than the press";
    // The needle stops where the reward found it; the reward is that zone's.
    EXPECT_EQ(win.NeedleX(), needle);
    EXPECT_EQ(Database::instance->database.currentCoin, coins + 250 * PopupWin::MultiplierAt(needle));
}

// The endings move the camera in its rig's space; a camera without a rig was sent to the start
// of the track for the length of the walk.
TEST_F(EndingsTest, TheCameraStaysBehindTheCrowdFromTheFightToTheCastle) {
    GameApp app(Options("short_win", 0));
    while (!GameUIManager::Instance || !PlayerController::Instance) app.Frame();
    app.Frame();
    GameUIManager::Instance->OnClickStartGame();
    float nearest = 1e9f;
    float furthest = -1e9f;
    while (!GameApp::PopupOpen("popup")) {
        ASSERT_LT(app.world().time().unscaledTime, 110.0) << "no popup";
        app.Frame();
        const PlayerController& crowd = *PlayerController::Instance;
        if (!crowd.isEnding) continue;
        // Positive while the camera trails the crowd along z: crowd at 50 and camera at 42 give 8.
        // Because the extremes are kept, a single ending frame outside 4 to 12 fails the test.
        const float behind = crowd.transform().position().z - Camera::main()->transform().position().z;
        nearest = std::min(nearest, behind);
        furthest = std::max(furthest, behind);
    }
    EXPECT_GE(nearest, 4.0f);
    EXPECT_LE(furthest, 12.0f);
}

TEST(PopupWinZones, BoundariesBelongToTheZoneWrittenForThem) {
    // A boundary goes to the outer zone with the lower multiplier: -198 pays 2 and -197.9 pays 3,
    // 36 pays 4 and 35.9 pays 5. The zones are not symmetric about 0: the one for 5 runs from -28
    // to 36, both ends excluded.
    const std::pair<float, int> cases[] = {{-300, 2},   {-198, 2},   {-197.9f, 3}, {-98, 3},   {-97.9f, 4},
                                           {-28, 4},    {-27.9f, 5}, {0, 5},       {35.9f, 5}, {36, 4},
                                           {105.9f, 4}, {106, 3},    {206.9f, 3},  {207, 2},   {320, 2}};
    for (const auto& [x, m] : cases) EXPECT_EQ(PopupWin::MultiplierAt(x), m) << x;
}

TEST_F(EndingsTest, SettingsSwitchesPersistAndTheMusicFadesWithItsSwitch) {
    {
        // The block ends the first app before a second one opens the same folder, which makes the
        // checks at the end a test of what was saved.
        GameApp app(Options("short_win", 0));
        while (!GameUIManager::Instance) app.Frame();
        for (int i = 0; i < 120; ++i) app.Frame();  // music faded in
        EXPECT_NEAR(app.Dump()["audio"]["music"]["volume"].get<float>(), 1.0f, 1e-4f);
        GameUIManager::Instance->OnClickSetting();
        app.Frame();
        app.Frame();
        Json game = app.Dump()["game"];
        EXPECT_EQ(game["popupSetting"], true);
        EXPECT_EQ(game["musicSwitchOn"], true) << "no key written: both switches on";
        EXPECT_EQ(game["soundSwitchOn"], true);
        auto& settings = *GameUIManager::Instance->popupSetting.get()->GetComponent<PopupSetting>();
        settings.btnMusicClick();
        settings.btnSoundClick();
        // 1 means off and a missing key means on, so one press on a fresh save writes 1.
        EXPECT_EQ(app.store().GetInt("musicState"), 1);
        EXPECT_EQ(app.store().GetInt("soundState"), 1);
        std::vector<float> volumes;
        for (int i = 0; i < 40; ++i) {
            app.Frame();
            volumes.push_back(app.Dump()["audio"]["music"]["volume"].get<float>());
        }
        // Index 5 is the sixth frame after the press. Being strictly between 0 and 1 there rules
        // out both a cut and a fade that has not begun; the last sample then shows that it
        // finishes.
        EXPECT_LT(volumes[5], volumes[0] + 1e-6f);
        EXPECT_LT(volumes[5], 1.0f) << "fading, not cut";
        EXPECT_GT(volumes[5], 0.0f);
        EXPECT_NEAR(volumes.back(), 0.0f, 1e-4f);
        settings.OnClose();
        app.Frame();
        EXPECT_EQ(app.Dump()["game"]["popupSetting"], false);
    }
    GameApp again(Options("short_win", 0));
    while (!GameUIManager::Instance) again.Frame();
    GameUIManager::Instance->OnClickSetting();
    again.Frame();
    again.Frame();
    EXPECT_EQ(again.Dump()["game"]["musicSwitchOn"], false);
    EXPECT_EQ(again.Dump()["game"]["soundSwitchOn"], false);
}

TEST_F(EndingsTest, TheLoadingBarFillsBeforeTheGameSceneTakesOver) {
    GameApp app(Options("short_win", 0));
    int stepAtLoad = -1;
    float fillAtLoad = -1;
    int lastStep = -1;
    float lastFill = -1;
    while (SceneManager::activeSceneIndex() != 1) {
        ASSERT_LT(app.world().time().frameCount, 400);
        app.Frame();
        std::vector<LoadingManager*> found;
        app.world().FindObjectsOfType(found);
        // The frame that brings in the game scene may leave no LoadingManager to read. Skipping it
        // keeps lastStep and lastFill at the values of the last loading frame seen.
        if (found.empty()) continue;
        const LoadingManager& loading = *found.front();
        // -1 means the load has not been seen to start, so the pair is taken once, at the first
        // frame that reports it.
        if (stepAtLoad < 0 && loading.loadStarted()) {
            stepAtLoad = loading.step();
            fillAtLoad = loading.imageLoading->fillAmount();
        }
        lastStep = loading.step();
        lastFill = loading.imageLoading->fillAmount();
    }
    // The load starts one frame after step 50 (i = 50 adds the 51st increment).
    EXPECT_EQ(stepAtLoad, 50);
    // One increment is 0.01, so the margin accepts about 0.50 to 0.52, a step either way.
    EXPECT_NEAR(fillAtLoad, 0.51f, 0.011f);
    EXPECT_EQ(lastStep, 100) << "the game scene never shows before the hundredth step";
    EXPECT_NEAR(lastFill, 1.0f, 1e-5f);
}

}  // namespace
