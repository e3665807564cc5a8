// The game as a web page: the session and the web host live for the page, and the browser
// calls one frame at each display refresh. The page (index.html) mounts the save folder from
// IndexedDB and reads it back before main runs; see docs/web.md.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "core/database.h"
#include "crowd/player_controller.h"
#include "platform/audio/clip_library.h"
#include "platform/host/desktop/renderer.h"
#include "platform/host/desktop/screen_overlay.h"
#include "platform/host/desktop/sdl_window.h"
#include "platform/host/web/web_host.h"
#include "platform/scene/load_context.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/sys/console.h"
#include "platform/ui/ui_queries.h"
#include "ui/game_ui_manager.h"

using namespace platform;

namespace {

// Where the page's files are (preloaded) and where the save lives (IndexedDB).
constexpr const char* kAssets = "/assets";
constexpr const char* kSounds = "/generated";
constexpr const char* kFonts = "/fonts";
constexpr const char* kSave = "/save";
constexpr const char* kLayout = "/layout.json";  // pre.js writes it for ?layout=FILE

struct Page {
    SystemClock clock;
    ScreenOverlay overlay;  // outlives the session: the ad service calls it
    std::optional<SdlVideo> video;
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<WebHost> host;
    std::size_t toastsShown = 0;
    int sceneListener = -1;
    bool gameScene = false;
    bool readyTold = false;
};

Page* page = nullptr;

}  // namespace

// The page's side (index.html and pre.js define these on Module).
EM_JS(void, TellPageFailed, (const char* text), {
    if (Module.throngFailed) Module.throngFailed(UTF8ToString(text));
});
EM_JS(void, TellPageReady, (), {
    if (Module.throngReady) Module.throngReady();
});
EM_JS(void, CopySaveOut, (), {
    if (Module.throngSave) Module.throngSave();
});

namespace {

void Fail(const std::string& message) {
    Console::Log("web: " + message);
    TellPageFailed(message.c_str());
}

void Frame() {
    try {
        LocalServices& services = page->session->services();
        if (!page->host->Frame()) {
            emscripten_cancel_main_loop();
            return;
        }
        const auto banner = services.ads.Banner(services.ads.Settings().account.bannerUnit);
        page->overlay.SetBanner(banner && banner->visible && banner->loaded ? std::optional(banner->position)
                                                                            : std::nullopt);
        if (const auto toasts = services.device.Toasts(); toasts.size() > page->toastsShown) {
            page->toastsShown = toasts.size();
            page->overlay.Toast(toasts.back());
        }
        // The page's loading bar goes once the game scene is on screen.
        if (page->gameScene && !page->readyTold) {
            page->readyTold = true;
            TellPageReady();
        }
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        Fail(std::string("the game stopped: ") + e.what());
    }
}

// A point of the screen in the page's CSS pixels, top-left origin.
nlohmann::json PagePoint(Vec2 screen) {
    const double ratio = page->host->pixelRatio();
    const double height = page->session->display().height;
    return {{"x", screen.x / ratio}, {"y", (height - screen.y) / ratio}};
}

// A button's centre; null when it is not showing.
nlohmann::json ButtonAt(const char* name) {
    GameObject* button = FindButtonByName(page->session->world(), name);
    const auto centre = button ? ScreenCenterOf(*button) : std::nullopt;
    return centre ? PagePoint(*centre) : nlohmann::json(nullptr);
}

}  // namespace

