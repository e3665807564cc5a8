// Steady play allocates nothing: between the moments that grow the crowd or kill part of it,
// a running, firing crowd's frames make no heap allocation.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/bot.h"
#include "app/game_app.h"
#include "crowd/player_controller.h"
#include "support/allocation_counter.h"
#include "support/sim_fixture.h"
#include "ui/game_ui_manager.h"

namespace {

class SteadyPlayTest : public SimFixture {};

TEST_F(SteadyPlayTest, ARunningCrowdAllocatesNothingBetweenGatesAndHazards) {
    RunOptions o = Options(60);
    o.level = 0;
    GameApp app(o);
    Bot bot;
    app.host().SetBeforeStep([&bot](platform::InputState& input) { bot.BeforeFrame(input); });
    // Frames of running in a row without an allocation, and in all. A gate's new members grow
    // the bullet pool for a second; a death may grow the effect pools; nothing else should.
    int streak = 0, longest = 0, quiet = 0, running = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        alloc_count::Scope scope;
        app.Frame();
        const auto* crowd = PlayerController::Instance;
        if (!crowd || !crowd->isStart || crowd->isEnding) continue;
        ++running;
        if (scope.count() == 0) {
            ++quiet;
            longest = std::max(longest, ++streak);
        } else {
            streak = 0;
        }
    }
    RecordProperty("quiet_frames", quiet);
    ASSERT_GT(running, 60 * 20) << "the bot never ran the level";
    EXPECT_GE(longest, 120) << "no two seconds of running without an allocation";
    EXPECT_GE(quiet, running / 2) << quiet << " of " << running << " running frames allocated nothing";
}

// From the first frame after the level is built to the last frame before its win or lose popup
// opens, a bot-played level 7 (gates, pits, an end fight) is counted allocation by allocation.
// The frame that opens the popup (the save, the level's records) and the bot's own work are
// counted apart: they are the level's end and the test's player, not its play.
TEST_F(SteadyPlayTest, AWholeBotPlayedLevelAllocatesNothingAfterItsLoad) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the figure is the desktop standard library's; the web's allocates elsewhere";
#endif
    RunOptions o = Options(120);
    o.level = 6;
    GameApp app(o);
    Bot bot;
    std::size_t botAllocations = 0;
    app.host().SetBeforeStep([&bot, &botAllocations](platform::InputState& input) {
        const alloc_count::Scope scope;
        bot.BeforeFrame(input);
        botAllocations += scope.count();
    });
    const auto popupOpen = [] {
        const GameUIManager* hud = GameUIManager::Instance;
        if (!hud) return false;
        const platform::GameObject* win = hud->popupWin.get();
        const platform::GameObject* lose = hud->popupLose.get();
        return (win && win->activeInHierarchy()) || (lose && lose->activeInHierarchy());
    };
    int frame = 0;
    while (!PlayerController::Instance && frame++ < 600) app.Frame();
    ASSERT_NE(PlayerController::Instance, nullptr) << "the level never loaded";
    std::size_t allocations = 0, lastFrame = 0;
    int played = 0;
    while (!popupOpen() && played++ < 60 * 120) {
        botAllocations = 0;
        const alloc_count::Scope scope;
        app.Frame();
        lastFrame = scope.count() - botAllocations;
        allocations += lastFrame;
    }
    ASSERT_TRUE(popupOpen()) << "the bot never reached the popup";
    ASSERT_GT(played, 60 * 20) << "the level ended before it was played";
    allocations -= lastFrame;
    RecordProperty("allocations", static_cast<int>(allocations));
    RecordProperty("popup_frame_allocations", static_cast<int>(lastFrame));
    RecordProperty("frames", played - 1);
    EXPECT_EQ(allocations, 0u) << allocations << " allocations over " << played - 1 << " frames";
}

}  // namespace
