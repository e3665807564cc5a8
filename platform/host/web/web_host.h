// The web host: the desktop host's SDL input, renderer and sound in a browser page, with the
// frame loop handed to the browser (it calls Frame at each display refresh; nothing waits).
//
//   canvas: the page lays it out in CSS pixels (portrait); the drawing buffer is that times
//           the device pixel ratio, followed on resize and rotation
//   sound:  the device opens on the first tap or key (browsers keep sound off until then)
//   hidden: SetHidden(true) when the page goes out of sight: focus lost, then paused (the
//           saved state is written as on a phone); shown again: resumed, then focus back
//   save:   the page's persistent folder is copied out (SetSaveFlush) after each committed
//           store write and whenever the page is hidden
#pragma once

#include <functional>
#include <memory>

#include "platform/host/desktop/desktop_host.h"

namespace platform {

class WebHost final : public DesktopHost {
public:
    WebHost(World& world, InputState& input, DisplayState& display, AudioMixer& mixer, GlWindow& window,
            GlRenderer& renderer, ScreenOverlay* overlay);
    ~WebHost() override;

    bool Frame() override;
    // The page's visibility, from its own event (the frame loop stops while it is hidden).
    void SetHidden(bool hidden);
    // Copies the save out to the browser's storage; called as the class comment says.
    void SetSaveFlush(std::function<void()> flush) { flush_ = std::move(flush); }
    void FlushSave() const {
        if (flush_) flush_();
    }
    // The drawing buffer's pixels per CSS pixel, for turning screen positions into the page's.
    [[nodiscard]] double pixelRatio() const { return ratio_; }

private:
    void Layout();

    World& world_;
    AudioMixer& mixer_;
    GlWindow& window_;
    std::unique_ptr<AudioOut> audio_;
    std::function<void()> flush_;
    double cssWidth_ = 0.0;
    double cssHeight_ = 0.0;
    double ratio_ = 1.0;
    bool hidden_ = false;
    bool audioAsked_ = false;
};

}  // namespace platform
