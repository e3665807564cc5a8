// Display settings as the game sees them: screen size, refresh rate, frame pacing.
// The host owns a DisplayState and binds it; game code reads it through the static facades.
#pragma once

namespace platform {

struct DisplayState {
    int width = 1080;
    int height = 1920;
    int refreshRate = 60;
    int vSyncCount = 1;        // 0: do not wait for vertical sync
    int targetFrameRate = -1;  // -1: the platform's default
    bool fullScreen = false;
};

class Display {
public:
    static void Bind(DisplayState* state);
    [[nodiscard]] static DisplayState& State();
};

class Screen {
public:
    [[nodiscard]] static int width() { return Display::State().width; }
    [[nodiscard]] static int height() { return Display::State().height; }
    [[nodiscard]] static int currentRefreshRate() { return Display::State().refreshRate; }
    [[nodiscard]] static bool fullScreen() { return Display::State().fullScreen; }
    static void SetFullScreen(bool on) { Display::State().fullScreen = on; }
};

class Application {
public:
    [[nodiscard]] static int targetFrameRate() { return Display::State().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { Display::State().targetFrameRate = fps; }
};

class QualitySettings {
public:
    [[nodiscard]] static int vSyncCount() { return Display::State().vSyncCount; }
    static void SetVSyncCount(int count) { Display::State().vSyncCount = count < 0 ? 0 : count; }
};

}  // namespace platform
