/*
 * Starts SDL's video subsystem with a suitable driver and opens a window with a current OpenGL ES
 * context. SdlVideo::Open must succeed before a GlWindow is made, and the SdlVideo must outlive
 * it. Open reports failure through its error string, while the window's constructor throws.
 */
#include "platform/host/desktop/sdl_window.h"

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// A variable set to an empty string counts as not set.
bool Announced(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

}  // namespace

std::optional<SdlVideo> SdlVideo::Open(VideoUse use, std::string& error) {
    // Our own handlers turn SIGINT and SIGTERM into the quit notification.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (use != VideoUse::Browser && !Announced("SDL_VIDEODRIVER")) {
        if (use == VideoUse::Offscreen) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        } else {
            // Left to itself SDL falls back to its offscreen driver, which is no window at all.
            std::string drivers;
            // SDL tries a comma-separated list in order, so with both displays announced,
            // "x11,wayland" prefers x11.
            if (Announced("DISPLAY")) drivers = "x11";
            if (Announced("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
            if (drivers.empty()) {
                error = "no DISPLAY or WAYLAND_DISPLAY is set";
                return std::nullopt;
            }
            SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return std::nullopt;
    }
    // Ownership is taken only after the subsystem has started, so the failed paths above never
    // shut down what they did not start.
    SdlVideo video;
    video.owns_ = true;
    return video;
}

// The source gives up ownership, so the subsystem is quit once however often the handle moves.
SdlVideo::SdlVideo(SdlVideo&& other) noexcept : owns_(std::exchange(other.owns_, false)) {}

SdlVideo& SdlVideo::operator=(SdlVideo&& other) noexcept {
    if (this != &other) {
        // Releases its own hold before taking the other's, or that hold would never be given back.
        if (owns_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        owns_ = std::exchange(other.owns_, false);
    }
    return *this;
}

SdlVideo::~SdlVideo() {
    if (owns_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlVideo::DriverName() {
    const char* name = SDL_GetCurrentVideoDriver();
    // SDL returns null while no video driver is running, and a std::string cannot be built from
    // null.
    return name ? name : "";
}

GlWindow::GlWindow(const WindowOptions& options) {
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, flags));
    if (!window_) throw RenderError(std::string("cannot open a window: ") + SDL_GetError());
    context_.reset(SDL_GL_CreateContext(window_.get()));
    // Throwing here still destroys the window, because window_ is already a complete member. In
    // normal destruction the context goes first, as it is declared after the window.
    if (!context_) throw RenderError(std::string("cannot make an OpenGL ES 3.0 context: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(window_.get(), context_.get()) != 0)
        throw RenderError(std::string("cannot use the OpenGL ES context: ") + SDL_GetError());
}

std::pair<int, int> GlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_.get(), &w, &h);
    return {w, h};
}

int GlWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    // A failed query and a rate of 0, SDL's value for unspecified, both end in the fallback.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

// Desktop full screen keeps the display's current mode and stretches the window over it.
void GlWindow::SetFullScreen(bool on) {
    if (on == fullScreen()) return;
    SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlWindow::fullScreen() const {
    return (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool GlWindow::SetSwapInterval(int interval) {
    if (interval == swapInterval_) return true;
    swapInterval_ = interval;
    return SDL_GL_SetSwapInterval(interval) == 0;
}

}  // namespace platform
