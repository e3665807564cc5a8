/*
 * Tests the local social service on a queue that the test steps frame by frame, with no real
 * waiting. Initialisation is asynchronous: a request completes in a later frame, and the
 * configured number of failures is used up before one succeeds. After success, calls are written
 * to both the console and a shared report log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frames.h"
#include "platform/services/local_social.h"
#include "platform/sys/console.h"

namespace platform {
namespace {

using nlohmann::ordered_json;
using testing::Frames;

class SocialTest : public ::testing::Test {
protected:
    SocialTest() { Console::Clear(); }
    ~SocialTest() override { Console::Clear(); }

    // Members are built in the order they are declared, so the queue has to come before the frames
    // that use it, and the clock before the log.
    MainThreadQueue queue;
    Frames frames{queue, 0.1};
    SimulatedClock clock{0};
    std::shared_ptr<ReportLog> log = std::make_shared<ReportLog>("", clock);
};

// The expected outcomes also set how many attempts are made: {2, {false, false, true}} means three
// calls, the third of which succeeds.
struct InitCase {
    int failures;
    std::vector<bool> initialisedAfterEachTry;
    friend void PrintTo(const InitCase& c, std::ostream* os) { *os << "failures " << c.failures; }
};

class SocialInitTest : public SocialTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(SocialInitTest, EachAttemptCompletesInALaterFrameAndSucceedsOnceTheFailuresAreUsedUp) {
    LocalSocial social(queue, log, SocialSettings{.initDelay = 0.2, .initFailures = GetParam().failures});
    std::vector<bool> outcomes;
    for (std::size_t i = 0; i < GetParam().initialisedAfterEachTry.size(); ++i) {
        // The callback refers to this flag, which lives for one pass of the loop, so the pass
        // waits for completion before it ends.
        bool done = false;
        social.Initialize([&] {
            done = true;
            outcomes.push_back(social.IsInitialized());
        });
        // One frame is 0.1 s, half of the 0.2 s delay, so the attempt must still be pending.
        frames.Step();
        EXPECT_FALSE(done) << "0.2 s delay";
        EXPECT_TRUE(frames.StepUntil([&] { return done; }, 10));
    }
    EXPECT_EQ(outcomes, GetParam().initialisedAfterEachTry);
}

// The case {0, {true, true}} also shows that a further Initialize on a service that is already
// initialised still calls back.
INSTANTIATE_TEST_SUITE_P(Failures, SocialInitTest,
                         ::testing::Values(InitCase{0, {true, true}}, InitCase{2, {false, false, true}},
                                           InitCase{-1, {false, false, false}}),
                         [](const auto& test) {
                             // googletest doesn't allow a minus sign in a test name, so -1 can't
                             // become "Fail-1".
                             return test.param.failures < 0 ? std::string("Always")
                                                            : "Fail" + std::to_string(test.param.failures);
                         });

TEST_F(SocialTest, CallsGoToTheConsoleAndTheReportLogOnceInitialised) {
    LocalSocial social(queue, log, SocialSettings{.initDelay = 0.0});
    social.ActivateApp();  // before initialisation: dropped
    // A call made too early leaves no report, but the console still gets a line naming it.
    EXPECT_TRUE(log->Reports().empty());
    ASSERT_EQ(Console::LineCount(), 1u);
    EXPECT_NE(Console::Line(0).find("activate_app"), std::string_view::npos);

    social.Initialize({});
    // Even a delay of zero doesn't complete within the Initialize call, so frames have to pass
    // first.
    frames.Step(2);
    ASSERT_TRUE(social.IsInitialized());
    Console::Clear();
    social.ActivateApp();
    social.SetAdvertiserTrackingEnabled(true);
    // The level is the text "3" and the value is a number. The JSON must keep them apart, with
    // quotes around the first and none around the second.
    const std::vector<EventParam> params = {{"level", std::string("3")}, {"value", 2.5}};
    social.LogAppEvent("level_up", params);

    // ordered_json keeps its keys in the order they were added and compares them in that order, so
    // this also fixes the sequence kind, name, params.
    EXPECT_EQ(
        log->Reports(),
        (std::vector<ordered_json>{
            ordered_json::parse(R"({"kind": "social", "name": "activate_app", "params": {}})"),
            ordered_json::parse(R"({"kind": "social", "name": "advertiser_tracking", "params": {"enabled": true}})"),
            ordered_json::parse(R"({"kind": "social", "name": "level_up", "params": {"level": "3", "value": 2.5}})"),
        }));
    EXPECT_EQ(Console::LineCount(), 3u);
    EXPECT_EQ(Console::Line(2), R"([social] level_up {"level":"3","value":2.5})");
}

}  // namespace
}  // namespace platform
