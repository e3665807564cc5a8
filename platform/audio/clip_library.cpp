/*
 * Finds a sound by name, decodes it on first use and hands out the shared clip afterwards. Root
 * and cache live in one function-local state behind one mutex, which the calls that touch them
 * take first. Load checks the cache, then picks the WAV or Ogg reader by which file exists.
 */
#include "platform/audio/clip_library.h"

#include "platform/audio/ogg_clip.h"

#include <iostream>
#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace {

struct State {
    std::mutex mutex;
    std::filesystem::path root = ClipLibrary::DefaultRoot();
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache;
};

State& GetState() {
    static State state;
    return state;
}

}  // namespace

std::filesystem::path ClipLibrary::DefaultRoot() { return THRONG_GENERATED_ASSET_DIR; }

std::shared_ptr<const AudioClip> ClipLibrary::Load(std::string_view resourcePath) {
    State& state = GetState();
    // Held through decoding, so two threads asking for one path can't both load it.
    const std::lock_guard lock(state.mutex);
    // Keyed by the path as given: "Sounds/Click" and "Sounds/Click.wav" read one file but are
    // cached as two clips.
    if (const auto hit = state.cache.find(resourcePath); hit != state.cache.end()) return hit->second;

    std::filesystem::path file = state.root / resourcePath;
    // Appends instead of replacing, so "Hit.2" becomes "Hit.2.wav".
    if (file.extension() != ".wav") file += ".wav";
    // The web page ships long clips (the music) as Ogg Vorbis instead.
    std::filesystem::path ogg = file;
    ogg.replace_extension(".ogg");
    std::error_code ignored;
    // With neither file there, ReadWav runs and its error names the .wav path.
    WavReadResult read = !std::filesystem::exists(file, ignored) && std::filesystem::exists(ogg, ignored)
                             ? ReadOgg(ogg, std::string(resourcePath))
                             : ReadWav(file, std::string(resourcePath));
    if (!read) {
        std::cerr << "Cannot load sound \"" << resourcePath << "\": " << read.error << '\n';
        return nullptr;
    }
    auto clip = std::make_shared<const AudioClip>(std::move(*read.clip));
    state.cache.emplace(std::string(resourcePath), clip);
    return clip;
}

void ClipLibrary::SetRoot(std::filesystem::path root) {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    state.root = std::move(root);
    // Clips already handed out live on through their shared pointers.
    state.cache.clear();
}

std::filesystem::path ClipLibrary::root() {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    return state.root;
}

}  // namespace platform
