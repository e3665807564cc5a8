// GameApp: one run of the game on the headless host: a GameSession, a simulated clock that
// starts where the options say, and input from a script.
#pragma once

#include <memory>

#include "app/game_session.h"
#include "platform/host/headless_host.h"

class GameApp {
public:
    explicit GameApp(const RunOptions& options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // One frame; false once the app has quit.
    bool Frame();
    // Runs until `seconds` of real time have passed (or the app quit), then quits.
    void RunFor(double seconds);
    void Quit() { host_->Quit(); }

    [[nodiscard]] platform::World& world() { return session_->world(); }
    [[nodiscard]] platform::HeadlessHost& host() { return *host_; }
    [[nodiscard]] platform::InputState& input() { return session_->input(); }
    [[nodiscard]] platform::KeyValueStore& store() { return session_->store(); }
    [[nodiscard]] GameSession& session() { return *session_; }
    [[nodiscard]] const std::string& dataDir() const { return session_->dataDir(); }
    [[nodiscard]] nlohmann::ordered_json Dump() const { return session_->Dump(); }
    [[nodiscard]] platform::LocalServices& services() { return session_->services(); }

    // Whether the popup `until` names ("popup", "win", "lose") is open in the game scene.
    [[nodiscard]] static bool PopupOpen(const std::string& until);

    // The folder the player's own save lives in.
    [[nodiscard]] static std::string PlayerDataDir();

private:
    platform::SimulatedClock clock_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<platform::HeadlessHost> host_;
};
