// The `throng` command line. Each command returns the process exit code and writes its
// messages to the given streams, so tests can run commands in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunWindowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunShotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunPrefs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
