// The drawing commands end to end: `throng shot` as a process, the window on SDL's offscreen
// driver, and the one-line fallback to a headless run when there is no display.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "platform/audio/temp_dir.h"
#include "support/full_disk.h"

using Json = nlohmann::ordered_json;

namespace {

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string rather than an error; the caller then sees a failed search or an exception from
// Json::parse.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the built binary; stdout and stderr go to files in `dir`.
int RunThrong(const std::filesystem::path& dir, const std::string& environment, const std::string& args) {
    // The environment goes in front of the binary, so it applies to that process alone. The shell
    // splits args, so a value with spaces needs its own quotes. The redirections truncate out.txt
    // and err.txt: read them before the next call with the same dir.
    const std::string command = environment + " " THRONG_BINARY " " + args + " >" + (dir / "out.txt").string() + " 2>" +
                                (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. -1 marks an end that was not a normal
    // exit and lies outside 0 to 255, so it cannot equal an expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Compares the whole path, so a nested object is not found by its last part alone. Looking up an
// absent key in a const nlohmann object is undefined, so "objects" and each "path" must be there.
bool HasObject(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path) return true;
    }
    return false;
}

TEST(ShotCommand, WritesAPictureOfTheSimulatedMomentAtTheScreenSize) {
    platform::testing::TempDir dir;
    const auto png = dir.path() / "level.png";
    ASSERT_EQ(RunThrong(dir.path(), "SDL_VIDEODRIVER=offscreen",
                        "shot --level 1 --seconds 1 --size 180x320 --stats --out " + png.string()),
              0)
        << Slurp(dir.path() / "err.txt");
    EXPECT_NE(Slurp(dir.path() / "out.txt").find(" draw calls, "), std::string::npos);

    int w = 0, h = 0, channels = 0;
    // The last argument asks for four bytes per pixel whatever the file holds, and the loop below
    // steps by 4 on the strength of it; channels still reports the file's own count.
    unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 320);
    std::set<std::uint32_t> colours;
    bool opaque = true;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = pixels + 4 * i;
        // Packs red, green and blue into one number, so the set counts distinct colours: 255, 128,
        // 0 becomes 255 + 128 * 256 = 33023. Alpha is left out, so it cannot make one flat colour
        // look like several.
        colours.insert(p[0] | p[1] << 8 | p[2] << 16);
        opaque = opaque && p[3] == 255;
    }
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 3u) << "not one flat colour";
    EXPECT_TRUE(opaque);

    EXPECT_NE(Slurp(dir.path() / "out.txt").find("shot: wrote " + png.string() + " (180x320, "), std::string::npos);

    EXPECT_EQ(RunThrong(dir.path(), "SDL_VIDEODRIVER=offscreen", "shot --seconds 1"), 2);
    EXPECT_NE(Slurp(dir.path() / "err.txt").find("--out FILE.png is required"), std::string::npos);
    // The exit codes of sim: a popup that never opened is 3, the picture drawn all the same.
    EXPECT_EQ(RunThrong(dir.path(), "SDL_VIDEODRIVER=offscreen",
                        "shot --seconds 1 --until win --size 90x160 --out " + png.string()),
              3);
    EXPECT_NE(Slurp(dir.path() / "err.txt").find("no win popup within 1 s"), std::string::npos);
}

TEST(WindowCommand, PlaysFromTheLoadingSceneIntoTheGameAndSavesAtQuit) {
    platform::testing::TempDir dir;
    const auto dump = dir.path() / "dump.json";
    // This run happens inside the test process, so its output goes to these streams and the driver
    // is set on the process itself. The final 0 of setenv keeps a value that is already there.
    std::ostringstream out, err;
    // A window with nowhere to show (ctest sets this too).
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The loading screen takes about two seconds before the game scene shows.
    ASSERT_EQ(RunCommandLine({"window", "--seconds", "4", "--size", "180x320", "--data-dir", dir.path().string(),
                              "--dump", dump.string()},
                             out, err),
              0)
        << err.str();
    ASSERT_EQ(out.str().rfind("window: ", 0), 0u) << out.str() << err.str();
    const Json d = Json::parse(Slurp(dump));
    EXPECT_TRUE(HasObject(d, "GameManager")) << "the game scene took over from the loading scene";
    EXPECT_FALSE(HasObject(d, "Loader"));
    EXPECT_TRUE(d["store"]["DATABASE"].is_string());
    EXPECT_GT(d["time"]["frames"].get<int>(), 10);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "store.sqlite"));
}

