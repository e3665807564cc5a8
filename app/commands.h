// The `throng` command line. Each command returns the process exit code and writes its
// messages to the given streams, so tests can run commands in-process.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class KeyValueStore;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunWindowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunShotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunPrefs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// False, with a line on `err` naming the store and the error, when the store's last write did
// not commit (a run whose final save failed must not look like a success).
bool ReportUnsavedRun(const platform::KeyValueStore& store, std::string_view prefix, std::ostream& err);

// Option values that `sim`, `shot` and `autoplay` read alike; nothing when `text` is not one,
// and then the message to show.
[[nodiscard]] std::optional<std::uint64_t> ParseSeedValue(const std::string& text);
[[nodiscard]] std::string SeedExpects(const std::string& text);
// Seconds (0.02) or a fraction (1/50), above 0 and at most 1.
[[nodiscard]] std::optional<double> ParseFrameTime(const std::string& text);
[[nodiscard]] std::string FrameTimeExpects(const std::string& text);
// "-h" or "--help": every command answers with its usage.
[[nodiscard]] bool IsHelp(const std::string& arg);
