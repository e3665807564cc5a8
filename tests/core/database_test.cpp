// The saved record: fresh install, stored texts good and bad, days since the first start,
// play time, and the coin and skin operations.
#include <gtest/gtest.h>

#include <string>

#include "app/game_components.h"
#include "core/database.h"
#include "platform/scene/component_registry.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// Start of a fresh record as stored, up to the opening quote of the lastActiveTime value. It stops
// there because that value depends on the clock. Tests compare it as a prefix, which pins the
// member order and the compact form as well as the values; session starts at 1, not 0.
constexpr const char* kFreshOrder =
    R"({"currentLevel":0,"currentCoin":0,"sound":true,"music":true,"removeAds":false,"timePlay":0,)"
    R"("loopLevel":0,"countFullAds":0,"countRewardAds":0,"session":1,"lastActiveTime":")";

// Each test puts texts into Prefs, starts a Database on them, and then checks the loaded record,
// the console lines and what was written back. GoogleTest builds a new fixture, and so a new
// engine, per test; loops inside a test have to clear the world, and where it matters the console
// and Prefs, themselves.
class DatabaseTest : public ::testing::Test {
protected:
    // Loading is done by the time AddComponent returns, with no frame run, so the Prefs a test
    // relies on must be set before this call. The reference is good until the world is destroyed.
    Database& Start() {
        GameObject& o = engine.world.CreateObject("Database");
        return o.AddComponent<Database>();
    }
    // Matches a part of a line, for messages that contain a key with a changing moment in it.
    bool ConsoleHasPart(std::string_view part) const {
        for (auto l : Console::Lines()) {
            if (l.find(part) != std::string_view::npos) return true;
        }
        return false;
    }
    // Compares whole lines, so that "dayActive 1" is not satisfied by "dayActive 10".
    bool ConsoleHas(std::string_view line) const {
        for (auto l : Console::Lines()) {
            if (l == line) return true;
        }
        return false;
    }
    TestEngine engine;
};

TEST_F(DatabaseTest, FreshInstallStoresTheFreshRecordAndTheFirstStartDate) {
    Database& db = Start();
    EXPECT_TRUE(ConsoleHas("init data"));
    EXPECT_TRUE(db.isFirstSession);
    EXPECT_EQ(db.dayActive, 0);
    const std::string stored = Prefs::GetString("DATABASE");
    // A search backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(stored.rfind(kFreshOrder, 0), 0u) << stored;
    EXPECT_EQ(stored.find(' '), std::string::npos);
    EXPECT_EQ(stored.find("listLevelSkinStatus\""), std::string::npos);
    // The tail begins with the quote that closes lastActiveTime, so it and the prefix together fix
    // the text on both sides of the changing number. Levels 0 to 10 give eleven current skins and
    // eleven lists, and each fresh list holds a single 0.
    const std::string tail =
        R"(","currentUpgradeTime":0,"currentUpgradeIncome":0,"arLevelSkinCurrentID":[0,0,0,0,0,0,0,0,0,0,0],)"
        R"("listSkinStatusLevel0":[0],"listSkinStatusLevel1":[0],"listSkinStatusLevel2":[0],)"
        R"("listSkinStatusLevel3":[0],"listSkinStatusLevel4":[0],"listSkinStatusLevel5":[0],)"
        R"("listSkinStatusLevel6":[0],"listSkinStatusLevel7":[0],"listSkinStatusLevel8":[0],)"
        R"("listSkinStatusLevel9":[0],"listSkinStatusLevel10":[0],"currentTimeWatchAds":0,"timeToSpinFree":0,)"
        R"("currentKey":0,"currentTimeOpenChest":0})";
    EXPECT_NE(stored.find(tail), std::string::npos) << stored;
    // The save moment in the binary date form: a local kind, so negative.
    EXPECT_EQ(db.database.lastActiveTime.front(), '-');
    // No frame has run since the start, so the clock still shows the moment of the save and the
    // values can be compared exactly.
    EXPECT_EQ(std::stoll(db.database.lastActiveTime), ToBinaryLocal(engine.clock.Now()));
    EXPECT_EQ(Prefs::GetString("DATE_INITIALIZED"), "12/01/2026 09:00:00");
}