TEST(WindowCommand, ASaveAtQuitThatFailsIsSaidAndTheRunFails) {
    platform::testing::TempDir dir;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine({"prefs", "set", "note", "kept", "--data-dir", dir.path().string()}, out, err), 0);
    int code = 0;
    {
        // The guard has its own block, so it covers the window run and no more: the checks and the
        // removal of the temporary folder come after its destruction. The store was created before
        // it.
        const platform::testing::FullDisk full;
        code = RunCommandLine({"window", "--seconds", "1", "--size", "90x160", "--data-dir", dir.path().string()}, out,
                              err);
    }
    EXPECT_EQ(code, 1) << err.str();
    EXPECT_NE(err.str().find("throng window: the last save did not reach " + (dir.path() / "store.sqlite").string()),
              std::string::npos)
        << err.str();
}

TEST(WindowCommand, StatsCountOnlyTheFramesAfterTheirStartAndNameTheLastFramesCalls) {
    platform::testing::TempDir dir;
    std::ostringstream out, err;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(RunCommandLine({"window", "--seconds", "1.5", "--size", "180x320", "--stats-after", "1", "--data-dir",
                              dir.path().string()},
                             out, err),
              0)
        << err.str();
    long total = 0, counted = 0, calls = 0;
    double fps = 0, mean = 0, p95 = 0;
    const std::string text = out.str();
    ASSERT_EQ(std::sscanf(text.c_str(), "window: %ld frames", &total), 1) << text;
    const auto at = text.find("window stats: ");
    ASSERT_NE(at, std::string::npos) << text;
    // sscanf counts the fields it stores. Three of the eight conversions are %*f, read and
    // dropped, so a full match gives 5. The fixed 180x320 is checked on the way, because a
    // mismatch there stops the scan before the draw calls.
    ASSERT_EQ(std::sscanf(text.c_str() + at,
                          "window stats: %ld frames in %*f s, %lf frames per second (paced to %*f); work %lf ms mean, "
                          "%lf ms p95 (%*f frames per second unpaced); last frame 180x320, %ld draw calls",
                          &counted, &fps, &mean, &p95, &calls),
              5)
        << text;
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, total) << "the first second's frames are not counted";
    EXPECT_GT(fps, 0.0);
    EXPECT_GT(mean, 0.0);
    EXPECT_GT(p95, 0.0);
    EXPECT_GT(calls, 0) << "the loading screen draws something";

    EXPECT_EQ(RunThrong(dir.path(), "SDL_VIDEODRIVER=offscreen", "window --stats-after soon"), 2);
    EXPECT_NE(Slurp(dir.path() / "err.txt").find("--stats-after expects a number of seconds"), std::string::npos);
}

TEST(WindowCommand, SigtermQuitsThroughTheQuitNotification) {
    platform::testing::TempDir dir;
    const auto dump = dir.path() / "dump.json";
    const std::string run = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " THRONG_BINARY " window --data-dir " +
                            dir.path().string() + " --dump " + dump.string() + " >/dev/null 2>&1";
    // The shell waits for the window's first frames, then stops it as a service manager would.
    const std::string script = run + " & p=$!; sleep 1; kill -TERM $p; wait $p";
    // The single quotes keep $! and $p from the outer shell that std::system starts, so the script
    // itself must hold no single quote. wait hands on the window's exit status, which becomes that
    // of the whole script.
    const int status = std::system(("sh -c '" + script + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // A process that SIGTERM kills outright would show here as 143 (128 + 15); 0 means the signal
    // led to an ordinary quit.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(std::filesystem::exists(dump)) << "the dump is written at quit";
    EXPECT_TRUE(Json::parse(Slurp(dump))["store"]["DATABASE"].is_string());
}

TEST(WindowCommand, WithNoDisplayItSaysSoOnceAndPlaysHeadless) {
    platform::testing::TempDir dir;
    const auto dump = dir.path() / "dump.json";
    // env -u strips variables that were inherited or set by earlier tests in this process; one
    // left over could give the window a place to open. XDG_DATA_HOME points into the scratch
    // folder, where the check on "throng" below looks for a player's save.
    ASSERT_EQ(RunThrong(dir.path(),
                        "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + dir.path().string(),
                        "--dump " + dump.string()),
              2)
        << "a bare option is no command";
    ASSERT_EQ(RunThrong(dir.path(),
                        "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + dir.path().string(),
                        "window --dump " + dump.string()),
              0)
        << Slurp(dir.path() / "err.txt");
    const std::string said = Slurp(dir.path() / "err.txt");
    EXPECT_EQ(said.rfind("throng: no display", 0), 0u) << said;
    EXPECT_NE(said.find("on a temporary save (a window needs DISPLAY or WAYLAND_DISPLAY"), std::string::npos) << said;
    // One newline in all of stderr means the notice is the whole of it, neither repeated nor
    // followed by other warnings.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(Slurp(dir.path() / "out.txt").find(", stopped at the win popup"), std::string::npos)
        << "level 1 played to its end: " << Slurp(dir.path() / "out.txt");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "throng")) << "the player's own save is left alone";
    EXPECT_TRUE(Json::parse(Slurp(dump))["store"]["DATABASE"].is_string());
}

