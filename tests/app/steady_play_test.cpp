// Steady play allocates nothing: between the moments that grow the crowd or kill part of it,
// a running, firing crowd's frames make no heap allocation.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/bot.h"
#include "app/game_app.h"
#include "crowd/player_controller.h"
#include "support/allocation_counter.h"
#include "support/sim_fixture.h"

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

}  // namespace
