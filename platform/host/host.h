// What every host of the game is: the headless simulator, the desktop window and the web page
// run the same World through this frame order and keep the same contract.
//
// A host must:
//   - bind nothing itself: the session (app/game_session.h) binds the world, display, input,
//     mixer, store and clock before the host exists and unbinds them after it is gone;
//   - in each frame, first turn its own events (a script, SDL, the browser) into input and
//     app notifications, then call Step once with the frame's real time;
//   - deliver pause, resume and focus through World::SendApplicationPause / Focus, in the
//     order a phone would (losing focus before pausing, resuming before regaining focus), and
//     not step the world while paused;
//   - never block inside a frame (the browser owns the loop of the web host);
//   - end the run only through Quit, which delivers the quit notification exactly once.
#pragma once

#include <mutex>

#include "platform/audio/audio_mixer.h"
#include "platform/scene/world.h"
#include "platform/sys/clock.h"

namespace platform {

class Host {
public:
    explicit Host(World& world) : world_(world) {}
    virtual ~Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // One frame; false once the app has quit.
    virtual bool Frame() = 0;
    // Delivers the quit notification once and ends the run.
    void Quit();
    [[nodiscard]] bool quit() const { return quit_; }

protected:
    // The one frame order of every host, after its events are in: the world steps `seconds`
    // (fixed steps, updates, routines, tweens, the render capture, scene loads), then the
    // simulated clock moves on, if the host keeps one (`clock` null: the game reads the wall
    // clock), then the players move on when no audio device pulls them (`mixer` null: one
    // does). Runs under GameLock.
    void Step(double seconds, SimulatedClock* clock, AudioMixer* mixer);

    // Held around everything that runs game code: a host whose audio device reads the mixer
    // from another thread locks it here.
    [[nodiscard]] virtual std::unique_lock<std::mutex> GameLock() { return {}; }

    [[nodiscard]] World& world() { return world_; }

private:
    World& world_;
    bool quit_ = false;
};

}  // namespace platform
