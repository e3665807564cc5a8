/*
 * Turns the words of a command line into a run and an exit code. The dispatcher takes off the
 * command word and --quiet and passes the rest to one command function, which reads its options
 * before it builds a game object. Parse helpers raise a UsageError, which the command turns into a
 * message and exit code 2; a failure while running gives 1, and a popup waited for in vain gives
 * 3. Signals set one shared flag that the frame loops poll, so an interrupted run still quits in
 * order. Without a display, the window command falls back on a bot-played simulation.
 */
#include "app/commands.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "app/bot.h"
#include "app/desktop_app.h"
#include "app/game_app.h"
#include "app/level_check.h"
#include "core/database.h"
#include "platform/scene/load_context.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"

namespace {

// Written by the signal handler and polled between frames, here in RunSim and, by reference, in
// RunWindow. It is global because a signal handler gets no argument through which a run could be
// reached.
std::atomic<bool> gStopRequested{false};

// The handler does nothing but set the flag, since saving, printing or allocating is not allowed
// inside a signal handler. The frame loop sees the flag before its next step and does the real
// shutdown.
extern "C" void OnStopSignal(int) { gStopRequested.store(true); }

// SIGINT and SIGTERM end a run through the quit notification, so the save happens.
class StopSignals {
public:
    // Clearing the flag first keeps a stop that ended an earlier command in the same process from
    // ending this run before its first frame. The old handlers are kept so that the destructor can
    // put them back.
    StopSignals() {
        gStopRequested = false;
        previousInt_ = std::signal(SIGINT, OnStopSignal);
        previousTerm_ = std::signal(SIGTERM, OnStopSignal);
    }
    // Objects of this type may nest: when the window command falls back on RunSim, the inner one
    // restores OnStopSignal and the outer one then restores what the process had before.
    ~StopSignals() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

// Wrong use of the command line, as opposed to a failure while running. It must be caught inside
// the command that parses, because RunCommandLine has no handler for it.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole text has to be the number. "12x" stops at the x, so ptr is not end and it throws; an
// empty text, a leading space, a leading plus sign and a value too large for T are refused as
// well.
template <class T>
T ParseNumber(const std::string& option, const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) throw UsageError(option + " expects a number, not '" + text + "'");
    return value;
}

// The saved level the command line may set (zero-based, as stored).
int ParseLevel(const std::string& option, const std::string& text) {
    int level = -1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, level);
    // "-1" is a well-formed int, so the range needs its own test after the parse. Both ends are
    // allowed: 0 and kMaxCurrentLevel pass.
    if (ec != std::errc() || ptr != end || level < 0 || level > kMaxCurrentLevel)
        throw UsageError(option + " expects a level from 0 to " + std::to_string(kMaxCurrentLevel) + ", not '" + text +
                         "'");
    return level;
}

// Unlike from_chars, stod throws on bad text and quietly stops at the first character it cannot
// use, so both ways of failing have to be brought to the same message.
double ParseSeconds(const std::string& option, const std::string& text) {
    double value = 0;
    try {
        std::size_t used = 0;
        value = std::stod(text, &used);
        // The empty message is not shown to the user: the catch below takes this throw together
        // with those of stod and replaces it with the full text.
        if (used != text.size()) throw UsageError("");
    } catch (...) {
        throw UsageError(option + " expects a number of seconds, not '" + text + "'");
    }
    // Written as a negated comparison so that "nan", which stod accepts, is refused too: NaN >= 0
    // is false. "inf" gets past that half and is stopped by the upper limit.
    if (!(value >= 0) || value > 1e7) throw UsageError(option + " expects a number of seconds, not '" + text + "'");
    return value;
}

// Bad text, a value out of float's range and trailing characters all end at the throw below the
// try block. RunPrefs catches it and prints its own wording instead of this message.
float ParseFloat(const std::string& text) {
    try {
        std::size_t used = 0;
        const float value = std::stof(text, &used);
        if (used == text.size()) return value;
    } catch (...) {}
    throw UsageError("'" + text + "' is not a number");
}

}  // namespace

