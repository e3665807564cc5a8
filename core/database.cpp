/*
 * Loads the saved record from Prefs when the object awakes and writes it back on game-scene loads,
 * pauses, focus losses and quit. Stored text goes through GameData::Parse into `database`, and
 * SaveData sends it back through ToText. Text that was not taken whole is first copied to a backup
 * key, because the next save replaces it. Two members guard that order: hasRecord_ blocks saving
 * until ReadData has filled the record, and unkeptText_ blocks it while the store still refuses
 * the backup. The coin and skin methods change only the record in memory, so their effect reaches
 * the store with a later SaveData.
 */
#include "core/database.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/date_time.h"
#include "platform/sys/numeric.h"
#include "platform/time/time.h"

using namespace platform;

namespace {
constexpr const char* kDatabaseKey = "DATABASE";
constexpr const char* kDateKey = "DATE_INITIALIZED";
constexpr const char* kBackupPrefix = "DATABASE_BACKUP_";
constexpr int kGameScene = 1;

std::string NowAsBinaryText() { return std::to_string(ToBinaryLocal(DateTime::Now())); }

// The moment repeats under a fixed clock (and two starts may share one): never overwrite an
// earlier backup.
std::string FreeBackupKey() {
    // The first backup of a moment takes the bare key, the next ones the same key with _2, _3 and
    // so on.
    const std::string base = kBackupPrefix + NowAsBinaryText();
    std::string key = base;
    for (int n = 2; Prefs::HasKey(key); ++n) key = base + "_" + std::to_string(n);
    return key;
}

// Ask this straight after the SetString it concerns, since it reads the error of the store's last
// write. With no store bound the answer is false, so the text counts as not kept.
bool LastWriteCommitted() { return Prefs::Bound() && Prefs::Bound()->LastWriteError().empty(); }
}  // namespace

// Words the outcome from unkeptText_, so KeepBackup has to run first. In
// KeptWhere(KeepBackup(text)) it does, because the argument is evaluated before the call.
std::string Database::KeptWhere(const std::string& backupKey) const {
    return unkeptText_ ? "could not be kept under " + backupKey + " yet and stays in place until it can be"
                       : "kept under " + backupKey;
}

// On a retry SaveData passes in the string held by unkeptText_ itself, so `text` must not be read
// after the reset below.
std::string Database::KeepBackup(const std::string& text) {
    const std::string key = FreeBackupKey();
    Prefs::SetString(key, text);
    if (LastWriteCommitted()) {
        unkeptText_.reset();
    } else {
        unkeptText_ = text;
    }
    return key;
}

void Database::Awake() {
    Singleton::Claim(*this);
    ReadData();
    // A level's result (raised level, paid coins) must survive a kill between levels, so the
    // record is also written whenever the game scene loads afresh.
    sceneLoadListener_ = SceneManager::AddSceneLoadedListener([this](int buildIndex) {
        if (buildIndex == kGameScene) SaveData();
    });
}

void Database::OnDestroy() {
    // The listener captured `this`, so it has to go before the object does, or the next scene load
    // would call into a dead Database.
    SceneManager::RemoveSceneLoadedListener(sceneLoadListener_);
    Singleton::Release(*this);
}

// Ends in one of three ways: a stored record taken (perhaps in part), an unreadable one replaced
// by fresh data, or a first record written when the key is absent. Each sets hasRecord_ before any
// SaveData, which would otherwise return without writing.
void Database::ReadData() {
    if (Prefs::HasKey(kDatabaseKey)) {
        const std::string text = Prefs::GetString(kDatabaseKey);
        GameData loaded;
        std::vector<std::string> refused;
        if (GameData::Parse(text, loaded, refused)) {
            database = std::move(loaded);
            hasRecord_ = true;
            // Level arithmetic and the win's pay assume a level in range.
            const std::int32_t level = std::clamp(database.currentLevel, 0, kMaxCurrentLevel);
            if (level != database.currentLevel) {
                Console::Warn("saved currentLevel " + std::to_string(database.currentLevel) + " is outside 0 to " +
                              std::to_string(kMaxCurrentLevel) + "; playing level " + std::to_string(level));
                database.currentLevel = level;
                // A level moved into range counts as refused as well, so the text with the stored
                // number gets a backup. A stored -3, for instance, plays as 0 and the -3 survives
                // in the backup.
                refused.emplace_back("currentLevel");
            }
            // The next save replaces the text: keep it whole while any of it was not taken.
            if (!refused.empty()) {
                std::string members;
                for (const std::string& key : refused) members += (members.empty() ? "" : ", ") + key;
                const std::string kept = KeptWhere(KeepBackup(text));
                Console::Warn("saved data " + kept + "; these members could not be taken as stored: " + members);
            }
        } else {
            // Keep what could not be read, so nothing is lost, and carry on with a fresh record.
            const std::string kept = KeptWhere(KeepBackup(text));
            Console::Warn("unreadable saved data " + kept + "; starting with fresh data");
            database = GameData{};
            hasRecord_ = true;
            // If the backup was refused just above, this call tries it once more and leaves the
            // unreadable text in place when that fails too.
            SaveData();
        }
        // An unreadable record still shows that the game ran before, so only an absent key makes a
        // first session.
        isFirstSession = false;
    } else {
        Console::Log("init data");
        database = GameData{};
        hasRecord_ = true;
        SaveData();
        isFirstSession = true;
    }
    SetStartDate();
}