TEST_F(DatabaseTest, DaysSinceTheFirstStartAreWholeDaysTruncated) {
    struct Case {
        const char* firstStart;
        int expected;
    };
    // Now is 12/01/2026 09:00:00.
    for (const Case c : {Case{"11/30/2026 03:00:00", 1},      // 30 hours
                         Case{"11/29/2026 09:01:00", 1},      // 47 h 59 min
                         Case{"11/29/2026 09:00:00", 2},      // 48 hours
                         Case{"12/02/2026 09:00:00", -1}}) {  // clock set back a day
        // Without this, the "dayActive 1" line of the first case would satisfy the second case
        // even if it logged nothing.
        Console::Clear();
        // The previous start also left a saved record behind. Clearing everything makes each case
        // depend on its first start date alone.
        Prefs::DeleteAll();
        Prefs::SetString("DATE_INITIALIZED", c.firstStart);
        Database& db = Start();
        EXPECT_EQ(db.dayActive, c.expected) << c.firstStart;
        EXPECT_TRUE(ConsoleHas("dayActive " + std::to_string(c.expected))) << c.firstStart;
        engine.world.DestroyAll();
    }
}

TEST_F(DatabaseTest, AnUnreadableFirstStartDateGivesNoCount) {
    Prefs::SetString("DATE_INITIALIZED", "yesterday-ish");
    Database& db = Start();
    EXPECT_EQ(db.dayActive, 0);
    // A count of 0 alone could also mean a first start today; the absence of the log line shows
    // that nothing was counted.
    for (auto l : Console::Lines()) EXPECT_EQ(l.rfind("dayActive", 0), std::string_view::npos);
    // The text that could not be read stays as it was and is not replaced by today's date.
    EXPECT_EQ(Prefs::GetString("DATE_INITIALIZED"), "yesterday-ish");
}

TEST_F(DatabaseTest, StoredTextsLoadMemberByMember) {
    struct Case {
        const char* name;
        const char* text;
        int level;
        int coin;
        bool removeAds;
        int session;
    };
    // Members are judged one by one, and a refused or absent one keeps its fresh value, which is 1
    // for session. In "wrong type" session 9 still loads beside three refused members. In "out of
    // range" the coin value is 2^32, which would wrap to 0, and the session is one below the
    // smallest 32-bit int.
    const Case cases[] = {
        {"complete", R"({"currentLevel":4,"currentCoin":250,"removeAds":true,"session":3})", 4, 250, true, 3},
        {"member missing", R"({"currentLevel":4,"currentCoin":250})", 4, 250, false, 1},
        {"extra member", R"({"currentLevel":2,"skinOfTheWeek":7,"nested":{"a":[1]}})", 2, 0, false, 1},
        {"wrong type", R"({"currentLevel":"5","currentCoin":12.5,"removeAds":1,"session":9})", 0, 0, false, 9},
        {"out of range", R"({"currentLevel":3,"currentCoin":4294967296,"session":-2147483649})", 3, 0, false, 1},
    };
    for (const Case& c : cases) {
        Prefs::SetString("DATABASE", c.text);
        Database& db = Start();
        // A stored record of whatever quality means the game has been started before.
        EXPECT_FALSE(db.isFirstSession) << c.name;
        EXPECT_EQ(db.database.currentLevel, c.level) << c.name;
        EXPECT_EQ(db.database.currentCoin, c.coin) << c.name;
        EXPECT_EQ(db.database.removeAds, c.removeAds) << c.name;
        EXPECT_EQ(db.database.session, c.session) << c.name;
        engine.world.DestroyAll();
    }
}