// Covers the full unsigned 64-bit range. "-1" is refused rather than wrapped to a huge seed, since
// from_chars takes a minus sign for signed types only, and a number above the range fails with an
// error code.
std::optional<std::uint64_t> ParseSeedValue(const std::string& text) {
    std::uint64_t seed = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, seed);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return seed;
}

std::string SeedExpects(const std::string& text) { return "--seed expects a whole number from 0, not '" + text + "'"; }

std::optional<double> ParseFrameTime(const std::string& text) {
    // "1/30" reads as a fraction, as frame rates are usually given.
    const auto plain = [](const std::string& part) -> std::optional<double> {
        try {
            std::size_t used = 0;
            const double value = std::stod(part, &used);
            // Trailing characters make the part invalid, so "1/2/4" fails: it is cut at the first
            // slash, and of the rest, "2/4", stod uses just the 2.
            if (used == part.size()) return value;
        } catch (const std::exception&) {}
        return std::nullopt;
    };
    std::optional<double> dt;
    if (const auto slash = text.find('/'); slash != std::string::npos) {
        const auto num = plain(text.substr(0, slash)), den = plain(text.substr(slash + 1));
        // The denominator must be above 0, which rules out a division by zero and also "-1/-30",
        // whose quotient would look valid. "1/30" gives about 0.0333.
        if (num && den && *den > 0) dt = *num / *den;
    } else {
        dt = plain(text);
    }
    // Both forms pass through this one range check: "3/2" gives 1.5 and is refused just like
    // "1.5". The negated test also turns away NaN, which fails the comparisons inside it.
    if (!dt || !(*dt > 0 && *dt <= 1)) return std::nullopt;
    return dt;
}

std::string FrameTimeExpects(const std::string& text) {
    return "--dt expects a frame time above 0 and at most 1 second (0.02 or 1/50), not '" + text + "'";
}

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

namespace {

// How long --until waits for its popup when --seconds does not say.
constexpr double kUntilCapSeconds = 600.0;

// The text is cut at the first x, so "1080x1920" gives 1080 and 1920. In "1080x1920x2" the height
// part is "1920x2", which ParseNumber refuses.
std::pair<int, int> ParseSize(const std::string& option, const std::string& v) {
    const auto x = v.find('x');
    if (x == std::string::npos) throw UsageError(option + " expects WxH, for example 1080x1920");
    const int w = ParseNumber<int>(option, v.substr(0, x));
    const int h = ParseNumber<int>(option, v.substr(x + 1));
    // Checked after both numbers are read, so negative and zero sizes, which parse as ints, are
    // stopped here.
    if (w < 16 || h < 16 || w > 16384 || h > 16384)
        throw UsageError(option + " expects a width and height from 16 to 16384");
    return {w, h};
}

const char* kSimUsage =
    "usage: throng sim [--level N] [--seed S] [--dt SECONDS] [--size WxH] [--seconds T]\n"
    "                  [--now YYYY-MM-DDTHH:MM:SS] [--data-dir DIR] [--input FILE] [--layout FILE]\n"
    "                  [--services FILE] [--until popup|win|lose] [--bot] [--dump FILE]\n"
    "usage: throng autoplay --levels N [--data-dir DIR] [--seed S] [--dt SECONDS] [--player NAME] [--bot]\n"
    "       throng autoplay --players NAME,NAME... [--levels N] [--seed S] [--dt SECONDS]\n"
    "usage: throng levels check [FILE...]\n";
const char* kPrefsUsage =
    "usage: throng prefs list | get KEY | set KEY VALUE [--int | --float | --text] [--data-dir DIR]\n";

// Serves both `sim` and `shot`. Options not given keep the defaults of RunOptions, and when one is
// repeated the last one counts. An error throws, so the half-filled options do not reach the
// caller.
RunOptions ParseSimOptions(const std::vector<std::string>& args) {
    RunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures the loop index by reference: a call moves i onto the value, and the loop then
        // goes on after it. The next word is taken whatever it looks like, so "--dump --bot" dumps
        // to a file called "--bot". Call it once per option, as a second call would take one more
        // word.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--level") {
            o.level = ParseLevel(a, value());
        } else if (a == "--seed") {
            const std::string& v = value();
            const auto seed = ParseSeedValue(v);
            if (!seed) throw UsageError(SeedExpects(v));
            o.seed = *seed;
        } else if (a == "--dt") {
            const std::string& v = value();
            const auto dt = ParseFrameTime(v);
            if (!dt) throw UsageError(FrameTimeExpects(v));
            o.dt = *dt;
        } else if (a == "--size") {
            std::tie(o.width, o.height) = ParseSize(a, value());
        } else if (a == "--seconds") {
            o.seconds = ParseSeconds(a, value());
            // Remembers that the time was chosen by the user, which the number alone cannot show
            // if it equals the default.
            o.secondsGiven = true;
        } else if (a == "--until") {
            o.until = value();
            if (o.until != "popup" && o.until != "win" && o.until != "lose")
                throw UsageError("--until expects popup, win or lose, not '" + o.until + "'");
        } else if (a == "--now") {
            const std::string& v = value();
            auto ticks = platform::ParseIsoLocal(v);
            if (!ticks) throw UsageError("--now expects YYYY-MM-DDTHH:MM:SS, not '" + v + "'");
            o.nowLocalTicks = *ticks;
        } else if (a == "--data-dir") {
            o.dataDir = value();
        } else if (a == "--input") {
            o.inputFile = value();
        } else if (a == "--layout") {
            o.layoutFile = value();
        } else if (a == "--services") {
            o.servicesFile = value();
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--dump") {
            o.dumpFile = value();
        } else {
            throw UsageError("unknown option '" + a + "'");
        }
    }
    // Done after the loop so that the order of the options does not matter. "--until win" alone
    // may run for 600 s, while "--until win --seconds 30" stops at 30 in either order.
    if (!o.until.empty() && !o.secondsGiven) o.seconds = kUntilCapSeconds;
    return o;
}

