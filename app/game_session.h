// The set-up every host shares: the engine state of one run of the game (world, display,
// input, audio mixer, store, scenes), bound to the static facades game code uses, with every
// component registered and the loading scene on its way. Hosts add the frame loop and the
// clock (platform/host/host.h holds their contract and frame order); only one session is alive
// at a time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_mixer.h"
#include "platform/display/display.h"
#include "platform/input/input.h"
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

// Writes each line of `error` after `prefix` (the level checker reports one problem a line).
void ReportStartupError(std::ostream& err, std::string_view prefix, const StartupError& error);

class GameSession {
public:
    // `clock` is the local clock game code reads; it must outlive the session.
    GameSession(const RunOptions& options, const platform::Clock& clock);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    [[nodiscard]] platform::World& world() { return world_; }
    [[nodiscard]] const platform::World& world() const { return world_; }
    [[nodiscard]] platform::DisplayState& display() { return display_; }
    [[nodiscard]] platform::InputState& input() { return input_; }
    [[nodiscard]] platform::AudioMixer& mixer() { return mixer_; }
    [[nodiscard]] platform::KeyValueStore& store() { return *store_; }
    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }
    [[nodiscard]] platform::LocalServices& services() { return *services_; }
    // The run as JSON: saved record, store, console, analytics, objects, audio, game, time.
    [[nodiscard]] nlohmann::ordered_json Dump() const;

private:
    platform::World world_;
    platform::DisplayState display_;
    platform::InputState input_;
    platform::AudioMixer mixer_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::unique_ptr<platform::KeyValueStore> store_;
    std::unique_ptr<platform::SceneDirector> director_;
    std::optional<int> level_;
    int sceneListener_ = -1;
    std::optional<platform::LocalServices> services_;
};