TEST_F(DatabaseTest, AStoredLevelOutsideItsRangeLoadsAsItsClamp) {
    struct Case {
        const char* text;
        int level;
        bool noted;
    };
    // The range is 0 to 1000000 with both ends allowed: 1000000 itself loads without a note, while
    // -5 becomes 0 and the largest int becomes 1000000, each with a note in the console.
    for (const Case c : {Case{R"({"currentLevel":-5})", 0, true}, Case{R"({"currentLevel":2147483647})", 1000000, true},
                         Case{R"({"currentLevel":1000000})", 1000000, false}}) {
        Console::Clear();
        Prefs::SetString("DATABASE", c.text);
        Database& db = Start();
        EXPECT_EQ(db.database.currentLevel, c.level) << c.text;
        bool noted = false;
        for (auto l : Console::Lines()) noted |= l.starts_with("saved currentLevel ");
        EXPECT_EQ(noted, c.noted) << c.text;
        engine.world.DestroyAll();
    }
}

TEST_F(DatabaseTest, AMemberNotTakenKeepsTheWholeOldTextAsABackup) {
    struct Case {
        const char* text;
        int coin;
        const char* refused;  // nullptr: everything was taken, no backup
    };
    // What counts is the value, not how it is written: 400.0 is a whole number and loads as 400. A
    // fraction, a quoted number and 1e10, which does not fit an int, are refused. The last case
    // refuses two members, and the message lists both.
    for (const Case c : {Case{R"({"currentLevel":3,"currentCoin":400.0})", 400, nullptr},
                         Case{R"({"currentLevel":3,"currentCoin":400.5})", 0, "currentCoin"},
                         Case{R"({"currentLevel":3,"currentCoin":"400"})", 0, "currentCoin"},
                         Case{R"({"currentLevel":3,"currentCoin":1e10})", 0, "currentCoin"},
                         Case{R"({"currentLevel":3,"removeAds":1,"listSkinStatusLevel4":[1,"x"]})", 0,
                              "removeAds, listSkinStatusLevel4"}}) {
        Console::Clear();
        // The clock stands still between cases, so a backup left by an earlier case would sit
        // under the very key this one checks.
        Prefs::DeleteAll();
        Prefs::SetString("DATABASE", c.text);
        Database& db = Start();
        EXPECT_EQ(db.database.currentLevel, 3) << c.text;
        EXPECT_EQ(db.database.currentCoin, c.coin) << c.text;
        const std::string backupKey = "DATABASE_BACKUP_" + std::to_string(ToBinaryLocal(engine.clock.Now()));
        // The default "none" stands for an absent key, so one comparison covers both outcomes: the
        // complete old text, or no backup at all.
        EXPECT_EQ(Prefs::GetString(backupKey, "none"), c.refused ? c.text : "none") << c.text;
        if (c.refused) {
            EXPECT_TRUE(ConsoleHas("saved data kept under " + backupKey +
                                   "; these members could not be taken as stored: " + c.refused))
                << c.text;
        }
        engine.world.DestroyAll();
    }
}

TEST_F(DatabaseTest, ASecondBackupAtTheSameMomentKeepsTheFirst) {
    const std::string backupKey = "DATABASE_BACKUP_" + std::to_string(ToBinaryLocal(engine.clock.Now()));
    // All three starts happen at the same clock moment and so want the same key. The later ones
    // get _2 and _3 instead of overwriting an earlier backup.
    for (const char* garbage : {"{first", "{second", "{third"}) {
        Prefs::SetString("DATABASE", garbage);
        Start();
        engine.world.DestroyAll();
    }
    EXPECT_EQ(Prefs::GetString(backupKey), "{first");
    EXPECT_EQ(Prefs::GetString(backupKey + "_2"), "{second");
    EXPECT_EQ(Prefs::GetString(backupKey + "_3"), "{third");
}