// Every example in docs/ that is a throng command or an input file runs as written: a command
// exits 0, and an input file's events all land (a click on a button not yet there would not).
TEST(DocsExamples, EveryCommandAndInputFileRuns) {
    platform::testing::TempDir dir;
    const std::filesystem::path root = std::filesystem::path(THRONG_ASSET_DIR).parent_path();
    // Commands name repository files by relative paths; their output stays in the scratch folder.
    std::filesystem::create_directory_symlink(root / "tests", dir.path() / "tests");
    int commands = 0, inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "docs")) {
        if (entry.path().extension() != ".md") continue;
        std::istringstream doc(Slurp(entry.path()));
        std::string line;
        while (std::getline(doc, line)) {
            if (!line.starts_with("```")) continue;
            // "```json" gives "json", a bare fence an empty string. The inner loop also consumes
            // the closing fence, so the outer loop does not take it for a new opening.
            const std::string language = line.substr(3);
            std::string block;
            while (std::getline(doc, line) && !line.starts_with("```")) block += line + "\n";
            const std::string where = entry.path().filename().string() + ": " + block.substr(0, 60);
            // With false as the third argument, text that is no JSON gives a discarded value
            // instead of an exception, and is_array is false for it. Shell blocks therefore fall
            // through to the line scan below.
            const Json json = Json::parse(block, nullptr, false);
            if (language == "json" && json.is_array()) {
                const auto input = dir.path() / ("input" + std::to_string(++inputs) + ".json");
                const auto dump = dir.path() / "dump.json";
                std::ofstream(input) << block;
                ASSERT_EQ(RunThrong(dir.path(), "",
                                    "sim --seconds 10 --input " + input.string() + " --dump " + dump.string()),
                          0)
                    << where << Slurp(dir.path() / "err.txt");
                EXPECT_EQ(Slurp(dir.path() / "err.txt"), "") << where;
                const Json result = Json::parse(Slurp(dump));
                if (block.find("ButtonStart") != std::string::npos) {
                    EXPECT_EQ(result["game"]["isStart"], true) << where;
                }
                continue;
            }
            std::istringstream lines(block);
            while (std::getline(lines, line)) {
                if (!line.starts_with("throng ")) continue;
                // Drops "throng " (7 characters) and a trailing comment: in "throng sim --seconds
                // 1 # short" the " #" is at 22, so the 15 characters from 7 on remain, "sim
                // --seconds 1". Without " #" the rest of the line is taken.
                const std::string args =
                    line.substr(7, line.find(" #") == std::string::npos ? std::string::npos : line.find(" #") - 7);
                ++commands;
                // Built here because RunThrong does not change folder: started in the scratch
                // folder, the command resolves tests/ through the symlink and leaves its relative
                // output files there.
                const std::string command =
                    "cd " + dir.path().string() + " && SDL_VIDEODRIVER=offscreen " THRONG_BINARY " " + args + " >" +
                    (dir.path() / "out.txt").string() + " 2>" + (dir.path() / "err.txt").string();
                const int status = std::system(command.c_str());
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line << "\n"
                                                                           << Slurp(dir.path() / "err.txt");
            }
        }
    }
    // Without these two checks, docs with no matching block would pass with nothing run.
    EXPECT_GT(inputs, 0);
    EXPECT_GT(commands, 0);
}

}  // namespace
