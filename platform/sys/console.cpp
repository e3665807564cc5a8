#include "platform/sys/console.h"

#include <cstdio>
#include <iostream>

namespace platform {
namespace {

// One growing buffer instead of a string per line keeps logging free of allocations
// once the buffer has grown to the session's size. Only the last kMaxLines lines are shown;
// older ones are dropped in batches, so the buffer holds at most a quarter more.
struct ConsoleState {
    // Room for the first thousands of lines, made at start-up rather than in play.
    ConsoleState() {
        text.reserve(std::size_t{64} * 4096);
        lineStarts.reserve(4096);
    }

    std::string text;
    std::vector<size_t> lineStarts;
    bool echo = false;
    std::ostream* warnings = nullptr;

    [[nodiscard]] size_t Hidden() const {
        return lineStarts.size() > Console::kMaxLines ? lineStarts.size() - Console::kMaxLines : 0;
    }
    // Drops the lines no longer shown.
    void Compact() {
        const size_t hidden = Hidden();
        if (hidden == 0) return;
        const size_t cut = lineStarts[hidden];
        text.erase(0, cut);
        lineStarts.erase(lineStarts.begin(), lineStarts.begin() + static_cast<std::ptrdiff_t>(hidden));
        for (size_t& start : lineStarts) start -= cut;
    }
};

ConsoleState& State() {
    static ConsoleState state;
    return state;
}

}  // namespace

void Console::Log(std::string_view line) {
    ConsoleState& state = State();
    if (state.lineStarts.size() >= kMaxLines + kMaxLines / 4) state.Compact();
    state.lineStarts.push_back(state.text.size());
    state.text.append(line);
    state.text.push_back('\n');
    if (state.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

void Console::Warn(std::string_view line) {
    Log(line);
    ConsoleState& state = State();
    // An echoing console has written it to stderr already.
    if (state.warnings != nullptr && !(state.echo && state.warnings == &std::cerr)) {
        *state.warnings << line << '\n' << std::flush;
    }
}

void Console::SetWarningStream(std::ostream* stream) { State().warnings = stream; }

void Console::SetEcho(bool echo) { State().echo = echo; }

bool Console::Echo() { return State().echo; }

size_t Console::LineCount() { return State().lineStarts.size() - State().Hidden(); }

std::string_view Console::Line(size_t index) {
    const ConsoleState& state = State();
    index += state.Hidden();
    if (index >= state.lineStarts.size()) return {};
    const size_t start = state.lineStarts[index];
    const size_t end = index + 1 < state.lineStarts.size() ? state.lineStarts[index + 1] : state.text.size();
    return std::string_view(state.text).substr(start, end - start - 1);
}

std::vector<std::string_view> Console::Lines() {
    std::vector<std::string_view> lines;
    lines.reserve(LineCount());
    for (size_t i = 0; i < LineCount(); ++i) lines.push_back(Line(i));
    return lines;
}

const std::string& Console::Text() {
    ConsoleState& state = State();
    state.Compact();
    return state.text;
}

void Console::Clear() {
    ConsoleState& state = State();
    state.text.clear();
    state.lineStarts.clear();
}

}  // namespace platform
