/*
 * Delivers the quit notification and advances world, clock and mixer together, both under the game
 * lock.
 */
#include "platform/host/host.h"

namespace platform {

void Host::Quit() {
    if (quit_) return;
    // Set before notifying, so a Quit called from inside the notification returns at once instead
    // of locking again.
    quit_ = true;
    const auto lock = GameLock();
    world_.SendApplicationQuit();
}

void Host::Step(double seconds, SimulatedClock* clock, AudioMixer* mixer) {
    const auto lock = GameLock();
    world_.Step(seconds);
    if (clock) clock->Advance(seconds);
    if (mixer) mixer->Advance(seconds);
}

}  // namespace platform
