// SDL's video subsystem and a window with an OpenGL ES 3.0 context, as owning handles.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/host/desktop/gl_handles.h"

namespace platform {

enum class VideoUse {
    Window,     // a real display: x11 or wayland when one is announced, else nothing
    Offscreen,  // pictures only (screenshots, tests): SDL's offscreen driver unless told otherwise
    Browser,    // the web page's canvas: the one driver SDL has there
};

// SDL_VIDEODRIVER, when set, always decides.
class SdlVideo {
public:
    // nullopt with `error` saying why when there is no display to use.
    [[nodiscard]] static std::optional<SdlVideo> Open(VideoUse use, std::string& error);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    SdlVideo(SdlVideo&& other) noexcept;
    SdlVideo& operator=(SdlVideo&& other) noexcept;

    [[nodiscard]] static std::string DriverName();

private:
    SdlVideo() = default;
    bool owns_ = false;
};

struct WindowOptions {
    std::string title = "Throng";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool hidden = false;
};

// GL objects must go before the window that owns their context.
class GlWindow {
public:
    // Needs an open SdlVideo. Throws RenderError naming what SDL refused.
    explicit GlWindow(const WindowOptions& options);
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    [[nodiscard]] SDL_Window* handle() const { return window_.get(); }
    [[nodiscard]] std::uint32_t id() const { return SDL_GetWindowID(window_.get()); }
    // Pixels of the framebuffer, which on high-density screens exceed the window's size.
    [[nodiscard]] std::pair<int, int> drawableSize() const;
    // The display's refresh rate, or 60 when it does not say.
    [[nodiscard]] int refreshRate() const;
    void Swap() { SDL_GL_SwapWindow(window_.get()); }
    void SetFullScreen(bool on);
    [[nodiscard]] bool fullScreen() const;
    // 0 off, 1 every refresh; false when the driver refuses.
    bool SetSwapInterval(int interval);

private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct ContextDeleter {
        void operator()(void* c) const { SDL_GL_DeleteContext(c); }
    };
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<void, ContextDeleter> context_;
    int swapInterval_ = -1;
};

}  // namespace platform
