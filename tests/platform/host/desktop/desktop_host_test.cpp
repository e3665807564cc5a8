// The desktop host on SDL's offscreen driver: events become pointer, keys and notifications;
// frames step by real time and draw; minimised means paused.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/host/desktop/desktop_host.h"

using namespace platform;

namespace {

// Writes down each notification as a word, so a test can compare the whole sequence, with order
// and repeats.
struct Notifications : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
};

class DesktopHostTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip in the base fixture returns only from the base's own SetUp, so without this check
        // the lines below would run with no window.
        if (IsSkipped()) return;
        engine.display.width = engine.display.height = 5;  // the host sizes it from the window
        // The host is given references to the renderer, the input and the overlay, so the renderer
        // must exist first. TearDown goes the other way: host, renderer, then the base fixture's
        // window.
        renderer.emplace();
        host.emplace(engine.world, input, engine.display, engine.mixer, *window, *renderer, nullptr, &overlay);
        notifications = &engine.world.CreateObject("Listener").AddComponent<Notifications>();
    }
    void TearDown() override {
        host.reset();
        renderer.reset();
        GlFixture::TearDown();
    }

    void Send(SDL_Event e) { host->Handle(e); }
    // Fills in a left-button event. SDL marks mouse events it makes up from touches with
    // SDL_TOUCH_MOUSEID in the which field.
    SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, measured from the top
    // left, unlike the mouse's pixels.
    SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = window->id();
        return e;
    }
    SDL_Event Key(SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }

    InputState input;
    ScreenOverlay overlay;
    std::optional<GlRenderer> renderer;
    std::optional<DesktopHost> host;
    // Belongs to the world; the fixture only looks at it.
    Notifications* notifications = nullptr;
};

TEST_F(DesktopHostTest, TheMouseAndTheFirstFingerAreThePointerWithTheOriginAtTheBottom) {
    EXPECT_EQ(engine.display.width, kWidth) << "the display follows the window's drawable size";
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Send(Mouse(SDL_MOUSEBUTTONUP, 10, 20, SDL_TOUCH_MOUSEID));  // a touch's echo: ignored
    Send(Mouse(SDL_MOUSEBUTTONUP, 12, 20));
    // Finger 7 becomes the pointer and stays so until it is lifted. Finger 8 comes and goes in
    // between and must neither move nor release it.
    Send(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    Send(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger is not the pointer
    Send(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
    Send(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.25f));
    Send(Finger(SDL_FINGERUP, 7, 0.25f, 0.25f));
    const auto events = input.pointerEvents();
    // Eight events are sent and three dropped: the echo and both of the second finger's.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].phase, PointerPhase::Down);
    // SDL counts y down from the top and the game up from the bottom, so 20 becomes kHeight - 20.
    // For fingers, 0.25 from the top becomes 0.75 of the height.
    EXPECT_EQ(events[0].position, Vec2(10, kHeight - 20));
    EXPECT_EQ(events[1].phase, PointerPhase::Up);
    EXPECT_EQ(events[1].position, Vec2(12, kHeight - 20));
    EXPECT_EQ(events[2].phase, PointerPhase::Down);
    EXPECT_EQ(events[2].position, Vec2(kWidth * 0.5f, kHeight * 0.75f));
    EXPECT_EQ(events[3].phase, PointerPhase::Move);
    EXPECT_EQ(events[4].phase, PointerPhase::Up);
    EXPECT_EQ(events[4].position, Vec2(kWidth * 0.25f, kHeight * 0.75f));
}

TEST_F(DesktopHostTest, WhileAnAdIsUpTapsAndKeysGoToItAndAHeldPressEndsForTheGame) {
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    int closes = 0;
    // The ad appears while the button is still down, and the game has seen a press without its
    // release.
    overlay.Present({}, {.click = {}, .close = [&](bool) { ++closes; }});
    Send(Mouse(SDL_MOUSEBUTTONUP, 10, 20));
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 30, 30));
    const auto events = input.pointerEvents();
    // The game must get an end for that press, or it would go on dragging behind the ad. The new
    // press at 30, 30 belongs to the ad and does not show up here.
    ASSERT_EQ(events.size(), 2u) << "the press before the ad, and its end";
    EXPECT_EQ(events[1].phase, PointerPhase::Up);
    input.BeginFrame();
    EXPECT_FALSE(input.pointerHeld()) << "released for the game, in the next frame too";
    // The first Escape closes the ad and is kept from the game. With the ad gone, the second one
    // reaches the game.
    Send(Key(SDLK_ESCAPE));
    EXPECT_FALSE(input.keyDownThisFrame(KeyCode::Escape));
    EXPECT_EQ(closes, 1);
    Send(Key(SDLK_ESCAPE));
    EXPECT_TRUE(input.keyDownThisFrame(KeyCode::Escape));
}

