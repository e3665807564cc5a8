// The level checker: broken drafts are refused with the file and the JSON path of the fault,
// the twelve layouts pass, and the simulator refuses a draft the checker refuses.
#include <gtest/gtest.h>

#include <sstream>

#include "app/commands.h"
#include "app/game_components.h"
#include "app/level_check.h"
#include "platform/host/platform_components.h"
#include "platform/scene/component_registry.h"

namespace {

// The checker puts the path it was given at the front of each message, so the tests build their
// expected text from this same string. Spelling the path another way would break the prefix
// comparisons.
std::string Fixture(const std::string& name) { return std::string(THRONG_FIXTURES) + "/levels/" + name; }

// Registers the platform's and the game's component types in the shared registry before each test.
// The drafts name components by type, and the checks for unknown components and fields need the
// real types to compare against.
class LevelCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RegisterPlatformComponents(platform::ComponentRegistry::Instance());
        RegisterGameComponents();
    }
};

TEST_F(LevelCheckTest, EachBrokenDraftIsReportedAtItsFileAndJsonPath) {
    struct Case {
        const char* file;
        const char* where;  // the JSON path and the start of the message
    };
    // Each fixture holds exactly one fault, because the loop demands exactly one problem. A second
    // fault in a file would fail the case even if the expected one were reported.
    for (const Case c : {
             Case{"gate_at_centre.json", "/children/0/children/1/position: a gate at x = 0"},
             Case{"no_end_point.json", "/: no end point"},
             Case{"no_boss.json", "/: no boss"},
             Case{"end_without_squad.json", "/children/1/children/0: the end point's first child must be the squad"},
             Case{"unknown_component.json", "/children/0/children/0/components/1: unknown component 'PortalControler'"},
             Case{"unknown_field.json",
                  "/children/1/children/0/components/0/enemyCount: unknown field 'enemyCount' of "
                  "EnemyGroupEndingController"},
             Case{"wrong_type.json", "/children/0/children/1/components/0/totalCount: expected a whole number"},
         }) {
        const std::vector<std::string> problems = CheckLevelFile(Fixture(c.file));
        // An assertion that ends the test, since the next line indexes the first problem.
        ASSERT_EQ(problems.size(), 1u) << c.file;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. The rest of the message is free to change.
        EXPECT_EQ(problems[0].rfind(Fixture(c.file) + ": " + c.where, 0), 0u) << problems[0];
    }
    // The control case: a draft without faults gives an empty list.
    EXPECT_TRUE(CheckLevelFile(Fixture("valid.json")).empty());
}

TEST_F(LevelCheckTest, TheTwelveLayoutsPass) {
    const auto files = LevelLayoutFiles();
    // Guards the loop below, which would pass without checking a thing if the list came back
    // empty.
    ASSERT_EQ(files.size(), 12u);
    for (const std::string& file : files) {
        const auto problems = CheckLevelFile(file);
        EXPECT_TRUE(problems.empty()) << file << ": " << (problems.empty() ? "" : problems[0]);
    }
}

TEST_F(LevelCheckTest, TheCommandPrintsOneLinePerProblemAndFailsOnAny) {
    std::ostringstream out, err;
    // One valid draft and two broken ones: the valid draft neither hides the failure nor adds a
    // line, so the result is 1 and the error stream holds two lines, one for each broken file.
    EXPECT_EQ(
        RunCommandLine({"levels", "check", Fixture("valid.json"), Fixture("no_boss.json"), Fixture("wrong_type.json")},
                       out, err),
        1);
    std::istringstream lines(err.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(line.starts_with(Fixture("no_boss.json")) || line.starts_with(Fixture("wrong_type.json"))) << line;
        ++count;
    }
    EXPECT_EQ(count, 2);

    std::ostringstream out2, err2;
    // With no files named, the command still succeeds and writes no errors.
    EXPECT_EQ(RunCommandLine({"levels", "check"}, out2, err2), 0) << err2.str();
    EXPECT_EQ(err2.str(), "");
    // An unknown subcommand gives 2, distinct from the 1 for faulty drafts. It shares the streams
    // above, so it has to come after the check that the error stream is empty.
    EXPECT_EQ(RunCommandLine({"levels", "lint"}, out2, err2), 2);
}

TEST_F(LevelCheckTest, TheSimulatorRefusesABrokenDraftWithTheCheckersMessage) {
    std::ostringstream out, err;
    EXPECT_EQ(RunSim({"--layout", Fixture("gate_at_centre.json"), "--seconds", "1"}, out, err), 1);
    EXPECT_EQ(
        err.str().rfind("throng sim: " + Fixture("gate_at_centre.json") + ": /children/0/children/1/position: ", 0), 0u)
        << err.str();
    std::ostringstream out2, err2;
    // The same arguments with a valid layout succeed, so the refusal above comes from the draft
    // and not from the options.
    EXPECT_EQ(RunSim({"--layout", Fixture("valid.json"), "--seconds", "1"}, out2, err2), 0) << err2.str();
}

}  // namespace
