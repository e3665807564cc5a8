/*
 * Runs the game in one SDL window on real time. Frame polls events, steps the world, draws, swaps
 * and sleeps, while Handle sorts events into window, pointer and key work. Pointer events and
 * mapped keys are offered to the overlay before they reach the game's input. The render hook set
 * by the constructor captures the world for the renderer, and Draw later puts that capture on
 * screen. The audio callback shares game state, so notifications to the game and calls into the
 * overlay's input are made under GameLock.
 */
#include "platform/host/desktop/desktop_host.h"

#include <thread>

#include "platform/host/desktop/key_map.h"

namespace platform {

DesktopHost::DesktopHost(World& world, InputState& input, DisplayState& display, AudioMixer& mixer, GlWindow& window,
                         GlRenderer& renderer, AudioOut* audio, ScreenOverlay* overlay, Pacing pacing)
    : Host(world),
      input_(input),
      display_(display),
      mixer_(mixer),
      window_(window),
      renderer_(renderer),
      audio_(audio),
      overlay_(overlay),
      pacing_(pacing) {
    // Read the window's real mode first: SyncDisplay pushes this setting to the window, so a stale
    // value would switch it.
    display_.fullScreen = window_.fullScreen();
    SyncDisplay();
    // The hook captures this, so the destructor has to clear it before the host goes.
    Host::world().SetRenderHook([this] {
        if (overlay_)
            overlay_->Paint({static_cast<float>(display_.width), static_cast<float>(display_.height)}, overlayItems_);
        renderer_.Capture(Host::world(), overlayItems_);
    });
}

void DesktopHost::Pointer(PointerPhase phase, Vec2 position) {
    if (phase == PointerPhase::Down) touched_ = true;
    if (overlay_) {
        // Closing an ad sets the service's notifications going.
        const auto lock = GameLock();
        const Vec2 screen{static_cast<float>(display_.width), static_cast<float>(display_.height)};
        // A press the game saw before the ad came up ends for the game now.
        if (overlay_->blocking() && gameHeld_) {
            gameHeld_ = false;
            // Released where the game last had the pointer, since the new position belongs to the
            // ad.
            input_.PointerUp(input_.pointerPosition());
        }
        if (overlay_->HandlePointer(phase, position, screen)) return;
    }
    switch (phase) {
        case PointerPhase::Down: input_.PointerDown(position); break;
        case PointerPhase::Move: input_.PointerMove(position); break;
        case PointerPhase::Up: input_.PointerUp(position); break;
    }
    // Reached only when the game got the event. A move leaves the flag alone, as it neither starts
    // nor ends a press.
    if (phase != PointerPhase::Move) gameHeld_ = phase == PointerPhase::Down;
}

DesktopHost::~DesktopHost() { world().SetRenderHook(nullptr); }

// Seconds since the host was made, on a steady clock, so setting the system time cannot bend frame
// times.
double DesktopHost::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

// Scales window coordinates to drawable pixels and flips the rows. With a 540 by 960 window on a
// 1080 by 1920 drawable, (100, 200) becomes (200, 1520).
Vec2 DesktopHost::PointerFromWindow(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.handle(), &ww, &wh);
    const auto [dw, dh] = window_.drawableSize();
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    // Windows count rows from the top; the game counts from the bottom.
    return {static_cast<float>(x) * sx, static_cast<float>(dh) - static_cast<float>(y) * sy};
}

void DesktopHost::SyncDisplay() {
    const auto [w, h] = window_.drawableSize();
    // An empty drawable keeps the last size, so the game does not lay out for zero pixels.
    if (w > 0 && h > 0) {
        display_.width = w;
        display_.height = h;
    }
    display_.refreshRate = window_.refreshRate();
    // Game code may have asked for full screen (Screen::SetFullScreen); F11 asks the same way.
    window_.SetFullScreen(display_.fullScreen);
    // The browser shows a frame at each refresh of its own; asking it for no wait would turn
    // its frame loop into a busy one.
    if (pacing_ == Pacing::Sleep) window_.SetSwapInterval(display_.vSyncCount > 0 ? 1 : 0);
}

std::unique_lock<std::mutex> DesktopHost::GameLock() {
    // Without a device no callback competes, so a lock that owns no mutex will do. The mutex is
    // not recursive: a caller that already holds it would deadlock here.
    return audio_ ? audio_->Lock() : std::unique_lock<std::mutex>();
}

