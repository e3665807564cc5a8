// The commands that draw: the game in a window, and a picture of a simulated moment.
#pragma once

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/game_session.h"

struct WindowRunOptions {
    // Measurement: at quit, one line of what the frames cost, counting those drawn once the
    // game has run statsAfter seconds.
    bool stats = false;
    double statsAfter = 0.0;
    std::string dataDir;   // the player's own when empty
    std::string dumpFile;  // written at quit
    int width = 540;       // window points (portrait 9:16)
    int height = 960;
    std::optional<double> seconds;  // quit after this much of the game's real time
    std::string layoutFile;         // a level file played instead of the twelve layouts
    std::optional<int> level;       // the saved currentLevel, set before the game scene loads
};

enum class WindowOutcome { Ran, NoDisplay };

// Plays in a window until it is closed or `stop` is set (signals). Returns the exit code;
// `outcome` says NoDisplay, after one line on `err`, when there is no display to open one on.
int RunWindow(const WindowRunOptions& options, const std::atomic<bool>& stop, std::ostream& out, std::ostream& err,
              WindowOutcome& outcome);

struct ShotOptions {
    RunOptions run;
    std::string outFile;
    bool stats = false;
};

// Simulates to run.seconds exactly as `throng sim` does, draws that moment offscreen at the
// simulated screen's size and writes it as a PNG.
int RunShot(const ShotOptions& options, std::ostream& out, std::ostream& err);

// Writes the session's dump as indented JSON; false, after one line on `err`, when it cannot.
bool WriteDumpFile(const GameSession& session, const std::string& file, std::ostream& err);