const char* kWindowUsage =
    "usage: throng window [--data-dir DIR] [--dump FILE] [--size WxH] [--seconds T]\n"
    "                     [--layout FILE] [--level N]\n";
const char* kShotUsage =
    "usage: throng shot [--level N] [--seconds T] [--input FILE] [--size WxH] [--stats] --out FILE.png\n"
    "                   (and the other options of throng sim)\n";

// Measurement only (docs/desktop.md, "Frame statistics").
const char* kWindowStatsUsage = "                     [--stats] [--stats-after T]\n";

// A window reads fewer options than a simulation, and its level and seconds may stay unset:
// without --seconds the window has no time limit.
WindowRunOptions ParseWindowOptions(const std::vector<std::string>& args) {
    WindowRunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        // Giving a start time for the statistics switches them on as well, so --stats-after needs
        // no --stats beside it.
        if (a == "--stats" || a == "--stats-after") {
            o.stats = true;
            if (a == "--stats-after") o.statsAfter = ParseSeconds(a, value());
            continue;
        }
        if (a == "--data-dir") o.dataDir = value();
        else if (a == "--dump") o.dumpFile = value();
        else if (a == "--size") std::tie(o.width, o.height) = ParseSize(a, value());
        else if (a == "--seconds") o.seconds = ParseSeconds(a, value());
        else if (a == "--layout") o.layoutFile = value();
        else if (a == "--level") o.level = ParseLevel(a, value());
        else throw UsageError("unknown option '" + a + "'");
    }
    return o;
}

}  // namespace

bool ReportUnsavedRun(const platform::KeyValueStore& store, std::string_view prefix, std::ostream& err) {
    if (store.LastWriteError().empty()) return true;
    err << prefix << "the last save did not reach " << store.Path().string() << ": " << store.LastWriteError() << "\n";
    return false;
}

