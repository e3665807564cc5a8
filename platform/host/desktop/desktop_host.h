// The desktop host: one window, real time. Each frame it turns SDL's events into input and
// app notifications, steps the World by the real frame time (clamped), draws, swaps, and
// sleeps to the rate the display settings ask for.
//
//   mouse, first finger → primary pointer (origin bottom-left, in drawable pixels)
//   keys → KeyCode; F11 toggles full screen
//   close → quit notification; minimise / restore → pause / resume; focus → focus
//   while a full-screen ad is up (the overlay), taps and keys go to it instead
//
// While minimised the World is not stepped. In the browser (Pacing::Browser) the page calls
// Frame at the display's rate and nothing here waits or sleeps.
#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/display/display.h"
#include "platform/host/desktop/audio_out.h"
#include "platform/host/desktop/frame_pacing.h"
#include "platform/host/desktop/renderer.h"
#include "platform/host/desktop/screen_overlay.h"
#include "platform/host/desktop/sdl_window.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace platform {

// Who paces the frames: the host sleeps to the display's rate, or the browser calls Frame.
enum class Pacing { Sleep, Browser };

class DesktopHost : public Host {
public:
    // `audio` may be null (no device): players then advance on the main thread, as headless.
    // `overlay` may be null: nothing is drawn over the game and every tap reaches it.
    DesktopHost(World& world, InputState& input, DisplayState& display, AudioMixer& mixer, GlWindow& window,
                GlRenderer& renderer, AudioOut* audio, ScreenOverlay* overlay = nullptr, Pacing pacing = Pacing::Sleep);
    ~DesktopHost() override;

    // One frame; false once the app has quit.
    bool Frame() override;
    [[nodiscard]] bool paused() const { return paused_; }
    // Pause or resume as minimising the window does (the web page calls it when it is hidden
    // or shown); a repeat is ignored.
    void SetPaused(bool paused);
    // The sound device, once there is one (the web page opens it on the first tap).
    void SetAudio(AudioOut* audio) { audio_ = audio; }

    // Records what each drawn frame costs from the next frame on (the one allocation is here);
    // calling it again starts afresh.
    void StartStats() { stats_.emplace(); }
    // Null until StartStats.
    [[nodiscard]] const FrameStats* stats() const { return stats_ ? &*stats_ : nullptr; }

    // Feeds one SDL event as the frame would (tests push synthetic ones through here).
    void Handle(const SDL_Event& event);
    // Whether the player has pressed a button or touched the screen yet (a browser lets sound
    // start only after that).
    [[nodiscard]] bool touched() const { return touched_; }

protected:
    // Game code runs in the notifications, and it may change what the audio callback reads.
    [[nodiscard]] std::unique_lock<std::mutex> GameLock() override;

private:
    void HandleWindow(const SDL_WindowEvent& event);
    void SyncDisplay();
    [[nodiscard]] Vec2 PointerFromWindow(int x, int y) const;
    // To the overlay when it takes it, else to the game.
    void Pointer(PointerPhase phase, Vec2 position);
    [[nodiscard]] double Now() const;

    InputState& input_;
    DisplayState& display_;
    AudioMixer& mixer_;
    GlWindow& window_;
    GlRenderer& renderer_;
    AudioOut* audio_;
    ScreenOverlay* overlay_;
    std::vector<OverlayItem> overlayItems_;
    FramePacer pacer_;
    std::optional<FrameStats> stats_;
    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    double lastFrame_ = -1.0;
    std::optional<SDL_FingerID> finger_;
    bool gameHeld_ = false;  // the game saw the pointer go down and not yet up
    bool paused_ = false;
    bool touched_ = false;
    Pacing pacing_;
};

}  // namespace platform
