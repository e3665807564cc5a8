// Frame pacing and key mapping: the parts of the desktop host that need no window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/desktop/frame_pacing.h"
#include "platform/host/desktop/key_map.h"
#include "support/allocation_counter.h"

using namespace platform;

namespace {

TEST(FramePacing, TheDisplaySettingsSetTheInterval) {
    struct Case {
        int vSync, target, refresh;
        double interval;
    };
    for (const Case& c : {Case{1, -1, 60, 1.0 / 60}, Case{2, 120, 60, 1.0 / 30}, Case{0, 30, 60, 1.0 / 30},
                          Case{0, -1, 144, 1.0 / 144}, Case{0, 0, 75, 1.0 / 75}, Case{1, -1, 0, 1.0 / 60}}) {
        DisplayState d;
        d.vSyncCount = c.vSync;
        d.targetFrameRate = c.target;
        d.refreshRate = c.refresh;
        EXPECT_DOUBLE_EQ(FrameInterval(d), c.interval) << c.vSync << " " << c.target << " " << c.refresh;
    }
    EXPECT_EQ(ClampFrameSeconds(-0.5), 0.0);
    EXPECT_EQ(ClampFrameSeconds(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(ClampFrameSeconds(0.016), 0.016);
    EXPECT_EQ(ClampFrameSeconds(5.0), kMaxFrameSeconds);
}

TEST(FramePacing, FramesStartOnAGridThatSurvivesJitterButNotAStall) {
    FramePacer pacer;
    const double interval = 0.02;
    double now = 0.0;
    auto frame = [&](double work) {
        now += work;
        const double sleep = pacer.Wait(now, interval);
        EXPECT_GE(sleep, 0.0);
        now += sleep;
        return now;
    };
    const double first = frame(0.005);
    // Uneven work still starts frames a whole interval apart.
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(frame(i % 2 ? 0.003 : 0.012), first + interval * i, 1e-9);
    // One frame a little late: the next sleeps less, back on the grid.
    frame(0.025);
    EXPECT_NEAR(frame(0.001), first + interval * 7, 1e-9);
    // A long stall starts a new grid rather than racing through the missed frames.
    const double afterStall = frame(0.5);
    EXPECT_NEAR(frame(0.001) - afterStall, interval, 1e-9);
    EXPECT_EQ(pacer.Wait(now, 0.0), 0.0) << "no rate asked: no waiting";
}

TEST(FrameStats, SummarisesWorkAndRateWithoutAllocatingPerFrame) {
    FrameStats stats;
    EXPECT_EQ(stats.Summarise().frames, 0);
    EXPECT_EQ(stats.Summarise().p95WorkMs, 0.0) << "no frames: nothing made up";
    {
        const alloc_count::Scope scope;
        // 95 frames of 4 ms work paced to 20 ms, then 5 of 30 ms that no pacing could hide.
        for (int i = 0; i < 95; ++i) stats.Add(0.004, 0.020);
        for (int i = 0; i < 5; ++i) stats.Add(0.030, 0.030);
        EXPECT_EQ(scope.count(), 0u);
    }
    const FrameStats::Summary s = stats.Summarise();
    EXPECT_EQ(s.frames, 100);
    EXPECT_NEAR(s.seconds, 95 * 0.020 + 5 * 0.030, 1e-9);
    EXPECT_NEAR(s.framesPerSecond, 100 / s.seconds, 1e-9);
    EXPECT_NEAR(s.meanWorkMs, (95 * 4.0 + 5 * 30.0) / 100, 1e-9);
    EXPECT_NEAR(s.unpacedFramesPerSecond, 1000.0 / s.meanWorkMs, 1e-9);
    EXPECT_NEAR(s.p95WorkMs, 4.0, FrameStats::kBinSeconds * 1e3 + 1e-9)
        << "the 95th frame is the last of the 4 ms ones";
    stats.Add(0.030, 0.030);
    EXPECT_NEAR(stats.Summarise().p95WorkMs, 30.0, FrameStats::kBinSeconds * 1e3 + 1e-9)
        << "now the 96th of 101 counts";
}

TEST(FrameStats, OddTimesLandInsideTheHistogram) {
    FrameStats stats;
    stats.Add(-1.0, 0.5);                                      // a clock that went back: no work
    stats.Add(std::numeric_limits<double>::quiet_NaN(), 0.0);  // counts as none either
    stats.Add(3.0, 1.0);                                       // beyond the last bin; whole at least the work
    const FrameStats::Summary s = stats.Summarise();
    EXPECT_EQ(s.frames, 3);
    EXPECT_NEAR(s.seconds, 0.5 + 0.0 + 3.0, 1e-9);
    EXPECT_NEAR(s.meanWorkMs, 1000.0, 1e-9);
    EXPECT_NEAR(s.p95WorkMs, FrameStats::kBins * FrameStats::kBinSeconds * 1e3, 1e-9) << "the last bin holds it";
}

TEST(KeyMap, SdlKeysBecomeEngineKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        std::optional<KeyCode> key;
    };
    for (const Case& c :
         {Case{SDLK_a, KeyCode::A}, Case{SDLK_c, KeyCode::C}, Case{SDLK_z, KeyCode::Z}, Case{SDLK_0, KeyCode::Alpha0},
          Case{SDLK_9, KeyCode::Alpha9}, Case{SDLK_F1, KeyCode::F1}, Case{SDLK_F12, KeyCode::F12},
          Case{SDLK_SPACE, KeyCode::Space}, Case{SDLK_KP_ENTER, KeyCode::Return}, Case{SDLK_AC_BACK, KeyCode::Escape},
          Case{SDLK_LEFT, KeyCode::LeftArrow}, Case{SDLK_LSHIFT, std::nullopt}, Case{SDLK_F13, std::nullopt}}) {
        EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << c.sdl;
    }
}

}  // namespace
