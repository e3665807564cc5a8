// A fuzzed level layout played as `throng sim --layout FILE --bot` plays it: a layout the level
// checker refuses is a start-up error naming the file; one it passes is played by the bot for
// a few seconds, through the loading scene into the level.
#include <string>

#include "app/bot.h"
#include "app/game_app.h"
#include "fuzz_support.h"
#include "platform/sys/clock.h"

namespace {
// Past the loading scene and into the run: the crowd meets the first gates and enemies.
constexpr double kSeconds = 6.0;
constexpr double kFrame = 1.0 / 20.0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::WriteScratch("Layout.json", data, size);
    const std::filesystem::path dataDir = fuzz::ScratchDir() / "data";
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    RunOptions options;
    options.layoutFile = file;
    options.dataDir = dataDir.string();
    options.dt = kFrame;
    options.nowLocalTicks = platform::TicksFromCivil({2026, 12, 1, 9, 0, 0});
    try {
        GameApp app(options);
        Bot bot;
        app.host().SetBeforeStep([&bot](platform::InputState& input) { bot.BeforeFrame(input); });
        app.RunFor(kSeconds);
        app.host().SetBeforeStep(nullptr);
    } catch (const StartupError& e) {
        if (!std::string_view(e.what()).starts_with(file + ": ")) fuzz::Broken("a refusal that does not name the file");
    }
    return 0;
}
