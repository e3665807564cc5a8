// GameApp: one run of the game on the headless host. It owns the engine state a run needs
// (world, display, input, audio, store, clock, scenes), boots the loading scene and steps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_mixer.h"
#include "platform/display/display.h"
#include "platform/host/headless_host.h"
#include "platform/input/input.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"

// What the command line can ask of a run.
struct RunOptions {
    std::optional<int> level;  // sets the saved currentLevel before the game scene loads
    std::uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    int width = 1080;
    int height = 1920;
    std::optional<std::int64_t> nowLocalTicks;  // default: the wall clock at start
    std::string dataDir;                        // empty: a new temporary folder
    std::string inputFile;
    std::string layoutFile;
    std::string dumpFile;
    std::string servicesFile;  // empty: services.json in the data directory, if there is one
    double seconds = 10.0;
    bool secondsGiven = false;
    // Stop once this popup is open: "popup" (win or lose), "win" or "lose"; empty: run the time.
    std::string until;
    bool bot = false;  // the bot plays (app/bot.h)
};

// A start-up failure the command line reports in one line (bad option value, broken file).
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    void Quit() { host_.Quit(); }

    [[nodiscard]] platform::World& world() { return world_; }
    [[nodiscard]] platform::HeadlessHost& host() { return host_; }
    [[nodiscard]] platform::InputState& input() { return input_; }
    [[nodiscard]] platform::KeyValueStore& store() { return *store_; }
    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }
    [[nodiscard]] nlohmann::ordered_json Dump() const;
    // Whether the popup `until` names ("popup", "win", "lose") is open in the game scene.
    [[nodiscard]] static bool PopupOpen(const std::string& until);
    [[nodiscard]] platform::LocalServices& services() { return *services_; }

    // The folder the player's own save lives in.
    [[nodiscard]] static std::string PlayerDataDir();

private:
    platform::World world_;
    platform::DisplayState display_;
    platform::InputState input_;
    platform::AudioMixer mixer_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::unique_ptr<platform::KeyValueStore> store_;
    platform::SimulatedClock clock_;
    std::unique_ptr<platform::SceneDirector> director_;
    platform::HeadlessHost host_;
    std::optional<int> level_;
    int sceneListener_ = -1;
    std::optional<platform::LocalServices> services_;
};
