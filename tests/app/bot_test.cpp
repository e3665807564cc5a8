// The bot plays every layout through the pointer alone and reaches each end point; without it
// the same layouts punish a crowd that never steers. The balance test pins the fights the
// layouts are tuned for, so a change to content or rules that breaks them fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bot.h"
#include "app/commands.h"
#include "platform/audio/temp_dir.h"
#include "platform/store/key_value_store.h"

namespace {

TEST(BotTest, AutoplayPlaysTwelveLevelsInARowThroughThePopupsAndKeepsWhatItEarned) {
    platform::testing::TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(RunAutoplay({"--levels", "12", "--data-dir", dir.path().string()}, out, err), 0)
        << out.str() << err.str();
    std::istringstream table(out.str());
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line.rfind("level", 0), 0u) << line;
    int paid = 0;
    for (int level = 1; level <= 12; ++level) {
        ASSERT_TRUE(std::getline(table, line));
        std::istringstream row(line);
        int shown = 0, layout = 0, crowd = 0, reward = 0;
        std::string result, seconds, unit, skip;
        row >> shown >> layout >> crowd >> result >> seconds >> unit;
        // against, alive, cost, fight, decided and popup come before the reward.
        for (int i = 0; i < 10; ++i) row >> skip;
        row >> reward;
        EXPECT_EQ(shown, level) << line;
        EXPECT_EQ(layout, level) << line;
        EXPECT_EQ(result, "win") << line;
        // Good play arrives with a crowd well above the one member it starts with.
        EXPECT_GT(crowd, 30) << line;
        // 50 coins a level, times the needle's 2 to 5 when the bot watched the ad.
        EXPECT_EQ(reward % (50 * level), 0) << line;
        EXPECT_GE(reward, 50 * level) << line;
        EXPECT_LE(reward, 250 * level) << line;
        paid += reward;
    }
    // The saved record, read back from the store the run left behind.
    platform::KeyValueStore store(dir.path() / "store.sqlite");
    const auto saved = nlohmann::ordered_json::parse(store.GetString("DATABASE"));
    EXPECT_EQ(saved["currentLevel"], 12) << "the player sees level 13";
    EXPECT_EQ(saved["currentCoin"], paid);
    ASSERT_TRUE(std::getline(table, line));
    EXPECT_EQ(line, "level 13 (saved 12), coins " + std::to_string(paid) + " (paid " + std::to_string(paid) + ")");
}

// One row of the detailed table: the bot's crowd at the end point and what the fight left.
struct FightRow {
    int level = 0;
    int crowd = 0;
    std::string result;
    int alive = 0;
    double afterDecided = 0;
};

std::vector<FightRow> ReadFightRows(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line.rfind("level", 0) != 0) {}
    std::vector<FightRow> rows;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        FightRow r;
        std::string layout, seconds, unit, against, cost, percent, fight, fightUnit;
        row >> r.level >> layout >> r.crowd >> r.result >> seconds >> unit >> against >> r.alive >> cost >> percent >>
            fight >> fightUnit >> r.afterDecided;
        rows.push_back(r);
    }
    return rows;
}

TEST(BotTest, FightsDecideAndSkillMatters) {
    // Each level from a fresh save: squad fights cost the bot 15-60 % of the crowd it brings,
    // boss fights leave it 20-60 %, and neither goes on more than 4 s once decided.
    std::ostringstream bot, err;
    ASSERT_EQ(RunAutoplay({"--players", "bot"}, bot, err), 0) << bot.str() << err.str();
    const auto rows = ReadFightRows(bot.str());
    ASSERT_EQ(rows.size(), 12u) << bot.str();
    for (const FightRow& r : rows) {
        SCOPED_TRACE(bot.str());
        EXPECT_EQ(r.result, "win") << "level " << r.level;
        ASSERT_GT(r.crowd, 0) << "level " << r.level;
        const double share = 100.0 * r.alive / r.crowd;
        const bool boss = r.level % 3 == 0;
        EXPECT_GE(share, boss ? 20.0 : 40.0) << "level " << r.level;
        EXPECT_LE(share, boss ? 60.0 : 85.0) << "level " << r.level;
        EXPECT_LE(r.afterDecided, 4.0) << "level " << r.level;
    }
    // The bosses are the peaks: each leaves the bot less than the squad levels beside it.
    for (const int boss : {3, 6, 9, 12}) {
        const FightRow& b = rows[boss - 1];
        const FightRow& before = rows[boss - 2];
        EXPECT_LT(b.alive * before.crowd, before.alive * b.crowd) << "level " << boss;
    }

    std::ostringstream table;
    ASSERT_EQ(RunAutoplay({"--players", "random,passive"}, table, err), 0) << err.str();
    std::istringstream in(table.str());
    std::string header, line;
    std::getline(in, header);
    for (const auto& [player, least, most] : {std::tuple{"random", 3, 9}, std::tuple{"passive", 0, 2}}) {
        ASSERT_TRUE(std::getline(in, line)) << table.str();
        EXPECT_EQ(line.rfind(player, 0), 0u) << line;
        const int wins = std::stoi(line.substr(line.rfind(' ') + 1));
        EXPECT_GE(wins, least) << line;
        EXPECT_LE(wins, most) << line;
    }
}

