/*
 * Checks how a JSON settings file turns into a ServicesSettings value and what reaches the console
 * when part of it can't be used. The tests write files into a temporary directory, call
 * LoadServicesSettings, then compare the result with settings built by hand and count console
 * lines. A load that prints nothing was accepted whole, while a faulty file here yields a single
 * line and falls back to defaults for the faulty part. The console is shared by the process, so
 * lines left by an earlier load would spoil a later count unless cleared first.
 */
#include "platform/services/services_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "../audio/temp_dir.h"
#include "platform/sys/console.h"

namespace platform {
namespace {

using testing::TempDir;

void Write(const std::filesystem::path& file, std::string_view text) { std::ofstream(file) << text; }

// Clears the console on both sides of a test: before, so that line counts start from zero, and
// after, so that no line reaches the next suite.
class ServicesSettingsTest : public ::testing::Test {
protected:
    ServicesSettingsTest() { Console::Clear(); }
    ~ServicesSettingsTest() override { Console::Clear(); }
    TempDir dir;
};

TEST_F(ServicesSettingsTest, ReadsEverySettingAndLetsAFormatOverrideTheCommonAdSettings) {
    // services.json refers to this file by its bare name, so it has to lie in the same directory
    // for the values to be found.
    Write(dir.path() / "served.json", R"({"ads_interval": 35, "label": "x"})");
    Write(dir.path() / "services.json", R"({
    "analytics": {"readiness": "fail", "delay": 2},
    "remote_config": {"fetch": "throttled", "latency": 0.5, "throttle_seconds": 60, "values_file": "served.json"},
    "ads": {
      "sdk_key": "key", "units": {"interstitial": "i1", "interstitial_start": "i2", "rewarded": "r1", "banner": "b1"},
      "init_delay": 0.1, "fill": 0.5, "load_latency": 3, "network": "Net", "revenue": 0.05,
      "rewarded": {"fill": [false, true], "display_failure_rate": 1, "skip_rate": 0.25, "load_error_rate": 0.5},
      "banner": {"revenue": 0.001}
    },
    "device": {"reachability": "none"},
    "social": {"init_delay": 1, "init_failures": "always"}
  })");
    // The file exists, so the second argument has no effect on the result. An empty console
    // afterwards shows that every key was known and every value was in range.
    const ServicesSettings s = LoadServicesSettings(dir.path() / "services.json", true);
    EXPECT_EQ(Console::LineCount(), 0u) << Console::Text();

    EXPECT_EQ(s.analytics, (AnalyticsSettings{.ready = false, .readinessDelay = 2}));
    EXPECT_EQ(s.remoteConfig.fetch, FetchBehaviour::Throttled);
    EXPECT_EQ(s.remoteConfig.latency, 0.5);
    EXPECT_EQ(s.remoteConfig.throttleSeconds, 60);
    // A JSON integer is held as a double, so 35 compares equal to 35.0, while a JSON text is held
    // as a std::string.
    EXPECT_EQ(s.remoteConfig.values, (ConfigValues{{"ads_interval", 35.0}, {"label", std::string("x")}}));
    EXPECT_EQ(s.ads.account, (AdAccount{"key", "i1", "i2", "r1", "b1"}));
    EXPECT_EQ(s.ads.initDelay, 0.1);

    // Keys written directly under "ads" form the base of all three formats, and a format's own
    // object replaces single fields of it. Rewarded therefore keeps fill.probability 0.5 from the
    // base even though its own "fill" list sets the sequence, and banner differs from the base by
    // its revenue alone.
    AdFormatSettings common;
    common.fill.probability = 0.5;
    common.loadLatency = 3;
    common.network = "Net";
    common.revenue = 0.05;
    AdFormatSettings rewarded = common;
    rewarded.fill.sequence = {false, true};
    rewarded.displayFailureRate = 1;
    rewarded.skipRate = 0.25;
    rewarded.loadErrorRate = 0.5;
    AdFormatSettings banner = common;
    banner.revenue = 0.001;
    // The JSON has no "interstitial" object under "ads", so this format must equal the common
    // settings unchanged.
    EXPECT_EQ(s.ads.interstitial, common);
    EXPECT_EQ(s.ads.rewarded, rewarded);
    EXPECT_EQ(s.ads.banner, banner);

