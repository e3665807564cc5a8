/*
 * Runs the game frame by frame without a window. Construction reads the input script first, so a
 * bad one fails before a session is set up, then builds the session and last the host, which works
 * on the session's world, input and mixer; destruction goes the other way round. RunFor steps the
 * host to a time limit and then quits it, while PopupOpen reads the UI singleton.
 */
#include "app/game_app.h"

#include <cstdlib>

#include "platform/host/input_script.h"
#include "ui/game_ui_manager.h"

using namespace platform;

namespace {

std::int64_t WallClockNow() { return SystemClock().Now().localTicks; }

}  // namespace

// A variable that is set but empty counts as unset. With neither available the folder is relative
// to the working directory.
std::string GameApp::PlayerDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/throng";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/throng";
    return ".throng";
}

GameApp::GameApp(const RunOptions& options) : clock_(options.nowLocalTicks.value_or(WallClockNow())) {
    std::optional<std::vector<InputEvent>> script;
    if (!options.inputFile.empty()) {
        std::string error;
        script = ReadInputScript(options.inputFile, error);
        if (!script) throw StartupError(error);
    }
    session_ = std::make_unique<GameSession>(options, clock_);
    host_ = std::make_unique<HeadlessHost>(session_->world(), session_->input(), session_->mixer(), clock_, options.dt);
    if (script) host_->SetScript(std::move(*script));
}

GameApp::~GameApp() {
    host_.reset();
    session_.reset();
}

bool GameApp::Frame() { return host_->Frame(); }

// The 1e-9 absorbs rounding: ten steps of 0.1 can add up to 0.9999999999999999, which should end a
// one-second run instead of costing an eleventh frame.
void GameApp::RunFor(double seconds) {
    while (!host_->quit() && world().time().unscaledTime + 1e-9 < seconds) host_->Frame();
    host_->Quit();
}

bool GameApp::PopupOpen(const std::string& until) {
    const GameUIManager* ui = GameUIManager::Instance;
    if (!ui) return false;
    const auto open = [](const ObjectHandle& h) { return h && h->activeInHierarchy(); };
    if (until == "win") return open(ui->popupWin);
    if (until == "lose") return open(ui->popupLose);
    // Any word other than "win" or "lose" ends up here and accepts either popup.
    return open(ui->popupWin) || open(ui->popupLose);
}
