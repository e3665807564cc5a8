/*
 * Sets up and takes down the engine state for one run. The constructor binds the static facades,
 * opens the store, installs services, registers components, checks an optional level file and then
 * starts loading scene 0, and later steps lean on earlier ones. The destructor destroys the
 * scene's objects while those facades are still bound, then unbinds them and closes the store.
 * Set-up failures it expects are turned into StartupError.
 */
#include "app/game_session.h"

#include "app/level_check.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/game_components.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/host/platform_components.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/resources.h"
#include "platform/services/services_settings.h"
#include "platform/sys/console.h"
#include "platform/sys/date_time.h"
#include "platform/sys/random.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string MakeTempDataDir() {
    // mkdtemp replaces the six X's in place and creates the folder, so the pattern must be a
    // writable string and afterwards holds the real name.
    std::string pattern = (fs::temp_directory_path() / "throng-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw StartupError("cannot create a temporary data directory");
    return pattern;
}

std::vector<std::string> ReadBuildList() {
    std::string error;
    TemplateRef list = Resources::TryLoad("Scenes/BuildList", error);
    if (!list) throw StartupError(error);
    auto scenes = list->root.find("scenes");
    if (scenes == list->root.end() || !scenes->is_array())
        throw StartupError(list->file + ": /scenes: expected a list of scene paths");
    std::vector<std::string> paths;
    for (const auto& s : *scenes) {
        // One bad entry rejects the whole list; skipping it would shift the position of the scenes
        // after it.
        if (!s.is_string()) throw StartupError(list->file + ": /scenes: expected a list of scene paths");
        paths.push_back(s.get<std::string>());
    }
    return paths;
}

}  // namespace

GameSession::GameSession(const RunOptions& options, const Clock& clock) : level_(options.level) {
    World::SetCurrent(&world_);
    Console::Clear();
    Random::Seed(options.seed);
    display_.width = options.width;
    display_.height = options.height;
    Display::Bind(&display_);
    Input::Bind(&input_);
    AudioOutput::Bind(&mixer_);
    DateTime::Bind(&clock);

    if (options.dataDir.empty()) {
        dataDir_ = MakeTempDataDir();
        // Only a folder made here is deleted by the destructor; one the caller named is left
        // alone.
        ownsDataDir_ = true;
    } else {
        dataDir_ = options.dataDir;
    }
    try {
        store_ = std::make_unique<KeyValueStore>(fs::path(dataDir_) / "store.sqlite");
    } catch (const StoreError& e) {
        throw StartupError(e.what());
    }
    // Prefs gets a plain pointer while store_ keeps ownership, so it must be unbound before the
    // store is reset.
    Prefs::Bind(store_.get());

    // The services exist before any scene object could report to them.
    const bool servicesRequired = !options.servicesFile.empty();
    const fs::path servicesFile =
        servicesRequired ? fs::path(options.servicesFile) : fs::path(dataDir_) / kServicesSettingsFileName;
    ServicesSettings settings;
    if (servicesRequired) {
        // A file the command line named must be there and readable; its single bad settings
        // only fall back to their defaults.
        std::string error;
        auto named = TryLoadServicesSettings(servicesFile, error);
        if (!named) throw StartupError(error);
        settings = std::move(*named);
    } else {
        settings = LoadServicesSettings(servicesFile);
    }
    // The services are handed the data folder, store and clock, so all three must be ready by now.
    // They also receive the seed given to Random.
    services_.emplace(InstallServices(world_, settings, {dataDir_, store_.get(), &clock, options.seed}));

    // Component types must be registered before the level check and the first scene load, since
    // CheckLevel builds real objects from the file.
    RegisterPlatformComponents(ComponentRegistry::Instance());
    RegisterGameComponents();
    InstallPlatformSystems(world_);

    // The override is static and outlives a session, so it is cleared before this run decides
    // whether to set its own.
    GameManager::layoutOverride = nullptr;
    if (!options.layoutFile.empty()) {
        std::string error;
        GameManager::layoutOverride = Resources::LoadFile(options.layoutFile, error);
        if (!GameManager::layoutOverride) throw StartupError(error);
        // A draft the checker refuses would fail in play in less obvious ways.
        const std::vector<std::string> problems = CheckLevel(*GameManager::layoutOverride);
        if (!problems.empty()) {
            // A constructor that throws never reaches its destructor, so the static override has
            // to be cleared by hand here.
            GameManager::layoutOverride = nullptr;
            std::string message;
            for (const std::string& line : problems) message += (message.empty() ? "" : "\n") + line;
            throw StartupError(message);
        }
    }

    director_ = std::make_unique<SceneDirector>(world_, ReadBuildList());
    SceneManager::Bind(director_.get());
    // --level takes effect once the saved record is loaded (the loading scene's Database).
    sceneListener_ = SceneManager::AddSceneLoadedListener([this](int buildIndex) {
        // Acts only on scene 0, and only when a level was asked for. The record is changed in
        // memory and then saved, so both agree.
        if (buildIndex == 0 && level_ && Database::instance) {
            Database::instance->database.currentLevel = *level_;
            Database::instance->SaveData();
        }
    });
    try {
        director_->LoadSceneAsync(0);
    } catch (const LoadError& e) {
        throw StartupError(e.what());
    }
}

GameSession::~GameSession() {
    // The listener captures this session, so it is removed before anything it touches goes away.
    SceneManager::RemoveSceneLoadedListener(sceneListener_);
    // Objects go before the services they use are unbound.
    world_.DestroyAll();
    director_.reset();
    SceneManager::Bind(nullptr);
    Services::Reset();
    GameManager::layoutOverride = nullptr;
    Prefs::Bind(nullptr);
    DateTime::Bind(nullptr);
    AudioOutput::Bind(nullptr);
    Input::Bind(nullptr);
    Display::Bind(nullptr);
    // The store's file lies in the data folder, so it is closed before that folder may be deleted.
    store_.reset();
    if (ownsDataDir_) {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // must not escape a destructor.
        std::error_code ignored;
        fs::remove_all(dataDir_, ignored);
    }
}

void ReportStartupError(std::ostream& err, std::string_view prefix, const StartupError& error) {
    std::string_view text = error.what();
    // Each pass prints one line and drops it with its newline: "a\nb" gives two prefixed lines, a
    // trailing newline adds no blank one, and empty text prints nothing.
    while (!text.empty()) {
        const auto end = text.find('\n');
        err << prefix << text.substr(0, end) << "\n";
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}