    EXPECT_EQ(s.device.reachability, NetworkReachability::NotReachable);
    // The word "always" is stored as -1, a count of failures that is never used up.
    EXPECT_EQ(s.social, (SocialSettings{.initDelay = 1, .initFailures = -1}));
}

TEST_F(ServicesSettingsTest, AMissingFileGivesTheDefaultsAndIsReportedOnlyWhenRequired) {
    // Without the second argument a missing file is a normal state: the defaults come back and
    // nothing is printed. With true, the same result comes with one line that names the file.
    EXPECT_EQ(LoadServicesSettings(dir.path() / "services.json"), ServicesSettings{});
    EXPECT_EQ(Console::LineCount(), 0u);
    EXPECT_EQ(LoadServicesSettings(dir.path() / "named.json", true), ServicesSettings{});
    // ASSERT rather than EXPECT, so the test stops here if there is no line and Line(0) is read
    // only when it exists.
    ASSERT_EQ(Console::LineCount(), 1u);
    EXPECT_NE(Console::Line(0).find("named.json"), std::string_view::npos);
}

struct MalformedCase {
    const char* name;
    const char* text;
    const char* fault;  // expected in the console line
    // googletest finds this function through the argument's type and prints the case name in
    // failure messages instead of the raw bytes of the struct.
    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class MalformedSettingsTest : public ServicesSettingsTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedSettingsTest, GivesTheDefaultsWithOneLineNamingTheFileAndTheFault) {
    const auto file = dir.path() / "services.json";
    Write(file, GetParam().text);
    // No case text holds a second, usable setting next to the faulty one, so the whole result
    // equals the defaults, whether one setting or the entire file was turned down.
    EXPECT_EQ(LoadServicesSettings(file), ServicesSettings{});
    ASSERT_EQ(Console::LineCount(), 1u);
    const std::string_view line = Console::Line(0);
    EXPECT_NE(line.find(file.string()), std::string_view::npos) << line;
    EXPECT_NE(line.find(GetParam().fault), std::string_view::npos) << line;
}

// The expected faults are fragments, searched for anywhere in the line. A setting is named by its
// dotted path from the root, and list entries count from zero: in [true, 1] the second entry is
// wrong, hence fill[1]. SharedUnit sets just the rewarded id, so the clash it expects is with an
// id that another format has by default.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedSettingsTest,
    ::testing::Values(
        MalformedCase{"NotJson", R"({"analytics": {"delay": 1,}})", "line 1"},
        MalformedCase{"Empty", "", "unexpected end of input"},
        MalformedCase{"NotAnObject", "[1, 2]", "expected an object, found array"},
        MalformedCase{"UnknownKey", R"({"ads": {"rewarded": {"fil": 1}}})", "ads.rewarded.fil: unknown setting"},
        MalformedCase{"WrongType", R"({"analytics": {"delay": "soon"}})", "analytics.delay: expected a number"},
        MalformedCase{"OutOfRange", R"({"ads": {"display_failure_rate": 1.5}})",
                      "ads.display_failure_rate: expected a number from 0 to 1"},
        MalformedCase{"NegativeDelay", R"({"social": {"init_delay": -1}})", "social.init_delay"},
        MalformedCase{"BadChoice", R"({"remote_config": {"fetch": "maybe"}})",
                      "remote_config.fetch: expected one of \"success\""},
        MalformedCase{"BadFillEntry", R"({"ads": {"banner": {"fill": [true, 1]}}})",
                      "ads.banner.fill[1]: expected true or false"},
        MalformedCase{"BadFailureCount", R"({"social": {"init_failures": -3}})", "social.init_failures"},
        MalformedCase{"EmptyUnit", R"({"ads": {"units": {"rewarded": ""}}})",
                      "ads.units.rewarded: expected a non-empty text"},
        MalformedCase{"SharedUnit", R"({"ads": {"units": {"rewarded": "00000000000000a1"}}})",
                      "ads.units: one unit id serves two formats"},
        MalformedCase{"ValuesTwice", R"({"remote_config": {"values": {}, "values_file": "v.json"}})",
                      "either values or values_file"},
        MalformedCase{"ValueNotNumberOrText", R"({"remote_config": {"values": {"ui_snow": true}}})",
                      "remote_config.values.ui_snow"}),
    [](const auto& test) { return std::string(test.param.name); });

// The list under ui_snow spoils the whole served file, so even the valid ads_interval 35 is
// dropped. The latency of 2 comes from services.json and must survive.
TEST_F(ServicesSettingsTest, AMalformedServedValuesFileServesNothingAndKeepsTheOtherSettings) {
    Write(dir.path() / "served.json", R"({"ads_interval": 35, "ui_snow": [1]})");
    Write(dir.path() / "services.json", R"({"remote_config": {"latency": 2, "values_file": "served.json"}})");
    const ServicesSettings s = LoadServicesSettings(dir.path() / "services.json");
    EXPECT_TRUE(s.remoteConfig.values.empty());
    EXPECT_EQ(s.remoteConfig.latency, 2);
    ASSERT_EQ(Console::LineCount(), 1u);
    // The line has to name served.json and give the key path from that file's own root, without a
    // remote_config prefix.
    EXPECT_NE(Console::Line(0).find((dir.path() / "served.json").string() + ": ui_snow: expected a number or a text"),
              std::string_view::npos)
        << Console::Line(0);

    // Without this the line from the first load would still be counted below.
    Console::Clear();
    Write(dir.path() / "services.json", R"({"remote_config": {"values_file": "absent.json"}})");
    // The second argument is left out, yet the absent values file is reported, because
    // services.json asks for it by name.
    EXPECT_TRUE(LoadServicesSettings(dir.path() / "services.json").remoteConfig.values.empty());
    ASSERT_EQ(Console::LineCount(), 1u);
    EXPECT_NE(Console::Line(0).find("absent.json: cannot be read"), std::string_view::npos) << Console::Line(0);
}

