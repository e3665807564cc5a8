/*
 * Checks the console's stored lines through its static calls: which survive once the limit is
 * passed, how they read back singly, as a list and as one text, and when they are echoed to
 * stderr. Lines and the echo switch are shared by the whole process, so the fixture clears the
 * lines around each test and switches echo off afterwards; otherwise the counts asserted here
 * would depend on the tests run before.
 */
#include "platform/sys/console.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { Console::Clear(); }
    void TearDown() override {
        Console::SetEcho(false);
        Console::Clear();
    }
};

TEST_F(ConsoleTest, KeepsOnlyTheLatestLinesOfALongRun) {
    const size_t total = Console::kMaxLines * 5 / 2;
    for (size_t i = 0; i < total; ++i) Console::Log("line " + std::to_string(i));
    ASSERT_EQ(Console::LineCount(), Console::kMaxLines);
    const std::string first = "line " + std::to_string(total - Console::kMaxLines);
    EXPECT_EQ(Console::Line(0), first);
    EXPECT_EQ(Console::Lines().back(), "line " + std::to_string(total - 1));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the oldest kept line.
    EXPECT_EQ(Console::Text().rfind(first + "\n", 0), 0u);
    EXPECT_EQ(Console::Line(0), first) << "reading the text keeps the lines shown";
}

TEST_F(ConsoleTest, KeepsLinesInOrder) {
    const std::string longLine(300, 'x');  // past any small-string buffer
    Console::Log("first");
    Console::Log("");
    Console::Log(longLine);
    Console::Log("last");
    ASSERT_EQ(Console::LineCount(), 4u);
    EXPECT_EQ(Console::Lines(), (std::vector<std::string_view>{"first", "", longLine, "last"}));
    EXPECT_EQ(Console::Line(2), longLine);
    // An index one past the end gives empty text rather than a failure.
    EXPECT_EQ(Console::Line(4), "");
    EXPECT_EQ(Console::Text(), "first\n\n" + longLine + "\nlast\n");

    Console::Clear();
    EXPECT_EQ(Console::LineCount(), 0u);
    EXPECT_TRUE(Console::Text().empty());
    Console::Log("after clear");
    EXPECT_EQ(Console::Lines(), (std::vector<std::string_view>{"after clear"}));
}

TEST_F(ConsoleTest, EchoesToStderrOnlyWhenSwitchedOn) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "Node's stderr cannot be captured in-process";
#endif
    ::testing::internal::CaptureStderr();
    Console::Log("quiet");
    Console::SetEcho(true);
    Console::Log("loud");
    Console::SetEcho(false);
    Console::Log("quiet again");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "loud\n");
    // Echo decides only what reaches stderr; the two quiet lines are stored as well.
    EXPECT_EQ(Console::LineCount(), 3u);
}

}  // namespace
}  // namespace platform
