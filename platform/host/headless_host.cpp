/*
 * Drives the world from a time-ordered script at a fixed frame length. Each Frame feeds the events
 * that are due, lets the hook add its own input, then steps the world, clock and mixer by the same
 * amount. The position in the script and a click's pending release carry over between frames.
 */
#include "platform/host/headless_host.h"

#include "platform/display/display.h"
#include "platform/sys/console.h"
#include "platform/ui/ui_queries.h"

namespace platform {

HeadlessHost::HeadlessHost(World& world, InputState& input, AudioMixer& mixer, SimulatedClock& clock,
                           double frameSeconds)
    : Host(world), input_(input), mixer_(mixer), clock_(clock), dt_(frameSeconds) {}

void HeadlessHost::Feed() {
    input_.BeginFrame();
    // Finishes the click pressed in the previous frame before any new event, at the remembered
    // point, even if the button has since moved or gone.
    if (releaseNextFrame_) {
        releaseNextFrame_ = false;
        input_.PointerUp(releaseAt_);
    }
    // Screen positions arrive top-left; game code reads them bottom-left.
    const float height = static_cast<float>(Screen::height());
    auto flip = [height](Vec2 p) { return Vec2(p.x, height - p.y); };
    // The small margin absorbs rounding: a frame end that comes out as 0.9999999999999999 still
    // takes an event at t = 1.0.
    const double frameEnd = world().time().unscaledTime + dt_ + 1e-9;
    while (next_ < script_.size() && script_[next_].t <= frameEnd && !quit()) {
        const InputEvent& e = script_[next_++];
        switch (e.type) {
            case InputEvent::Type::PointerDown: input_.PointerDown(flip(e.position)); break;
            case InputEvent::Type::PointerMove: input_.PointerMove(flip(e.position)); break;
            case InputEvent::Type::PointerUp: input_.PointerUp(flip(e.position)); break;
            case InputEvent::Type::Click: {
                GameObject* button = FindButtonByName(world(), e.target);
                // This centre is passed on without the flip that scripted positions get.
                auto centre = button ? ScreenCenterOf(*button) : std::nullopt;
                if (!centre) {
                    Console::Warn("input: no active button named '" + e.target + "' to click");
                    break;
                }
                // Press now, release next frame, as a finger would.
                input_.PointerDown(*centre);
                releaseNextFrame_ = true;
                releaseAt_ = *centre;
                break;
            }
            case InputEvent::Type::Key: input_.KeyDown(e.key); break;
            case InputEvent::Type::Pause: world().SendApplicationPause(true); break;
            case InputEvent::Type::Resume: world().SendApplicationPause(false); break;
            case InputEvent::Type::Focus: world().SendApplicationFocus(e.value); break;
            case InputEvent::Type::Quit: Quit(); break;
        }
    }
}

bool HeadlessHost::Frame() {
    if (quit()) return false;
    Feed();
    // A quit in the script ends the run before the hook or another step.
    if (quit()) return false;
    if (beforeStep_) beforeStep_(input_);
    Step(dt_, &clock_, &mixer_);
    return !quit();
}

}  // namespace platform