// Each text holds one fault between good settings. The fault must cost its own setting and nothing
// else, whether it is a value out of range, a clash between units, an unknown key or a section of
// the wrong type.
TEST_F(ServicesSettingsTest, EachSettingStandsOrFallsOnItsOwn) {
    struct Case {
        const char* text;
        const char* fault;  // the one line, after the file's name
    };
    for (
        const Case c : {
            Case{R"({"ads": {"display_failure_rate": 1.5, "skip_rate": 0.5}, "social": {"init_delay": 2}})",
                 ": ads.display_failure_rate: expected a number from 0 to 1, found 1.5; using its default"},
            Case{
                R"({"ads": {"skip_rate": 0.5, "units": {"rewarded": "00000000000000a1"}}, "social": {"init_delay": 2}})",
                ": ads.units: one unit id serves two formats; using its default"},
            Case{R"({"ads": {"skip_rate": 0.5, "fil": 1}, "social": {"init_delay": 2}})",
                 ": ads.fil: unknown setting; ignored"},
            Case{R"({"ads": {"skip_rate": 0.5}, "device": 3, "social": {"init_delay": 2}})",
                 ": device: expected an object, found number; using its default"},
        }) {
        // The fixture clears the console once per test, not once per case, so the loop has to do
        // it to count one line each time.
        Console::Clear();
        const auto file = dir.path() / "services.json";
        Write(file, c.text);
        const ServicesSettings s = LoadServicesSettings(file);
        // skip_rate is written at the "ads" level and read back through rewarded, which shows that
        // the common value still reaches a format beside the fault.
        EXPECT_EQ(s.ads.rewarded.skipRate, 0.5) << c.text;
        // The rate of 1.5 is neither kept nor cut down to 1: it returns to its default of 0.
        EXPECT_EQ(s.ads.rewarded.displayFailureRate, 0) << c.text;
        EXPECT_EQ(s.ads.account, AdSettings{}.account) << c.text;
        EXPECT_EQ(s.social.initDelay, 2) << c.text;
        ASSERT_EQ(Console::LineCount(), 1u) << c.text << Console::Text();
        // The full line is compared here, so a change to the prefix, the path or the wording of a
        // fault breaks this test.
        EXPECT_EQ(Console::Line(0), "[services] " + file.string() + c.fault);
    }
}

// The largest finite double is about 1.8e308, so 1e400 has no finite value. The fault must be laid
// to served.json and leave the latency from services.json alone.
TEST_F(ServicesSettingsTest, ANumberBeyondADoubleInTheServedValuesNamesThatFile) {
    Write(dir.path() / "served.json", R"({"ads_interval": 1e400})");
    Write(dir.path() / "services.json", R"({"remote_config": {"latency": 2, "values_file": "served.json"}})");
    const ServicesSettings s = LoadServicesSettings(dir.path() / "services.json");
    EXPECT_EQ(s.remoteConfig.latency, 2);
    EXPECT_TRUE(s.remoteConfig.values.empty());
    ASSERT_EQ(Console::LineCount(), 1u);
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(Console::Line(0).rfind("[services] " + (dir.path() / "served.json").string() + ": ", 0), 0u)
        << Console::Line(0);
}

TEST_F(ServicesSettingsTest, EveryExampleInTheDocumentationLoadsAndChangesSomething) {
    std::ifstream doc(std::filesystem::path(THRONG_ASSET_DIR).parent_path() / "docs" / "services.md");
    // Stops at once if the document can't be opened, since the loop below would then find no
    // examples.
    ASSERT_TRUE(doc);
    // An example whose values file is remote_values.json needs it beside services.json, or its
    // load would print a line.
    Write(dir.path() / "remote_values.json", R"({"ads_interval": 30})");
    int examples = 0;
    std::string line;
    while (std::getline(doc, line)) {
        // Only a line that is exactly this fence opens an example. The inner loop then reads
        // through the closing fence, so the outer loop goes on after it.
        if (line != "```json") continue;
        std::string example;
        while (std::getline(doc, line) && line != "```") example += line + "\n";
        Write(dir.path() / "services.json", example);
        // A result unlike the defaults shows that the example had an effect, and the silent
        // console shows that no part of it was turned down.
        EXPECT_NE(LoadServicesSettings(dir.path() / "services.json"), ServicesSettings{}) << example;
        EXPECT_EQ(Console::LineCount(), 0u) << example << Console::Text();
        Console::Clear();
        ++examples;
    }
    // Keeps the test from passing without checking anything, should the document lose its fenced
    // examples.
    EXPECT_GT(examples, 0);
}

}  // namespace
}  // namespace platform
