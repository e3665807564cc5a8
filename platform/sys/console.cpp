#include "platform/sys/console.h"

#include <cstdio>

namespace platform {

namespace {
std::vector<std::string>& Storage() {
    static std::vector<std::string> lines;
    return lines;
}
bool gEcho = false;
}  // namespace

void Console::Log(std::string_view line) {
    Storage().emplace_back(line);
    if (gEcho) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}
const std::vector<std::string>& Console::Lines() { return Storage(); }
void Console::Clear() { Storage().clear(); }
void Console::SetEcho(bool echo) { gEcho = echo; }

}  // namespace platform
