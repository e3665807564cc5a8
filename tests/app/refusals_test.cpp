// What the command line does with bad input and a failing disk: one clear message naming the
// file (and the JSON path where there is one) and an exit code that says so, never an uncaught
// exception, and nothing in the save lost.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/store/key_value_store.h"
#include "support/full_disk.h"
#include "support/sim_fixture.h"

namespace {

// Commands run inside the test process, so an exception escaping RunCommandLine would fail the
// test by itself. Run adds no options of its own; tests pass --data-dir where the save matters.
class RefusalsTest : public SimFixture {
protected:
    struct Result {
        int code;
        std::string err;
        std::string out;
    };
    Result Run(std::vector<std::string> args) const {
        std::ostringstream out, err;
        const int code = RunCommandLine(args, out, err);
        return {code, err.str(), out.str()};
    }
    std::string File(const std::string& name, const std::string& text) const {
        Write(name, text);
        return (dir() / name).string();
    }
};

TEST_F(RefusalsTest, NumbersBeyondTheirTypeAreAFileErrorNotACrash) {
    struct Case {
        const char* option;  // "--input", "--layout" or "check" (levels check)
        const char* text;
        const char* says;  // after "<file>: "
    };
    // Two different limits are crossed. 1e400 is beyond a double, so the text is refused as JSON;
    // 1e300 and -1e39 fit a double but not a float, whose limit is about 3.4e38, so they are
    // refused after parsing, at a JSON path.
    for (const Case c : {
             Case{"--input", R"([{"t":1e400,"type":"quit"}])", "not valid JSON"},
             Case{"--input", R"([{"t":0.5,"type":"pointer_down","x":1e300,"y":5}])", "/0: \"x\" and \"y\""},
             Case{"--layout", R"({"position":[1e400,0,0]})", "not valid JSON"},
             Case{"--layout", R"({"position":[1e300,0,0]})", "/position: number out of range"},
             Case{"check", R"({"position":[1e400,0,0]})", "not valid JSON"},
             Case{"check", R"({"components":[{"type":"BoxCollider","size":[1,-1e39,1]}]})",
                  "/components/0/size: number out of range"},
         }) {
        const std::string file = File("bad.json", c.text);
        // "check" is a marker for the levels check command; the other values are passed to sim as
        // options just as they stand.
        const Result r = std::string(c.option) == "check" ? Run({"levels", "check", file})
                                                          : Run({"sim", c.option, file, "--seconds", "0"});
        EXPECT_EQ(r.code, 1) << c.option << " " << c.text;
        EXPECT_NE(r.err.find(file + ": " + c.says), std::string::npos) << c.option << " " << c.text << "\n" << r.err;
    }
}

TEST_F(RefusalsTest, CountsAboveTheGamesCeilingsAreRefusedAtTheirField) {
    struct Case {
        const char* component;
        const char* field;
        int count;
        const char* says;  // empty: taken
    };
    // The counts sit on the edges: 200 and 3000 are the highest taken, 501 and 3001 are one too
    // many, and -1 is just below the lowest for an enemy group.
    for (const Case c : {Case{"EnemyGroupController", "countEnemy", 60000, "expected 0 to 200, found 60000"},
                         Case{"EnemyGroupController", "countEnemy", 200, ""},
                         Case{"EnemyGroupEndingController", "countEnemy", 501, "expected 0 to 500, found 501"},
                         Case{"EnemyGroupController", "countEnemy", -1, "expected 0 to 200, found -1"},
                         Case{"PortalController", "totalCount", 3001, "to 3000, found 3001"},
                         Case{"PortalController", "totalCount", 3000, ""}}) {
        // The empty first child puts the component at /children/1/components/0, so a message with
        // the wrong index would not match.
        const std::string file =
            File("count.json", std::string(R"({"children":[{},{"components":[{"type":")") + c.component + R"(",")" +
                                   c.field + "\":" + std::to_string(c.count) + "}]}]}");
        const Result r = Run({"levels", "check", file});
        const std::string at = file + ": /children/1/components/0/" + c.field + ": ";
        if (*c.says) {
            // The first search ties the refusal to its field, the second to its range and the
            // count found; the PortalController text leaves out the lower bound.
            EXPECT_NE(r.err.find(at + "expected "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err.find(at), std::string::npos) << r.err;  // refused for other reasons only
        }
        EXPECT_EQ(r.code, 1);  // the draft has no end point nor boss
    }
}

TEST_F(RefusalsTest, ATemplateNameNoFileCanHaveIsNotFound) {
    // 300 characters exceed the 255 that common file systems allow in a name, so a lookup on disk
    // can fail with an error other than a missing file. The user has to get the plain "no
    // resource" message all the same.
    const std::string name(300, 'x');
    const std::string file = File("long.json", R"({"children":[{"template":")" + name + R"("}]})");
    for (const auto& args : {std::vector<std::string>{"levels", "check", file},
                             std::vector<std::string>{"sim", "--layout", file, "--seconds", "0"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_NE(r.err.find(file + ": /children/0/template: no resource '" + name + "'"), std::string::npos) << r.err;
    }
}

TEST_F(RefusalsTest, TheLevelOptionTakesZeroToAMillion) {
    // One value below the range, the largest 32-bit int, the first number above the range and no
    // number at all. 1000000 itself is taken, as the last check shows.
    for (const char* bad : {"-5", "2147483647", "1000001", "x"}) {
        for (const char* command : {"sim", "window", "shot"}) {
            // shot requires --out, so it is given here to keep that complaint out of the way. The
            // message check shows that --level is what was answered, since 2 alone could mean
            // another bad argument.
            const Result r = Run({command, "--level", bad, "--out", "x.png", "--data-dir", dir().string()});
            EXPECT_EQ(r.code, 2) << command << " " << bad;
            EXPECT_NE(r.err.find("--level expects a level from 0 to 1000000, not '" + std::string(bad) + "'"),
                      std::string::npos)
                << r.err;
        }
    }
    EXPECT_EQ(Run({"sim", "--level", "1000000", "--seconds", "0"}).code, 0);
}

TEST_F(RefusalsTest, ASaveThatFailsIsSaidAndTheRunFails) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the web build cannot limit file sizes (setrlimit)";
#endif
    const std::string folder = dir().string();
    const std::string store = (dir() / "store.sqlite").string();
    // Saved while there is still room, so "kept" is on disk before the guard starts and can be
    // looked for after it has gone.
    ASSERT_EQ(Run({"prefs", "set", "note", "kept", "--data-dir", folder}).code, 0);
    {
        const platform::testing::FullDisk full;
        for (const auto& args : {std::vector<std::string>{"sim", "--data-dir", folder, "--seconds", "1"},
                                 std::vector<std::string>{"autoplay", "--levels", "1", "--data-dir", folder},
                                 std::vector<std::string>{"prefs", "set", "note", "lost", "--data-dir", folder}}) {
            const Result r = Run(args);
            EXPECT_EQ(r.code, 1) << args[0] << "\n" << r.err;
            // Two messages are required: that a save failed, and, under the command's own name,
            // that the last save did not reach the store, with its path. autoplay must also say so
            // in its stdout report.
            EXPECT_NE(r.err.find("Prefs: could not save '"), std::string::npos) << args[0] << "\n" << r.err;
            EXPECT_NE(r.err.find("throng " + args[0] + ": the last save did not reach " + store + ": "),
                      std::string::npos)
                << r.err;
            if (args[0] == "autoplay") {
                EXPECT_NE(r.out.find(", not on disk)"), std::string::npos) << r.out;
            }
        }
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine({"prefs", "get", "note", "--data-dir", folder}, out, err), 0);
    // The failed "prefs set" must not have replaced the earlier value, nor damaged the store it
    // was read from.
    EXPECT_EQ(out.str(), "kept\n");
    // Room again: the next save moment commits.
    EXPECT_EQ(Run({"sim", "--data-dir", folder, "--seconds", "1"}).code, 0);
}

TEST_F(RefusalsTest, WarningsReachStderrUnlessQuiet) {
    struct Case {
        const char* planted;  // the store file's text
        std::vector<std::string> args;
        const char* says;
    };
    const std::string folder = dir().string();
    for (const Case& c : {
             Case{"not a store", {"prefs", "list"}, "was not a readable store"},
             Case{"not a store", {"sim", "--seconds", "0"}, "moved it to"},
             Case{nullptr, {"sim", "--seconds", "0.1"}, "unreadable saved data kept under DATABASE_BACKUP_"},
         }) {
        for (const bool quiet : {false, true}) {
            // Each pass needs fresh damage: by its own messages a run moves a bad file aside or
            // keeps a backup of bad data, so a second run on the same folder might find nothing to
            // warn of.
            std::filesystem::remove_all(dir());
            std::filesystem::create_directories(dir());
            // Two kinds of damage: planted text makes the store file itself unreadable, while null
            // leads to a sound store whose DATABASE entry is broken JSON, written through "prefs
            // set".
            if (c.planted) {
                Write("store.sqlite", c.planted);
            } else {
                ASSERT_EQ(Run({"prefs", "set", "DATABASE", "{broken", "--data-dir", folder}).code, 0);
            }
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--data-dir", folder});
            if (quiet) args.push_back("--quiet");
            const Result r = Run(args);
            EXPECT_EQ(r.code, 0) << c.says << "\n" << r.err;
            // Compares two truths, so it fails both when a warning is missing and when one gets
            // past --quiet. The exit code is 0 either way.
            EXPECT_EQ(r.err.find(c.says) != std::string::npos, !quiet) << c.says << "\n" << r.err;
        }
    }
}

TEST_F(RefusalsTest, TheDumpEscapesStoredBytesThatAreNotUtf8) {
    struct Case {
        std::string stored;
        std::string dumped;
    };
    // FF and FE never occur in UTF-8, C3 opens a two-byte sequence that is cut off, and ED A0 80
    // encodes a surrogate, which UTF-8 bars. C3 A9 is a proper é and passes unchanged. The escape
    // is plain text: the byte FF becomes four characters.
    const std::vector<Case> cases = {{"\xff\xfe", "\\xFF\\xFE"},
                                     {"cut \xC3", "cut \\xC3"},
                                     {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
                                     {"caf\xC3\xA9", "caf\xC3\xA9"}};
    {
        // The block closes this store before sim opens the same file.
        platform::KeyValueStore store(dir() / "store.sqlite");
        for (std::size_t i = 0; i < cases.size(); ++i) store.SetString("text" + std::to_string(i), cases[i].stored);
        store.SetString("key \xff", "value");
    }
    const std::string dump = (dir() / "dump.json").string();
    const Result r = Run({"sim", "--data-dir", dir().string(), "--seconds", "0", "--dump", dump});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(dump);
    // parse throws on strings that are not valid UTF-8, so reaching the loop already shows that
    // the dump is well-formed JSON.
    const auto json = nlohmann::ordered_json::parse(in);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(json["store"]["text" + std::to_string(i)], cases[i].dumped);
    EXPECT_EQ(json["store"]["key \\xFF"], "value");
}

TEST_F(RefusalsTest, CommandLineHabitsAreAnswered) {
    for (const auto& args : {std::vector<std::string>{"-h"},
                             {"--help"},
                             {"sim", "-h"},
                             {"autoplay", "--help"},
                             {"prefs", "-h"},
                             {"levels", "--help"},
                             {"shot", "-h"},
                             {"window", "--help"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(args, out, err), 0) << args.back() << err.str();
        EXPECT_EQ(out.str().rfind("usage: throng", 0), 0u) << out.str();
    }
    std::ostringstream help, ignored;
    ASSERT_EQ(RunCommandLine({"--help"}, help, ignored), 0);
    EXPECT_NE(help.str().find("usage: throng prefs list"), std::string::npos) << help.str();

    // sim and autoplay read --dt and --seed alike.
    for (const char* dt : {"0", "2", "1/0", "fast"}) {
        // Both commands must give the text of FrameTimeExpects, so neither can drift to a wording
        // of its own. "1/0" has the fraction form that "1/30" below uses, but with no usable
        // value.
        const Result sim = Run({"sim", "--dt", dt}), autoplay = Run({"autoplay", "--dt", dt});
        EXPECT_EQ(sim.code, 2);
        EXPECT_EQ(autoplay.code, 2);
        EXPECT_NE(sim.err.find(FrameTimeExpects(dt)), std::string::npos) << sim.err;
        EXPECT_NE(autoplay.err.find(FrameTimeExpects(dt)), std::string::npos) << autoplay.err;
    }
    EXPECT_EQ(Run({"sim", "--dt", "1/30", "--seed", "7", "--bot", "--seconds", "0.1"}).code, 0);
    for (const char* seed : {"-1", "1.5", ""}) {
        EXPECT_NE(Run({"sim", "--seed", seed}).err.find(SeedExpects(seed)), std::string::npos) << seed;
        EXPECT_NE(Run({"autoplay", "--seed", seed}).err.find(SeedExpects(seed)), std::string::npos) << seed;
    }

    // A services file named on the command line must be there and be JSON.
    EXPECT_EQ(Run({"sim", "--services", (dir() / "absent.json").string(), "--seconds", "0"}).code, 1);
    const Result broken = Run({"sim", "--services", File("services.json", "{not json"), "--seconds", "0"});
    // 1 and not 2: the arguments are well formed, but the file they name cannot be used.
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find("throng sim: " + (dir() / "services.json").string() + ": "), std::string::npos)
        << broken.err;
}

TEST_F(RefusalsTest, PrefsKeepsANumberANumberAndReadsNoStoreIntoBeing) {
    const std::string folder = (dir() / "data").string();
    const auto list = [&] {
        std::ostringstream out, err;
        RunCommandLine({"prefs", "list", "--data-dir", folder}, out, err);
        return out.str();
    };
    ASSERT_EQ(Run({"prefs", "set", "musicState", "1", "--int", "--data-dir", folder}).code, 0);
    ASSERT_EQ(Run({"prefs", "set", "taichi_threshold", "0.5", "--float", "--data-dir", folder}).code, 0);
    // With no type option an existing number keeps its type, so "0" stays an int and "0.25" a
    // float. "off" is no number and is refused with 2 until --text changes the type.
    EXPECT_EQ(Run({"prefs", "set", "musicState", "0", "--data-dir", folder}).code, 0);
    EXPECT_EQ(Run({"prefs", "set", "taichi_threshold", "0.25", "--data-dir", folder}).code, 0);
    EXPECT_NE(list().find("musicState (int) = 0"), std::string::npos) << list();
    EXPECT_NE(list().find("taichi_threshold (float) = 0.25"), std::string::npos) << list();
    EXPECT_EQ(Run({"prefs", "set", "musicState", "off", "--data-dir", folder}).code, 2);
    EXPECT_EQ(Run({"prefs", "set", "musicState", "off", "--text", "--data-dir", folder}).code, 0);
    EXPECT_NE(list().find("musicState (string) = off"), std::string::npos) << list();

    const auto typo = dir() / "typo";
    for (const char* verb : {"list", "get"}) {
        std::vector<std::string> args{"prefs", verb};
        if (std::string(verb) == "get") args.push_back("musicState");
        args.insert(args.end(), {"--data-dir", typo.string()});
        const Result r = Run(args);
        EXPECT_EQ(r.code, 1) << verb;
        EXPECT_NE(r.err.find("no store at " + (typo / "store.sqlite").string()), std::string::npos) << r.err;
        // A read must leave no trace: a mistyped folder is reported and not created, so a later
        // read does not find an empty store there.
        EXPECT_FALSE(std::filesystem::exists(typo)) << verb;
    }
}

}  // namespace
