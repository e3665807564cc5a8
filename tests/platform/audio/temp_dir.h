// A directory of its own for each test, removed afterwards (ctest runs tests in parallel).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace platform::testing {

// Names the directory after the running test and the process, as in throng-Suite-Test-1234. Two of
// these in one test would share a path, and the second would wipe the first.
class TempDir {
public:
    TempDir() {
        // There is a current test only while one runs, so create this in a test body or a fixture,
        // not as a global.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / ("throng-" + std::string(info->test_suite_name()) + "-" +
                                                          info->name() + "-" + std::to_string(::getpid()));
        // Process ids are reused, so files from an earlier run may still be there.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // Takes the error instead of throwing, because an exception leaving a destructor ends the
        // program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace platform::testing