TEST_F(DatabaseTest, ShortArraysArePaddedAndBadArraysKeepTheirFreshValue) {
    Prefs::SetString("DATABASE", R"({"arLevelSkinCurrentID":[5,6],"listSkinStatusLevel3":[1,2,3],)"
                                 R"("listSkinStatusLevel4":[1,"x"],"listSkinStatusLevel5":[]})");
    Database& db = Start();
    // The two stored values stay in front and zeros fill up to eleven, one for each level, so
    // reading level 10 stays within the array.
    EXPECT_EQ(db.database.arLevelSkinCurrentID, (std::vector<int>{5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(db.GetCurrentSkinIDAtLevel(10), 0);
    // A list longer than the fresh one is kept whole. Skin ids count from 1, so id 3 reads the
    // third element.
    EXPECT_EQ(db.GetSkinUnlockStatusByLevel(3, 3), 3);
    // One bad element refuses the whole list; the good 1 in front of it is not kept.
    EXPECT_EQ(db.database.listSkinStatusLevel4, std::vector<int>{0});
    EXPECT_EQ(db.database.listSkinStatusLevel5, std::vector<int>{0});
}

TEST_F(DatabaseTest, GarbageIsKeptAsABackupAndAFreshRecordIsSavedAtOnce) {
    // "[1,2,3]" and "42" are valid JSON but not objects, so they count as unreadable just like
    // broken text.
    for (const char* garbage : {"{not json", "", "[1,2,3]", "42"}) {
        Console::Clear();
        Prefs::DeleteAll();
        // Set one day back so that the count of 1 below shows that losing the record does not
        // restart the day count.
        Prefs::SetString("DATE_INITIALIZED", "11/30/2026 09:00:00");
        Prefs::SetString("DATABASE", garbage);
        Database& db = Start();
        EXPECT_FALSE(db.isFirstSession) << garbage;
        EXPECT_EQ(db.database.currentLevel, 0);
        const std::string backupKey = "DATABASE_BACKUP_" + std::to_string(ToBinaryLocal(engine.clock.Now()));
        // The key is checked by itself, so that a backup counts as present whatever text it holds.
        EXPECT_TRUE(Prefs::HasKey(backupKey)) << garbage;
        EXPECT_EQ(Prefs::GetString(backupKey, "missing"), garbage);
        // The test has not called SaveData, so the fresh record must have been written during the
        // start itself.
        EXPECT_EQ(Prefs::GetString("DATABASE").rfind(kFreshOrder, 0), 0u);
        EXPECT_EQ(Prefs::GetString("DATE_INITIALIZED"), "11/30/2026 09:00:00");
        EXPECT_EQ(db.dayActive, 1);
        EXPECT_FALSE(ConsoleHas("init data"));
        int notes = 0;
        // Adding the bool counts matching lines, so a note logged twice would fail as well as a
        // missing one.
        for (auto l : Console::Lines()) notes += l.find("unreadable saved data") != std::string_view::npos;
        EXPECT_EQ(notes, 1);
        engine.world.DestroyAll();
    }
}

// A backup the store refused at start-up (a full disk, a read-only file) is written at the
// first save that can write, before that save replaces the old text.
TEST_F(DatabaseTest, AnOldTextWhoseBackupFailedIsKeptBeforeASaveReplacesIt) {
    // One text is unreadable as a whole, the other loses just its coin member. Both need a backup
    // before they may be replaced.
    for (const char* stored : {"{not json", R"({"currentLevel":3,"currentCoin":400.5})"}) {
        Console::Clear();
        Prefs::DeleteAll();
        Prefs::SetString("DATABASE", stored);
        // Has to come after the text is stored and before the start, so that it is the backup
        // write that gets refused.
        engine.store->SetReadOnly(true);
        Database& db = Start();
        EXPECT_TRUE(ConsoleHasPart("could not be kept under DATABASE_BACKUP_")) << stored;
        db.SaveData();
        // While the store takes no writes, the old text is the last copy and must still be in its
        // place after a save.
        EXPECT_EQ(Prefs::GetString("DATABASE"), stored);
        engine.store->SetReadOnly(false);
        db.SaveData();
        bool kept = false;
        // Looks through all entries by key prefix and value, so the check does not depend on which
        // moment the late backup carries in its key.
        for (const StoreEntry& e : engine.store->Entries())
            kept |= e.key.starts_with("DATABASE_BACKUP_") && e.value == stored;
        EXPECT_TRUE(kept) << stored;
        EXPECT_NE(Prefs::GetString("DATABASE"), stored) << "the save after the backup did not go through";
        engine.world.DestroyAll();
    }
}

TEST_F(DatabaseTest, PlayTimeAccumulatesWholeSecondsOnPauseAndFocusLoss) {
    Database& db = Start();
    // At 60 frames a second this is 10.9 s. The pause adds the whole 10 and moves lastTimePlay to
    // 10.9, so the leftover 0.9 s is dropped. By 12.0 s another 1.1 s has passed, which adds 1 and
    // gives 11, not 12.
    engine.Frames(654);  // 10.9 s of game time
    engine.world.SendApplicationPause(true);
    EXPECT_EQ(db.database.timePlay, 10);
    EXPECT_NEAR(db.lastTimePlay, 10.9f, 1e-4f);
    engine.Frames(66);  // 12.0 s
    engine.world.SendApplicationFocus(false);
    EXPECT_EQ(db.database.timePlay, 11);
    // Both arriving together: the second adds what passed since the first, normally nothing.
    engine.world.SendApplicationPause(true);
    EXPECT_EQ(db.database.timePlay, 11);
    // The total must have reached the store as well, since the app may not come back after a
    // pause.
    EXPECT_NE(Prefs::GetString("DATABASE").find("\"timePlay\":11"), std::string::npos);
    // A resume or focus gain saves nothing new.
    db.database.currentCoin = 77;
    engine.world.SendApplicationPause(false);
    engine.world.SendApplicationFocus(true);
    EXPECT_EQ(Prefs::GetString("DATABASE").find("\"currentCoin\":77"), std::string::npos);
    // Quitting does save: the 77 coins that resume and focus gain left unsaved are now in the
    // store.
    engine.world.SendApplicationQuit();
    EXPECT_NE(Prefs::GetString("DATABASE").find("\"currentCoin\":77"), std::string::npos);
}

TEST_F(DatabaseTest, CoinsAndSkinsStayInRange) {
    Database& db = Start();
    db.database.currentCoin = 30;
    // Spending more than there is stops at 0: 30 - 50 does not become -20.
    db.SpendCoin(50);
    EXPECT_EQ(db.database.currentCoin, 0);
    db.database.currentCoin = 5;
    // SetCoin adds its argument to the balance and does not replace it. Unlike SpendCoin it has no
    // floor at 0: 5 + -10 gives -5.
    db.SetCoin(-10);
    EXPECT_EQ(db.database.currentCoin, -5);
    // Only 647 below the largest int, so adding 1000 would overflow; the sum stops at the limit.
    db.database.currentCoin = 2147483000;
    db.SetCoin(1000);
    EXPECT_EQ(db.database.currentCoin, 2147483647);
    // Taking 1000 from here would pass the smallest int. The result must be 0, not a large
    // positive number from wrapping round.
    db.database.currentCoin = -2147483000;
    db.SpendCoin(1000);
    EXPECT_EQ(db.database.currentCoin, 0);

    // Levels run from 0 to 10 and a fresh list holds one skin, so level 11, skin 2 and level -1
    // are all out of range and read as 0.
    EXPECT_EQ(db.GetSkinUnlockStatusByLevel(11, 1), 0);
    EXPECT_EQ(db.GetSkinUnlockStatusByLevel(0, 2), 0);
    EXPECT_EQ(db.GetSkinUnlockStatusByLevel(-1, 1), 0);
    db.SetSkinUnlockStatusByLevel(0, 1, 9);
    EXPECT_EQ(db.GetSkinUnlockStatusByLevel(0, 1), 9);
    db.SetSkinUnlockStatusByLevel(0, 2, 9);  // past the array: ignored, not written out of bounds
    // A write to a level past the last one is dropped too, and the valid write after it still
    // takes effect.
    db.SetCurrentSkinIDAtLevel(11, 3);
    db.SetCurrentSkinIDAtLevel(2, 3);
    EXPECT_EQ(db.GetCurrentSkinIDAtLevel(2), 3);
    EXPECT_EQ(db.GetCurrentSkinIDAtLevel(-4), 0);
}

}  // namespace