TEST_F(DesktopHostTest, KeysArriveOnceAndF11AsksForFullScreen) {
    Send(Key(SDLK_c));
    Send(Key(SDLK_F11));
    EXPECT_TRUE(input.keyDownThisFrame(KeyCode::C));
    EXPECT_TRUE(engine.display.fullScreen);
    input.BeginFrame();
    Send(Key(SDLK_c, true));  // held: the system repeats it
    // F11 toggles, so a repeat taken as a press would switch full screen off again while the key
    // is held.
    Send(Key(SDLK_F11, true));
    EXPECT_FALSE(input.keyDownThisFrame(KeyCode::C));
    EXPECT_TRUE(engine.display.fullScreen);
    Send(Key(SDLK_F11));
    EXPECT_FALSE(engine.display.fullScreen);
}

TEST_F(DesktopHostTest, WindowEventsBecomeAppNotificationsAndMinimisedMeansPaused) {
    ASSERT_TRUE(host->Frame());
    // The count after one normal frame is the baseline for the checks below.
    const auto frames = engine.world.time().frameCount;
    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Send(Window(SDL_WINDOWEVENT_MINIMIZED));
    // Minimised is sent twice, yet the list at the end holds a single "pause".
    Send(Window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(host->paused());
    // True means keep running, not that a step was made: a paused host goes on handling events.
    EXPECT_TRUE(host->Frame());
    EXPECT_EQ(engine.world.time().frameCount, frames) << "no steps while minimised";
    Send(Window(SDL_WINDOWEVENT_RESTORED));
    Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(host->Frame());
    EXPECT_EQ(engine.world.time().frameCount, frames + 1);
    // The first frame after the pause must not carry the whole time away into the game; its step
    // stays within the limit.
    EXPECT_LE(engine.world.time().unscaledDeltaTime, kMaxFrameSeconds) << "the time away is no frame";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // This one goes through SDL's own queue, so it also shows that Frame collects waiting events.
    // Its false result tells the caller to stop.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host->Frame());
    // The caller ends with Quit, and the list shows that the listener hears "quit" once in all.
    host->Quit();
    EXPECT_EQ(notifications->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
}

TEST_F(DesktopHostTest, AFrameStepsByTheRealTimeAndDraws) {
    // Two frames, so the second has a real earlier one to measure its time from. No delay is
    // added, so the test asks only for a time above zero and within the limit.
    ASSERT_TRUE(host->Frame());
    ASSERT_TRUE(host->Frame());
    const TimeState& t = engine.world.time();
    EXPECT_EQ(t.frameCount, 2);
    EXPECT_GT(t.unscaledDeltaTime, 0.0);
    EXPECT_LE(t.unscaledDeltaTime, kMaxFrameSeconds);
    EXPECT_TRUE(renderer->placeholderView()) << "captured from inside the step";
    EXPECT_EQ(renderer->stats().drawCalls, 1);
}

}  // namespace
