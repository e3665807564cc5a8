// Frame pacing and key mapping: the parts of the desktop host that need no window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/desktop/frame_pacing.h"
#include "platform/host/desktop/key_map.h"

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

TEST(KeyMap, SdlKeysBecomeEngineKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        std::optional<KeyCode> key;
    };
    for (const Case& c : {Case{SDLK_a, KeyCode::A}, Case{SDLK_c, KeyCode::C}, Case{SDLK_z, KeyCode::Z},
                          Case{SDLK_0, KeyCode::Alpha0}, Case{SDLK_9, KeyCode::Alpha9}, Case{SDLK_F1, KeyCode::F1},
                          Case{SDLK_F12, KeyCode::F12}, Case{SDLK_SPACE, KeyCode::Space},
                          Case{SDLK_KP_ENTER, KeyCode::Return}, Case{SDLK_AC_BACK, KeyCode::Escape},
                          Case{SDLK_LEFT, KeyCode::LeftArrow}, Case{SDLK_LSHIFT, std::nullopt},
                          Case{SDLK_F13, std::nullopt}}) {
        EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << c.sdl;
    }
}

}  // namespace