// Steps the game in simulated time, as fast as the machine allows. Returns 0 when the run did what
// was asked, 1 when startup, the dump or the save failed, 2 for wrong options and 3 when the
// awaited popup did not open.
int RunSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looked for ahead of parsing, so a help word wins even when other options on the line are
    // wrong.
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        out << kSimUsage;
        return 0;
    }
    RunOptions options;
    try {
        options = ParseSimOptions(args);
    } catch (const UsageError& e) {
        err << "throng sim: " << e.what() << "\n" << kSimUsage;
        return 2;
    }
    try {
        // Declared before the app, so the handlers are in place while the game starts up and stay
        // until the app has been destroyed.
        StopSignals signals;
        GameApp app(options);
        bool reached = false;
        Bot bot;
        // The hook keeps a reference to the local bot, so the bot has to live as long as frames
        // are stepped.
        if (options.bot) app.host().SetBeforeStep([&bot](platform::InputState& input) { bot.BeforeFrame(input); });
        // The small margin absorbs rounding in the summed frame times. Fifty steps of 0.02 may add
        // up to a hair less than 1, and without it a one-second run could take a 51st frame.
        while (!app.host().quit() && app.world().time().unscaledTime + 1e-9 < options.seconds) {
            // Leaves the loop but not the function: the quit, the summary and the save check below
            // still happen. If --until was given, a run stopped this way counts as not having
            // reached its popup and returns 3.
            if (gStopRequested.load()) break;
            app.Frame();
            if (!options.until.empty() && GameApp::PopupOpen(options.until)) {
                // One more frame, so the popup has started and shows its content in the dump.
                app.Frame();
                reached = true;
                break;
            }
        }
        // Asked before the quit, while the popup is still up. With "--until popup" this tells a
        // win from a lose; a popup that is neither leaves the text empty and the summary does not
        // mention it.
        const std::string stoppedAt = reached && GameApp::PopupOpen("win")    ? "win"
                                      : reached && GameApp::PopupOpen("lose") ? "lose"
                                                                              : "";
        // Has to come before the save check further down, which looks at the last write and would
        // otherwise miss the one made at quit.
        app.Quit();
        const auto& t = app.world().time();
        out << "sim: " << t.frameCount << " frames, " << t.unscaledTime << " s";
        // The database may not exist, and then the level is left out. Levels are stored from 0 and
        // shown from 1, so a stored 4 prints as level 5.
        if (Database::instance)
            out << ", level " << platform::SaturatingAdd(Database::instance->database.currentLevel, 1);
        if (!stoppedAt.empty()) out << ", stopped at the " << stoppedAt << " popup";
        out << "\n";
        // A failed dump or save returns 1 even if the popup was missed too, so exit code 3 means
        // that the popup was the one thing wrong.
        if (!options.dumpFile.empty() && !WriteDumpFile(app.session(), options.dumpFile, err)) return 1;
        if (!ReportUnsavedRun(app.store(), "throng sim: ", err)) return 1;
        // A run that never reached the popup it waited for did not do what was asked.
        if (!options.until.empty() && !reached) {
            err << "throng sim: no " << options.until << " popup within " << options.seconds << " s\n";
            return 3;
        }
        return 0;
    } catch (const StartupError& e) {
        ReportStartupError(err, "throng sim: ", e);
        return 1;
    } catch (const platform::LoadError& e) {
        err << "throng sim: " << e.what() << "\n";
        return 1;
    }
}

