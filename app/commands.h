// The `throng` command line. Each command returns the process exit code and writes its
// messages to the given streams, so tests can run commands in-process.
#pragma once

#include <iosfwd>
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
