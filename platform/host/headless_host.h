// The headless host: runs the World with a fixed frame time and never reads the wall clock.
// Real time is simulated unscaled time; the local clock starts where the host was told and
// advances with it; input comes from a script. So a seed and an input file reproduce a run.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/sys/clock.h"

namespace platform {

class HeadlessHost final : public Host {
public:
    HeadlessHost(World& world, InputState& input, AudioMixer& mixer, SimulatedClock& clock, double frameSeconds);

    void SetScript(std::vector<InputEvent> events) {
        script_ = std::move(events);
        next_ = 0;
    }

    // Runs each frame after the scripted input is fed and before the world steps: a player
    // stand-in (the bot) adds its own pointer events to the frame's input there.
    void SetBeforeStep(std::function<void(InputState&)> hook) { beforeStep_ = std::move(hook); }

    // One frame: the input due by its end is fed first, then Host::Step with the fixed frame
    // time. Returns false once the app has quit.
    bool Frame() override;
    [[nodiscard]] double frameSeconds() const { return dt_; }

private:
    void Feed();
    InputState& input_;
    AudioMixer& mixer_;
    SimulatedClock& clock_;
    double dt_;
    std::vector<InputEvent> script_;
    std::size_t next_ = 0;
    std::function<void(InputState&)> beforeStep_;
    bool releaseNextFrame_ = false;
    Vec2 releaseAt_{0.0f};
};

}  // namespace platform