extern "C" {

// Read-only state for tests and curious players: window.throngState() in the page.
EMSCRIPTEN_KEEPALIVE const char* throng_state() {
    static std::string text;
    nlohmann::json state = {{"running", page != nullptr}};
    if (page && page->session) {
        const PlayerController* crowd = PlayerController::Instance;
        const GameUIManager* ui = GameUIManager::Instance;
        const auto open = [](const ObjectHandle& h) { return h && h->activeInHierarchy(); };
        state["gameScene"] = page->gameScene;
        state["paused"] = page->host->paused();
        state["started"] = crowd && crowd->isStart;
        state["totalCountLeft"] = crowd ? crowd->totalCountLeft : 0;
        state["totalCountRight"] = crowd ? crowd->totalCountRight : 0;
        if (Database::instance) {
            state["level"] = Database::instance->database.currentLevel;
            state["coins"] = Database::instance->database.currentCoin;
        }
        state["popup"] = ui && open(ui->popupWin) ? "win" : ui && open(ui->popupLose) ? "lose" : "";
        // A full-screen ad is up: it takes taps until closed (its close button shows after a while).
        if (page->overlay.blocking()) {
            const DisplayState& d = page->session->display();
            state["ad"] = PagePoint(
                ScreenOverlay::CloseButton({static_cast<float>(d.width), static_cast<float>(d.height)}).center());
        } else {
            state["ad"] = nullptr;
        }
        state["canvas"] = {page->session->display().width, page->session->display().height};
        state["frameCount"] = page->session->world().time().frameCount;
        state["members"] = crowd ? static_cast<int>(crowd->listChars.size()) : 0;
        if (const FrameStats* stats = page->host->stats()) {
            const FrameStats::Summary s = stats->Summarise();
            state["frames"] = {{"count", s.frames},
                               {"seconds", s.seconds},
                               {"perSecond", s.framesPerSecond},
                               {"meanWorkMs", s.meanWorkMs},
                               {"p95WorkMs", s.p95WorkMs}};
        }
        state["buttons"] = {{"ButtonStart", ButtonAt("ButtonStart")},
                            {"Button Next", ButtonAt("Button Next")},
                            {"Button Again", ButtonAt("Button Again")}};
    }
    text = state.dump();
    return text.c_str();
}

// Frame statistics from the next frame on (measurements: docs/performance.md).
EMSCRIPTEN_KEEPALIVE void throng_start_stats() {
    if (page && page->host) page->host->StartStats();
}

// The page's visibilitychange and pagehide handlers call this at once (no frame runs while
// the page is hidden).
EMSCRIPTEN_KEEPALIVE void throng_set_hidden(int hidden) {
    if (page && page->host) page->host->SetHidden(hidden != 0);
}

}  // extern "C"

int main() {
    page = new Page();  // lives as long as the page
    Resources::SetRoot(kAssets);
    ClipLibrary::SetRoot(kSounds);
    // The game's lines go to the browser's console, as to a phone's log.
    Console::SetEcho(true);
    std::string error;
    page->video = SdlVideo::Open(VideoUse::Browser, error);
    if (!page->video) {
        Fail("cannot use the page's canvas (" + error + ")");
        return 0;
    }
    try {
        page->window = std::make_unique<GlWindow>(WindowOptions{.title = "Throng", .width = 390, .height = 844});
        page->renderer = std::make_unique<GlRenderer>(kFonts);
        RunOptions run;
        run.dataDir = kSave;
        if (std::FILE* layout = std::fopen(kLayout, "rb")) {
            std::fclose(layout);
            run.layoutFile = kLayout;
        }
        std::tie(run.width, run.height) = page->window->drawableSize();
        page->session = std::make_unique<GameSession>(run, page->clock);
        page->host = std::make_unique<WebHost>(page->session->world(), page->session->input(), page->session->display(),
                                               page->session->mixer(), *page->window, *page->renderer, &page->overlay);
        page->session->services().ads.SetPresenter(
            [](const AdInfo& ad, AdControls controls) { page->overlay.Present(ad, std::move(controls)); });
        page->toastsShown = page->session->services().device.Toasts().size();
        page->sceneListener = SceneManager::AddSceneLoadedListener([](int buildIndex) {
            if (buildIndex == 1) page->gameScene = true;
        });
        // Every committed write goes out to IndexedDB (the page batches writes close together).
        page->session->store().SetCommitListener(CopySaveOut);
        page->host->SetSaveFlush(CopySaveOut);
    } catch (const RenderError& e) {
        Fail(e.what());
        return 0;
    } catch (const StartupError& e) {
        Fail(e.what());
        return 0;
    } catch (const LoadError& e) {
        Fail(e.what());
        return 0;
    }
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
