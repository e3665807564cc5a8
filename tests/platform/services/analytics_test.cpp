/*
 * Checks the local analytics service from two sides: the readiness answer and the report log. An
 * answer travels through a MainThreadQueue, so a completion arrives only while Frames steps that
 * queue, and the tests can name the exact frame. Reports go from the service, or straight from a
 * test, into a ReportLog, which writes a JSON line with the time added and keeps the report in
 * memory without it; the tests read both back. No test here advances its simulated clock, so one
 * time string fits all lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../audio/temp_dir.h"
#include "frames.h"
#include "platform/services/local_analytics.h"
#include "platform/sys/console.h"
#include "support/allocation_counter.h"

namespace platform {
namespace {

using nlohmann::ordered_json;
using testing::Frames;
using testing::TempDir;

// A file that can't be opened gives an empty list, because the first getline fails; a missing log
// thus shows as a mismatch in the caller's comparison.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// 2024-03-01 12:34:56 local.
const int64_t kStart = TicksFromCivil({2024, 3, 1, 12, 34, 56});

struct ReadinessCase {
    bool ready;
    DependencyStatus expected;
    friend void PrintTo(const ReadinessCase& c, std::ostream* os) { *os << ToString(c.expected); }
};

class ReadinessTest : public ::testing::TestWithParam<ReadinessCase> {};

TEST_P(ReadinessTest, WorkerSetsTheFlagAtItsTimeAndTheCompletionFollowsOnTheMainThreadAFrameLater) {
    MainThreadQueue queue;
    SimulatedClock clock(kStart);
    LocalAnalytics analytics(queue, std::make_shared<ReportLog>("", clock),
                             AnalyticsSettings{.ready = GetParam().ready, .readinessDelay = 0.5});
    // 0.125 and its multiples are exact in binary, so the fourth step lands on exactly 0.5 s and
    // rounding can't move the answer to another frame.
    Frames frames(queue, 0.125);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::int64_t> answeredAt;
    std::int64_t flagSeenAt = -1;
    DependencyStatus answer = DependencyStatus::Pending;
    bool onMainThread = false;

    analytics.CheckReadiness([&](DependencyStatus status) {
        answer = status;
        answeredAt.push_back(frames.frame());
        onMainThread = std::this_thread::get_id() == mainThread;
        EXPECT_EQ(analytics.Readiness(), status) << "the flag is set before the completion runs";
    });
    EXPECT_EQ(analytics.Readiness(), DependencyStatus::Pending);
    // Eight frames run past the expected fifth, so a completion called twice would add a second
    // entry to answeredAt and fail the comparison with a single 5.
    for (int i = 0; i < 8; ++i) {
        frames.Step();
        if (flagSeenAt < 0 && analytics.Readiness() != DependencyStatus::Pending) flagSeenAt = frames.frame();
    }
    // 0.5 s at 0.125 s a frame: the worker answers in frame 4, the completion runs in frame 5.
    EXPECT_EQ(flagSeenAt, 4);
    EXPECT_EQ(answeredAt, std::vector<std::int64_t>{5});
    EXPECT_EQ(answer, GetParam().expected);
    EXPECT_TRUE(onMainThread);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ReadinessTest,
                         ::testing::Values(ReadinessCase{true, DependencyStatus::Available},
                                           ReadinessCase{false, DependencyStatus::Unavailable}),
                         [](const auto& test) { return std::string(ToString(test.param.expected)); });

TEST(AnalyticsTest, ReadinessCompletionIsDroppedWithItsOwnerAndAPendingCheckDiesWithTheService) {
    MainThreadQueue queue;
    SimulatedClock clock(kStart);
    Frames frames(queue);
    int calls = 0;
    {
        LocalAnalytics analytics(queue, std::make_shared<ReportLog>("", clock), AnalyticsSettings{.readinessDelay = 0});
        auto owner = std::make_shared<int>();
        // Two checks are in flight, one tied to an owner and one free. The owner goes after the
        // answer but before the queued completions run, so only the free one counts and calls is
        // 1. This also shows that a waiting completion doesn't keep its owner alive.
        analytics.CheckReadiness([&](DependencyStatus) { ++calls; }, owner);
        analytics.CheckReadiness([&](DependencyStatus) { ++calls; });
        frames.Step();  // answered by the worker; completions are queued
        owner.reset();
        frames.Step(3);
        EXPECT_EQ(calls, 1);

        analytics.CheckReadiness([&](DependencyStatus) { ++calls; });  // never answered: the service goes
    }
    // The last check got no frame before its service was destroyed. calls and queue outlive that
    // scope, so a stray completion would be counted here.
    frames.Step(3);
    EXPECT_EQ(calls, 1);
}

TEST(AnalyticsTest, WritesEachReportAsOneJsonLineWithItsTimeAndKeepsItWithoutTheTime) {
    TempDir dir;
    MainThreadQueue queue;
    SimulatedClock clock(kStart);
    const std::string time = FormatIsoWithOffset(clock.Now());
    {
        LocalAnalytics analytics(queue, std::make_shared<ReportLog>(dir.path(), clock));
        const std::vector<EventParam> params = {
            {"level", std::string("12")}, {"value", 0.25}, {"action_name", std::string("")}};
        analytics.LogEvent("level_status", params);
        analytics.LogEvent("fs_session_1");
        analytics.SetUserProperty("time_play", "305");

        const std::vector<ordered_json> expected = {
            ordered_json::parse(
                R"({"kind": "event", "name": "level_status", "params": {"level": "12", "value": 0.25, "action_name": ""}})"),
            ordered_json::parse(R"({"kind": "event", "name": "fs_session_1", "params": {}})"),
            ordered_json::parse(R"({"kind": "user_property", "name": "time_play", "value": "305"})"),
        };
        EXPECT_EQ(analytics.Reports(), expected);
    }
    {
        LocalAnalytics again(queue, std::make_shared<ReportLog>(dir.path(), clock));  // the next run appends
        again.LogEvent("paid_ad_impression");
    }
    // The file name is spelled out and the lines are compared as raw text, which fixes the compact
    // spacing and the order of members as well. The fourth line comes from the second log, so
    // opening the directory again must not truncate the file.
    EXPECT_EQ(
        ReadLines(dir.path() / "analytics.jsonl"),
        (std::vector<std::string>{
            R"({"kind":"event","name":"level_status","params":{"level":"12","value":0.25,"action_name":""},"time":")" +
                time + "\"}",
            R"({"kind":"event","name":"fs_session_1","params":{},"time":")" + time + "\"}",
            R"({"kind":"user_property","name":"time_play","value":"305","time":")" + time + "\"}",
            R"({"kind":"event","name":"paid_ad_impression","params":{},"time":")" + time + "\"}",
        }));
}

TEST(AnalyticsTest, EachLineIsTheReportWithItsTimeAddedAsTheLastMember) {
    TempDir dir;
    SimulatedClock clock(kStart);
    const std::string time = FormatIsoWithOffset(clock.Now());
    // These are the edge cases of adding a time. The empty object gains its first member, the
    // third report has its given time overwritten where it stands, and the null one becomes an
    // object, since operator[] on a null value creates one. The second holds a \xff byte, which is
    // not valid UTF-8 and must still give a line.
    const std::vector<ordered_json> reports = {
        ordered_json::object(),
        {{"kind", "event"}, {"name", std::string("bad \xff name \xc3\xa9")}, {"params", {{"n", 1.5}, {"q", "\"x\""}}}},
        {{"kind", "event"}, {"time", "given"}, {"name", "keeps its place"}},
        ordered_json(),
    };
    {
        ReportLog log(dir.path(), clock);
        for (const ordered_json& r : reports) log.Append(r);
    }
    std::vector<std::string> expected;
    for (ordered_json r : reports) {
        r["time"] = time;
        expected.push_back(DumpLine(r));
    }
    EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl"), expected);
}

// Events and user properties are written without building their JSON: the lines and the
// reports kept must be those of the JSON the report stands for, whatever its texts and numbers.
TEST(AnalyticsTest, ReportsWrittenWithoutJsonAreThoseOfTheirJson) {
    // \xff can't occur in UTF-8 at all, and the \xc3 after it opens a two-byte sequence that the
    // space breaks off. The later \xc3\xa9 is a complete character. Quote, backslash, tab, newline
    // and \x07 need escapes in JSON.
    const std::string awkward = "quote \" slash \\ tab \t nl \n bell \x07 del \x7f bad \xff\xc3 ok \xc3\xa9 end";
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::string name;
        std::vector<EventParam> params;
    };
    // JSON has no NaN or infinity, and nlohmann dumps both as null, so the direct writer must do
    // the same. In the repeated case x goes from 1.0 to "two" and y from "first" to 4.0, so the
    // params end as x "two", y 4.0, z 5.0.
    const std::vector<Case> cases = {
        {"no params", "fs_session_1", {}},
        {"texts", awkward, {{awkward, awkward}, {"", std::string()}}},
        {"numbers", "n", {{"a", 0.1}, {"b", -0.0}, {"c", 1e300}, {"d", 3.0}, {"e", 5e-324}, {"f", -2.5e-7}}},
        {"not finite", "n", {{"nan", std::numeric_limits<double>::quiet_NaN()}, {"inf", inf}, {"-inf", -inf}}},
        {"a repeated name keeps its place and takes the last value",
         "r",
         {{"x", 1.0}, {"y", std::string("first")}, {"x", std::string("two")}, {"y", 4.0}, {"z", 5.0}}},
    };
    TempDir fast, slow;
    SimulatedClock clock(kStart);
    ReportLog log(fast.path(), clock), reference(slow.path(), clock);
    for (const Case& c : cases) {
        log.AppendWithParams("event", c.name, c.params);
        reference.Append(ordered_json{{"kind", "event"}, {"name", c.name}, {"params", ParamsToJson(c.params)}});
    }
    log.AppendUserProperty(awkward, awkward);
    reference.Append(ordered_json{{"kind", "user_property"}, {"name", awkward}, {"value", awkward}});
    EXPECT_EQ(ReadLines(fast.path() / kAnalyticsLogFileName), ReadLines(slow.path() / kAnalyticsLogFileName));
    const std::vector<ordered_json> kept = log.Reports(), expected = reference.Reports();
    // The extra report is the user property. A wrong size must stop the test here, because the
    // loop uses positions in kept to index expected.
    ASSERT_EQ(kept.size(), cases.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i < cases.size() ? cases[i].what : "user property");
        // As text, so that NaN equals NaN; and the name as raw bytes, which are not UTF-8.
        EXPECT_EQ(kept[i].dump(-1, ' ', true, ordered_json::error_handler_t::ignore),
                  expected[i].dump(-1, ' ', true, ordered_json::error_handler_t::ignore));
        // The dumps above leave out invalid bytes, so names that differ only in those would look
        // alike there.
        EXPECT_EQ(kept[i]["name"].get<std::string>(), expected[i]["name"].get<std::string>());
    }
}

// Memory gives back every report as it was appended: the kind of each number, texts that are
// not UTF-8, nesting.
TEST(AnalyticsTest, ReportsComeBackAsTheyWereAppended) {
    SimulatedClock clock(kStart);
    ReportLog log("", clock);
    const std::vector<ordered_json> reports = {
        ordered_json::object(),
        ordered_json(),
        {{"i", -3}, {"u", 18446744073709551615ull}, {"f", 2.0}, {"b", false}, {"t", true}, {"z", nullptr}},
        {{"bad", std::string("\xff\xfe")}, {"nested", {{"a", ordered_json::array({1, "two", {{"x", 3.5}}})}}}},
        ordered_json::array({ordered_json::object(), ordered_json::array()}),
        ordered_json::binary({1, 2, 3}, 42),
    };
    for (const ordered_json& r : reports) log.Append(r);
    const std::vector<ordered_json> kept = log.Reports();
    ASSERT_EQ(kept.size(), reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(kept[i], reports[i]) << i;
        // nlohmann compares numbers by value across kinds, so 2.0 equals 2 and the check above
        // can't tell them apart. This line covers the outermost type, and the checks after the
        // loop cover the numbers inside report 2.
        EXPECT_EQ(kept[i].type(), reports[i].type()) << i;
    }
    EXPECT_EQ(kept[2]["i"].type(), ordered_json::value_t::number_integer);
    EXPECT_EQ(kept[2]["u"].type(), ordered_json::value_t::number_unsigned);
    EXPECT_EQ(kept[2]["f"].type(), ordered_json::value_t::number_float);
    EXPECT_EQ(kept[3]["bad"].get<std::string>(), "\xff\xfe");
}

// A report in play asks the heap for nothing: its line and its memory were set aside at start.
TEST(AnalyticsTest, AnEventOrUserPropertyAllocatesNothingOnceTheLogIsOpen) {
    TempDir dir;
    SimulatedClock clock(kStart);
    ReportLog log(dir.path(), clock);
    // Built before the count starts, because the vector and its texts allocate. The long texts
    // here and in the loop don't fit common short string buffers, so copying one into a new
    // std::string would show in the count.
    const std::vector<EventParam> params = {{"ad_network", std::string("a network name longer than sixteen")},
                                            {"revenue", 0.0123}};
    log.AppendWithParams("event", "first, which opens the file", params);
    const alloc_count::Scope scope;
    for (int i = 0; i < 50; ++i) {
        log.AppendWithParams("event", "paid_ad_impression_of_a_long_name", params);
        log.AppendUserProperty("time_play", "a value longer than the short string room");
    }
    // The count is read before Reports is called, since that returns a filled vector and so
    // allocates. 101 is the opening report plus 50 rounds of two.
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(log.Reports().size(), 101u);
}

TEST(AnalyticsTest, AnUnwritableLogSaysSoOnceAndKeepsReportsInMemory) {
    TempDir dir;
    std::ofstream(dir.path() / "blocker") << "a file where the data directory should be";
    // Console keeps its lines across tests, so earlier ones must go first for the count of one to
    // hold.
    Console::Clear();
    SimulatedClock clock(kStart);
    ReportLog log(dir.path() / "blocker", clock);
    log.Append(ordered_json{{"kind", "event"}});
    log.Append(ordered_json{{"kind", "event"}});
    EXPECT_EQ(log.Reports().size(), 2u);
    ASSERT_EQ(Console::LineCount(), 1u);
    EXPECT_NE(Console::Line(0).find("blocker"), std::string_view::npos);
    Console::Clear();
}

TEST(AnalyticsTest, MemoryKeepsTheLatestReportsAndTheFileKeepsThemAll) {
    TempDir dir;
    SimulatedClock clock(kStart);
    ReportLog log(dir.path(), clock);
    // Two and a half times the limit turns the memory over more than once and stops between
    // multiples of it. Were the limit 100, 250 reports would go in and those with n from 150 to
    // 249 would remain.
    const std::size_t total = ReportLog::kMaxReports * 5 / 2;
    for (std::size_t i = 0; i < total; ++i) log.Append(ordered_json{{"n", i}});
    ASSERT_EQ(log.Reports().size(), ReportLog::kMaxReports);
    EXPECT_EQ(log.Reports().front()["n"], total - ReportLog::kMaxReports);
    EXPECT_EQ(log.Reports().back()["n"], total - 1);
    // The log is still open here, so the lines must have reached the file without waiting for it
    // to close.
    EXPECT_EQ(ReadLines(dir.path() / kAnalyticsLogFileName).size(), total);
}

TEST(AnalyticsTest, TimesCarryTheirUtcOffset) {
    struct Case {
        int64_t offsetMinutes;
        const char* expected;
    };
    // The first member is already local time, so 12:34:56 stays and only the suffix changes. The
    // sign covers the whole offset: -210 minutes is 3 hours and 30 minutes behind, written -03:30.
    for (const Case& c : {Case{0, "2024-03-01T12:34:56+00:00"}, Case{330, "2024-03-01T12:34:56+05:30"},
                          Case{-210, "2024-03-01T12:34:56-03:30"}}) {
        EXPECT_EQ(FormatIsoWithOffset({kStart, c.offsetMinutes * kTicksPerMinute}), c.expected);
    }
}

}  // namespace
}  // namespace platform
