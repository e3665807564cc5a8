// Whole runs through GameApp in a data directory of the test's own, at a fixed local time.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/game_app.h"
#include "platform/audio/temp_dir.h"
#include "platform/sys/clock.h"

class SimFixture : public ::testing::Test {
protected:
    // Local date and time to ticks, with the seconds at zero.
    static std::int64_t At(int y, int mo, int d, int h, int mi) {
        return platform::TicksFromCivil({y, mo, d, h, mi, 0});
    }
    RunOptions Options(double seconds) const {
        RunOptions o;
        o.seconds = seconds;
        o.dataDir = dir().string();
        o.nowLocalTicks = At(2026, 12, 1, 9, 0);
        return o;
    }
    // The temporary stream closes at the end of the statement, so the text is on file before a run
    // starts. An existing file is replaced.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(dir() / name) << text; }
    [[nodiscard]] const std::filesystem::path& dir() const { return dataDir.path(); }
    // Matches whole console lines, not parts of them. The dump must have a "console" entry, since
    // a lookup in a const object cannot add one.
    static bool Logged(const nlohmann::ordered_json& dump, const std::string& line) {
        for (const auto& l : dump["console"]) {
            if (l == line) return true;
        }
        return false;
    }
    platform::testing::TempDir dataDir;
};