void Database::SaveData() {
    // Without a loaded record `database` holds only default values, and writing them would wipe
    // the stored progress.
    if (!hasRecord_) return;
    // The old text is replaced only once it is kept: a store that refused its backup (a full
    // disk, a read-only file) gets it first, and keeps the old text while it still refuses.
    if (unkeptText_) KeepBackup(*unkeptText_);
    if (unkeptText_) {
        Console::Warn("saved data not written: the old text could not be kept under a backup key first");
        return;
    }
    database.lastActiveTime = NowAsBinaryText();
    Prefs::SetString(kDatabaseKey, database.ToText());
}

// The first run stores the date and reports nothing; later runs count from that date and never
// rewrite it.
void Database::SetStartDate() {
    if (Prefs::HasKey(kDateKey)) {
        const auto firstStart = ParseInvariantDateTime(Prefs::GetString(kDateKey));
        if (!firstStart) return;  // unreadable date: no count, no line
        const double elapsedTicks = static_cast<double>(DateTime::Now().localTicks - *firstStart);
        // Whole days of 24 hours, not calendar dates: 36 hours after the first start gives 1. Both
        // moments are local ticks, so they can be subtracted directly.
        dayActive = TruncateToInt32(elapsedTicks / static_cast<double>(kTicksPerDay));
        Console::Log("dayActive " + std::to_string(dayActive));
        if (reports.dayMilestone) reports.dayMilestone(dayActive);
        return;
    }
    Prefs::SetString(kDateKey, FormatInvariantDateTime(DateTime::Now().localTicks));
}

// Adds to the balance despite its name: 100 with 50 gives 150. A sum beyond the integer range
// stops at the limit instead of wrapping.
void Database::SetCoin(std::int32_t amout) { database.currentCoin = SaturatingAdd(database.currentCoin, amout); }

// Spending more than there is empties the balance, so 30 less 50 ends at 0, not -20. The caller is
// not told, so it has to check beforehand whether the price can be paid.
void Database::SpendCoin(std::int32_t amout) {
    database.currentCoin = SaturatingSub(database.currentCoin, amout);
    if (database.currentCoin < 0) database.currentCoin = 0;
}

std::int32_t Database::GetCurrentSkinIDAtLevel(int level) const {
    if (level < 0 || static_cast<std::size_t>(level) >= database.arLevelSkinCurrentID.size()) return 0;
    return database.arLevelSkinCurrentID[static_cast<std::size_t>(level)];
}

void Database::SetCurrentSkinIDAtLevel(int level, std::int32_t skinID) {
    if (level < 0 || static_cast<std::size_t>(level) >= database.arLevelSkinCurrentID.size()) return;
    database.arLevelSkinCurrentID[static_cast<std::size_t>(level)] = skinID;
}

// Skin IDs count from 1 while the vector counts from 0, so skinID 3 reads index 2. A level or skin
// out of range reads as 0, the same as a stored 0.
std::int32_t Database::GetSkinUnlockStatusByLevel(int level, int skinID) const {
    const auto slots = database.listLevelSkinStatus();
    if (level < 0 || level >= kSkinSlots) return 0;
    const auto& slot = *slots[static_cast<std::size_t>(level)];
    if (skinID < 1 || static_cast<std::size_t>(skinID - 1) >= slot.size()) return 0;
    return slot[static_cast<std::size_t>(skinID - 1)];
}

void Database::SetSkinUnlockStatusByLevel(int level, int skinID, std::int32_t value) {
    auto slots = database.listLevelSkinStatus();
    if (level < 0 || level >= kSkinSlots) return;
    // The array holds pointers to the record's own vectors, so this write changes `database`
    // although `slots` is a local.
    auto& slot = *slots[static_cast<std::size_t>(level)];
    if (skinID < 1 || static_cast<std::size_t>(skinID - 1) >= slot.size()) return;
    slot[static_cast<std::size_t>(skinID - 1)] = value;
}

void Database::AccumulatePlayTime() {
    const float t = Time::time();
    database.timePlay = SaturatingAdd(database.timePlay, TruncateToInt32(t - lastTimePlay));
    // Moving the mark forward keeps a pause followed by a focus loss from counting the same
    // stretch twice.
    lastTimePlay = t;
    SaveData();
}

void Database::OnApplicationPause(bool pause) {
    if (!pause) return;
    AccumulatePlayTime();
    if (reports.timePlay) reports.timePlay(database.timePlay);
}

// The flag runs opposite to the pause one: here false means the app is being left, and only then
// is time added and reported.
void Database::OnApplicationFocus(bool focus) {
    if (focus) return;
    AccumulatePlayTime();
    if (reports.timePlay) reports.timePlay(database.timePlay);
}

void Database::OnApplicationQuit() { SaveData(); }

void Database::RegisterType() {
    ComponentRegistry::Instance()
        .Register<Database>("Database")
        .Method("SaveData", &Database::SaveData)
        .Method("ReadData", &Database::ReadData);
}