void DesktopHost::SetPaused(bool paused) {
    // Several window events mean resume, so only a real change may reach the game.
    if (paused == paused_) return;
    paused_ = paused;
    const auto lock = GameLock();
    world().SendApplicationPause(paused);
    // The time spent away is not a frame.
    if (!paused) lastFrame_ = -1.0;
}

void DesktopHost::HandleWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: Quit(); break;
        case SDL_WINDOWEVENT_MINIMIZED: SetPaused(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: SetPaused(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            const auto lock = GameLock();
            world().SendApplicationFocus(event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: SyncDisplay(); break;
        default: break;
    }
}

void DesktopHost::Handle(const SDL_Event& event) {
    if (quit()) return;
    switch (event.type) {
        case SDL_QUIT: Quit(); break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == window_.id()) HandleWindow(event.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND: SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events; the finger events carry them.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                Pointer(PointerPhase::Down, PointerFromWindow(event.button.x, event.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                Pointer(PointerPhase::Up, PointerFromWindow(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                Pointer(PointerPhase::Move, PointerFromWindow(event.motion.x, event.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            // The first finger down owns the pointer until it lifts; others are ignored meanwhile.
            if (event.type == SDL_FINGERDOWN && !finger_) finger_ = f.fingerId;
            if (!finger_ || *finger_ != f.fingerId) break;  // only the first finger is the pointer
            const auto [dw, dh] = window_.drawableSize();
            // Finger positions run from 0 to 1 from the top left: (0.25, 0.25) on a 1080 by 1920
            // drawable becomes (270, 1440).
            const Vec2 at{f.x * static_cast<float>(dw), (1.0f - f.y) * static_cast<float>(dh)};
            if (event.type == SDL_FINGERDOWN) Pointer(PointerPhase::Down, at);
            else if (event.type == SDL_FINGERMOTION) Pointer(PointerPhase::Move, at);
            else {
                Pointer(PointerPhase::Up, at);
                finger_.reset();
            }
            break;
        }
        case SDL_KEYDOWN:
            if (event.key.repeat) break;
            touched_ = true;
            // Only the setting flips here; the next SyncDisplay applies it to the window. F11 also
            // has a key code, so it still goes on as a key press.
            if (event.key.keysym.sym == SDLK_F11) display_.fullScreen = !display_.fullScreen;
            if (const auto key = KeyFromSdl(event.key.keysym.sym)) {
                if (overlay_) {
                    const auto lock = GameLock();
                    if (overlay_->HandleKey(*key)) break;
                }
                input_.KeyDown(*key);
            }
            break;
        default: break;
    }
}

bool DesktopHost::Frame() {
    if (quit()) return false;
    const double begin = Now();
    // Opens the input frame before this frame's events are fed into it.
    input_.BeginFrame();
    SDL_Event event;
    while (!quit() && SDL_PollEvent(&event)) Handle(event);
    if (quit()) return false;
    if (paused_) {
        // Waits up to 100 ms rather than spinning. The null argument leaves an arriving event in
        // the queue for the next poll.
        if (pacing_ == Pacing::Sleep) SDL_WaitEventTimeout(nullptr, 100);
        return true;
    }
    SyncDisplay();

    const double start = Now();
    // lastFrame_ is negative on the first frame and after a resume, when there is no gap to
    // measure, so one ideal interval is stepped. Otherwise the real gap counts, clamped: a stall
    // of 0.5 s steps 0.1 s.
    const double seconds = lastFrame_ < 0.0 ? FrameInterval(display_) : ClampFrameSeconds(start - lastFrame_);
    lastFrame_ = start;
    // With a device the callback already advances the mixer; passing it here as well would run the
    // players twice.
    Step(seconds, nullptr, audio_ ? nullptr : &mixer_);
    if (overlay_) overlay_->Advance(seconds);

    const auto [w, h] = window_.drawableSize();
    renderer_.Draw(w, h);
    window_.Swap();

    // Taken after the swap, so a wait for vertical sync inside it counts as work and only the
    // pacing sleep is left out.
    const double worked = Now();
    const double sleep = pacing_ == Pacing::Sleep ? pacer_.Wait(worked, FrameInterval(display_)) : 0.0;
    if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    if (stats_) stats_->Add(worked - begin, Now() - begin);
    return !quit();
}

}  // namespace platform
