#include "platform/host/web/web_host.h"

#include <emscripten/html5.h>

#include <cmath>
#include <string>

#include "platform/sys/console.h"

namespace platform {

WebHost::WebHost(World& world, InputState& input, DisplayState& display, AudioMixer& mixer, GlWindow& window,
                 GlRenderer& renderer, ScreenOverlay* overlay)
    : DesktopHost(world, input, display, mixer, window, renderer, nullptr, overlay, Pacing::Browser),
      world_(world),
      mixer_(mixer),
      window_(window) {
    Layout();
}

WebHost::~WebHost() {
    // The device's callback reads the mixer: it stops before anything else goes.
    SetAudio(nullptr);
    audio_.reset();
}

void WebHost::Layout() {
    double w = 0.0, h = 0.0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1.0 || h < 1.0) return;
    if (w != cssWidth_ || h != cssHeight_) {
        cssWidth_ = w;
        cssHeight_ = h;
        // SDL keeps the window in CSS pixels and sizes the drawing buffer to the device's.
        SDL_SetWindowSize(window_.handle(), static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
    }
    const int pixelsWide = window_.drawableSize().first;
    ratio_ = pixelsWide > 0 ? static_cast<double>(pixelsWide) / w : 1.0;
}

bool WebHost::Frame() {
    Layout();
    const bool running = DesktopHost::Frame();
    // Asked once: a page refused sound stays silent rather than asking at every tap.
    if (!audioAsked_ && touched()) {
        audioAsked_ = true;
        std::string error;
        audio_ = AudioOut::Open(mixer_, error);
        if (audio_) SetAudio(audio_.get());
        else Console::Log("web: no sound (" + error + ")");
    }
    return running;
}

void WebHost::SetHidden(bool hidden) {
    if (hidden == hidden_ || quit()) return;
    hidden_ = hidden;
    if (hidden) {
        {
            const auto lock = GameLock();
            world_.SendApplicationFocus(false);
        }
        SetPaused(true);
        FlushSave();
    } else {
        SetPaused(false);
        const auto lock = GameLock();
        world_.SendApplicationFocus(true);
    }
}

}  // namespace platform