// Sorts the line into options, which may stand anywhere, and plain words: the verb, the key and
// the value. The verb and the number of words together then choose the action.
int RunPrefs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage = kPrefsUsage;
    std::vector<std::string> words;
    std::string dataDir = GameApp::PlayerDataDir();
    enum class Kind { Text, Int, Float };
    std::optional<Kind> kind;  // unset: the type the key holds, else a text
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (IsHelp(args[i])) {
            out << usage;
            return 0;
        }
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) {
                err << "throng prefs: --data-dir needs a value\n" << usage;
                return 2;
            }
            dataDir = args[++i];
        } else if (args[i] == "--int") {
            kind = Kind::Int;
        } else if (args[i] == "--float") {
            kind = Kind::Float;
        } else if (args[i] == "--text") {
            kind = Kind::Text;
        } else {
            // Unknown options are kept as words too. That lets "set KEY -5" store a negative
            // number, while a mistyped option makes the word count wrong and ends at the usage.
            words.push_back(args[i]);
        }
    }
    if (words.empty()) {
        err << usage;
        return 2;
    }
    const std::string& verb = words[0];
    const std::filesystem::path file = std::filesystem::path(dataDir) / "store.sqlite";
    // Reading a store that is not there must not make one (nor its folder, if the name is a typo).
    if (verb != "set") {
        // With an error code, exists() reports a path it cannot examine as absent instead of
        // throwing, so that case gets the same message as a missing store.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            err << "throng prefs: no store at " << file.string() << "\n";
            return 1;
        }
    }
    try {
        platform::KeyValueStore store(file);
        if (verb == "list" && words.size() == 1) {
            for (const auto& e : store.Entries())
                out << e.key << " (" << platform::ToString(e.type) << ") = " << e.value << "\n";
            return 0;
        }
        if (verb == "get" && words.size() == 2) {
            for (const auto& e : store.Entries()) {
                if (e.key == words[1]) {
                    // Prints the bare value with no key or type, unlike `list`, so a script can
                    // use the output directly.
                    out << e.value << "\n";
                    return 0;
                }
            }
            err << "throng prefs: no key '" << words[1] << "'\n";
            return 1;
        }
        if (verb == "set" && words.size() == 3) {
            const std::string& key = words[1];
            const std::string& value = words[2];
            // A number stays a number unless told otherwise.
            if (!kind) {
                kind = Kind::Text;
                for (const auto& e : store.Entries()) {
                    if (e.key != key) continue;
                    if (e.type == platform::ValueType::Int) kind = Kind::Int;
                    if (e.type == platform::ValueType::Float) kind = Kind::Float;
                }
            }
            try {
                // Parsing comes before the store call, so a bad number leaves the old value in
                // place. An Int must fit 32 bits: 2147483647 is accepted and 2147483648 is not.
                switch (*kind) {
                    case Kind::Text: store.SetString(key, value); break;
                    case Kind::Int: store.SetInt(key, ParseNumber<std::int32_t>("--int", value)); break;
                    case Kind::Float: store.SetFloat(key, ParseFloat(value)); break;
                }
            } catch (const UsageError&) {
                // Text is stored without parsing, so just Int and Float can get here and two
                // wordings are enough.
                err << "throng prefs: '" << value << "' is not " << (kind == Kind::Int ? "a whole number" : "a number")
                    << " (--text stores it as a text)\n";
                return 2;
            }
            return ReportUnsavedRun(store, "throng prefs: ", err) ? 0 : 1;
        }
    } catch (const platform::StoreError& e) {
        err << "throng prefs: " << e.what() << "\n";
        return 1;
    }
    // Reached by an unknown verb and by a known one with the wrong number of words, such as "get"
    // without a key.
    err << usage;
    return 2;
}

// Tries a real window first and turns to the simulation if no display can be opened. The exit code
// is then that of RunSim, including 3 if the bot meets no popup.
int RunWindowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        out << kWindowUsage << kWindowStatsUsage;
        return 0;
    }
    WindowRunOptions options;
    try {
        options = ParseWindowOptions(args);
    } catch (const UsageError& e) {
        err << "throng window: " << e.what() << "\n" << kWindowUsage << kWindowStatsUsage;
        return 2;
    }
    StopSignals signals;
    WindowOutcome outcome = WindowOutcome::Ran;
    const int code = RunWindow(options, gStopRequested, out, err, outcome);
    // The code alone cannot tell the two cases apart, because RunWindow also returns 0 when there
    // is no display.
    if (outcome == WindowOutcome::Ran) return code;
    // With no display the bot shows the game up to its first popup. The player's own save is
    // not theirs to play on: a temporary one serves unless a folder was named.
    std::vector<std::string> sim{"--until", "popup", "--bot"};
    // The size, time limit and statistics options are not passed on. With --until and no
    // --seconds, the simulation gets the 600 s limit.
    if (!options.dataDir.empty()) sim.insert(sim.end(), {"--data-dir", options.dataDir});
    if (!options.dumpFile.empty()) sim.insert(sim.end(), {"--dump", options.dumpFile});
    if (!options.layoutFile.empty()) sim.insert(sim.end(), {"--layout", options.layoutFile});
    if (options.level) sim.insert(sim.end(), {"--level", std::to_string(*options.level)});
    return RunSim(sim, out, err);
}