TEST(BotTest, AutoplayIsRepeatable) {
    std::ostringstream a, b, err;
    RunAutoplay({"--levels", "2", "--seed", "7", "--dt", "1/30"}, a, err);
    RunAutoplay({"--levels", "2", "--seed", "7", "--dt", "1/30"}, b, err);
    EXPECT_EQ(a.str(), b.str());
}

TEST(BotTest, BadOptionsAreUsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--levels", "0"}, std::vector<std::string>{"--dt", "2"},
          std::vector<std::string>{"--levels"}, std::vector<std::string>{"--speed", "3"},
          std::vector<std::string>{"--player", "good"}, std::vector<std::string>{"--players", "bot,"},
          std::vector<std::string>{"--players", "bot", "--data-dir", "x"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(
                      [&] {
                          std::vector<std::string> all{"autoplay"};
                          all.insert(all.end(), args.begin(), args.end());
                          return all;
                      }(),
                      out, err),
                  2)
            << args[0];
    }
}

TEST(BotTest, SimWithTheBotStartsAndSteersThroughThePointer) {
    std::ostringstream out, err;
    const std::string dump = ::testing::TempDir() + "bot-sim.json";
    // Level 7's first gates are x2 | +10 with the leader on the left: the bot crosses to +10.
    ASSERT_EQ(RunSim({"--level", "6", "--bot", "--seconds", "6", "--dump", dump}, out, err), 0) << err.str();
    std::ifstream in(dump);
    const auto game = nlohmann::ordered_json::parse(in)["game"];
    EXPECT_TRUE(game["isStart"]);
    // Ten joined on the right; a member or two may already be heading back for the next pair.
    EXPECT_EQ(game["totalCountLeft"].get<int>() + game["totalCountRight"].get<int>(), 11);
    EXPECT_GE(game["totalCountRight"].get<int>(), 9);
}

TEST(BotTest, TheBotTakesTheCrowdOffThePitsSide) {
    // The leader starts in the left half, and the draft's pit is on the left: unsteered, it falls.
    const std::string layout = std::string(THRONG_FIXTURES) + "/levels/pit_on_the_left.json";
    const std::string dump = ::testing::TempDir() + "bot-pit.json";
    for (const bool bot : {false, true}) {
        std::vector<std::string> args{"--layout", layout, "--seconds", "10", "--dump", dump};
        if (bot) {
            args.push_back("--bot");
        } else {
            const std::string input = ::testing::TempDir() + "bot-pit-input.json";
            std::ofstream(input) << R"([{"t": 2, "type": "click", "target": "ButtonStart"}])";
            args.insert(args.end(), {"--input", input});
        }
        std::ostringstream out, err;
        ASSERT_EQ(RunSim(args, out, err), 0) << err.str();
        std::ifstream in(dump);
        const auto game = nlohmann::ordered_json::parse(in)["game"];
        EXPECT_TRUE(game["isStart"]) << bot;
        EXPECT_EQ(game["totalCountLeft"], 0) << bot;
        EXPECT_EQ(game["totalCountRight"], bot ? 1 : 0) << "the leader " << (bot ? "dodges" : "falls");
    }
}

TEST(BotTest, AGateLabelTheBotCannotReadIsReportedOnce) {
    const std::string layout = std::string(THRONG_FIXTURES) + "/levels/gate_without_label.json";
    const std::string dump = ::testing::TempDir() + "bot-unreadable.json";
    std::ostringstream out, err;
    ASSERT_EQ(RunSim({"--layout", layout, "--bot", "--seconds", "5", "--dump", dump}, out, err), 0) << err.str();
    std::ifstream in(dump);
    const auto console = nlohmann::ordered_json::parse(in)["console"];
    int reports = 0;
    for (const auto& line : console) {
        if (line.get<std::string>() == "bot: cannot read the gate label '' of Gate Left") ++reports;
    }
    EXPECT_EQ(reports, 1);
}

}  // namespace
