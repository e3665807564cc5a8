// throng_soundgen <output dir>: writes every game sound as <name>.wav.
#include <filesystem>
#include <iostream>

#include "tools/soundgen/sounds.h"

// Returns 2 for a wrong argument count and 1 when the directory or a file can't be written. The
// loop stops at the first failed clip, so files written before it stay in the directory.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: throng_soundgen <output dir>\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::cerr << "throng_soundgen: cannot create " << dir.string() << ": " << error.message() << '\n';
        return 1;
    }
    for (const platform::AudioClip& sound : soundgen::GameSounds()) {
        if (const auto failure = platform::WriteWav(dir / (sound.name() + ".wav"), sound)) {
            std::cerr << "throng_soundgen: " << *failure << '\n';
            return 1;
        }
    }
    return 0;
}