// Takes out the two options that `shot` adds and leaves the others, in their order, to the parser
// of `sim`. "--level 3 --out a.png --seconds 5" hands on "--level 3 --seconds 5".
int RunShotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        out << kShotUsage;
        return 0;
    }
    ShotOptions options;
    try {
        std::vector<std::string> simArgs;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--stats") {
                options.stats = true;
            } else if (args[i] == "--out") {
                if (i + 1 >= args.size()) throw UsageError("--out needs a value");
                options.outFile = args[++i];
            } else {
                simArgs.push_back(args[i]);
            }
        }
        // Thrown inside the try block so that a missing output file is reported with the usage,
        // and before any drawing is set up.
        if (options.outFile.empty()) throw UsageError("--out FILE.png is required");
        options.run = ParseSimOptions(simArgs);
    } catch (const UsageError& e) {
        err << "throng shot: " << e.what() << "\n" << kShotUsage;
        return 2;
    }
    return RunShot(options, out, err);
}

namespace {

// Warnings reach the user's stderr as well as the log for as long as a command runs.
class WarningsTo {
public:
    // The console holds a bare pointer, so the stream must outlive this object. The destructor
    // sets null and not the earlier stream, so two of these should not overlap; copying is off
    // because a copy's end would cut the warnings short.
    explicit WarningsTo(std::ostream* stream) { platform::Console::SetWarningStream(stream); }
    ~WarningsTo() { platform::Console::SetWarningStream(nullptr); }
    WarningsTo(const WarningsTo&) = delete;
    WarningsTo& operator=(const WarningsTo&) = delete;
};

}  // namespace

// Expects the words after the program name, so args[0] is the command. No words at all means a
// window with default options.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        const WarningsTo warnings(&err);
        return RunWindowCommand({}, out, err);
    }
    const std::string& command = args[0];
    // --quiet keeps warnings in the log only, wherever it stands after the command.
    std::vector<std::string> rest;
    bool quiet = false;
    for (auto it = args.begin() + 1; it != args.end(); ++it) {
        if (*it == "--quiet") quiet = true;
        else rest.push_back(*it);
    }
    // Needs a name to last until the command returns; an unnamed temporary would reset the stream
    // at the end of this line.
    const WarningsTo warnings(quiet ? nullptr : &err);
    if (command == "sim") return RunSim(rest, out, err);
    if (command == "window") return RunWindowCommand(rest, out, err);
    if (command == "shot") return RunShotCommand(rest, out, err);
    if (command == "prefs") return RunPrefs(rest, out, err);
    if (command == "levels") {
        // Help for `levels` is answered here, before RunLevels sees the words, while `sim`,
        // `window`, `shot` and `prefs` look for it themselves.
        if (std::any_of(rest.begin(), rest.end(), IsHelp)) {
            out << "usage: throng levels check [FILE...]\n";
            return 0;
        }
        return RunLevels(rest, out, err);
    }
    if (command == "autoplay") return RunAutoplay(rest, out, err);
    // Concerns a help word in the command's own place. In "throng sim --help" the command is sim,
    // which prints just its own usage.
    if (IsHelp(command) || command == "help") {
        out << "usage: throng [window ... | sim ... | shot ... | autoplay ... | levels check ... | prefs ...] "
               "[--quiet]\n"
            << kWindowUsage << kWindowStatsUsage << kSimUsage << kShotUsage << kPrefsUsage
            << "every command: -h or --help shows its usage; --quiet keeps warnings off stderr\n";
        return 0;
    }
    err << "throng: unknown command '" << command << "' (throng --help lists them)\n";
    return 2;
}
