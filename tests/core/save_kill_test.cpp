// The save survives SIGKILL. A writer process saves the record over and over through Database
// and says after each save that it committed; it is killed at every store write, sync, truncate
// and delete in turn (a file layer under SQLite stops it there) and at random moments. The
// reopened store must always hold the last committed record or the next one, whole: the level
// and the coins never go back. THRONG_KILL_ROUNDS sets the number of random kills (default 55).
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "core/database.h"
#include "platform/audio/temp_dir.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/date_time.h"

using namespace platform;

namespace {

// ---- a file layer that kills the process before its Nth write, sync, truncate or delete ----

sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gKilling;
long gOps = 0;
long gKillAt = 0;  // 0: never

void CountOp() {
    if (++gOps == gKillAt) ::kill(::getpid(), SIGKILL);
}

struct KillingFile {
    sqlite3_file base;
    sqlite3_file* real;  // the real file's state follows this struct
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<KillingFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); }
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    CountOp();
    return Real(f)->pMethods->xWrite(Real(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    CountOp();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    CountOp();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1 methods only: the store keeps a rollback journal, no shared memory, no mapping.
const sqlite3_io_methods kMethods = {1,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<KillingFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

// Deleting the journal is the commit itself in the store's journal mode.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    CountOp();
    return gReal->xDelete(gReal, name, syncDir);
}

void InstallKillingFiles(long killAt) {
    gReal = sqlite3_vfs_find(nullptr);
    gKilling = *gReal;
    gKilling.iVersion = 1;
    gKilling.zName = "killing";
    gKilling.szOsFile = static_cast<int>(sizeof(KillingFile)) + gReal->szOsFile;
    gKilling.xOpen = Open;
    gKilling.xDelete = Delete;
    gOps = 0;
    gKillAt = killAt;
    sqlite3_vfs_register(&gKilling, /*makeDflt=*/1);
}

// ---- the writer ----------------------------------------------------------------------------

constexpr int kCoinsPerLevel = 7;

// Runs in the child: start-up as the game does it, then one save per raised level, each
// followed by the level it committed on the pipe. Never returns.
[[noreturn]] void Writer(const std::string& file, long killAt, int report) {
    if (killAt > 0) InstallKillingFiles(killAt);
    World world;
    World::SetCurrent(&world);
    SimulatedClock clock(TicksFromCivil({2026, 12, 1, 9, 0, 0}));
    DateTime::Bind(&clock);
    KeyValueStore store(file);
    Prefs::Bind(&store);
    Database& db = world.CreateObject("Database").AddComponent<Database>();
    for (;;) {
        const std::int32_t level = db.database.currentLevel;
        if (::write(report, &level, sizeof level) != sizeof level) ::_exit(3);
        db.database.currentLevel = level + 1;
        db.database.currentCoin += kCoinsPerLevel;
        clock.Advance(1.0);
        db.SaveData();
    }
}

struct Killed {
    std::optional<std::int32_t> lastCommitted;  // the last level the writer said it saved
    bool bySigkill = false;
};

// Forks a writer; kills it at file operation `killAt`, or after `delay` when that is 0.
Killed RunWriter(const std::string& file, long killAt, std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Writer(file, killAt, fds[1]);
    }
    ::close(fds[1]);
    if (killAt == 0) {
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
    }
    Killed result;
    std::int32_t level = 0;
    while (::read(fds[0], &level, sizeof level) == sizeof level) result.lastCommitted = level;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.bySigkill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

// What a reopened store holds: the record's level and coins, or nothing saved yet.
struct Reopened {
    std::optional<GameData> record;
    bool movedAside = false;
    bool unreadable = false;
};

Reopened Reopen(const std::string& file) {
    Console::Clear();
    Reopened r;
    KeyValueStore store(file);
    for (std::string_view line : Console::Lines())
        r.movedAside |= line.find("not a readable store") != std::string_view::npos;
    if (store.HasKey("DATABASE")) {
        GameData record;
        if (GameData::Parse(store.GetString("DATABASE"), record)) {
            r.record = record;
        } else {
            r.unreadable = true;
        }
    }
    return r;
}

int RandomRounds() {
    const char* rounds = std::getenv("THRONG_KILL_ROUNDS");
    return rounds && *rounds ? std::atoi(rounds) : 55;
}

class SaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__EMSCRIPTEN__)
        GTEST_SKIP() << "the web build cannot fork a writer to kill";
#endif
    }

    [[nodiscard]] std::string StoreFile() const { return (dir.path() / "store.sqlite").string(); }

    // Kills one writer and checks the reopened store against what it said; returns the level
    // the store holds now (-1: no record yet).
    std::int32_t KillAndCheck(long op, std::int32_t before, std::chrono::microseconds delay = {}) {
        const Killed killed = RunWriter(StoreFile(), op, delay);
        EXPECT_TRUE(killed.bySigkill);
        const Reopened r = Reopen(StoreFile());
        EXPECT_FALSE(r.movedAside);
        EXPECT_FALSE(r.unreadable);
        const std::int32_t committed = killed.lastCommitted.value_or(before);
        const std::int32_t now = r.record ? r.record->currentLevel : -1;
        // The level and the coins are one record: they move together or not at all.
        if (r.record) {
            EXPECT_EQ(r.record->currentCoin, r.record->currentLevel * kCoinsPerLevel);
        }
        EXPECT_GE(now, before) << "the level went back";
        EXPECT_TRUE(now == committed || now == committed + 1)
            << "reopened level " << now << ", last committed " << committed;
        return now;
    }

    platform::testing::TempDir dir;
};

// A fresh install killed at each of its first file operations: the store opens and holds no
// record, the fresh one, or one of the saves after it.
TEST_F(SaveKillTest, AFreshInstallKilledAtEachFileOperationKeepsTheLastCommittedOrTheNextRecord) {
    for (long op = 1; op <= 15; ++op) {
        SCOPED_TRACE("killed before file operation " + std::to_string(op));
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        KillAndCheck(op, -1);
        if (HasFailure()) return;
    }
}

// One store killed again and again, first at each file operation of its next saves, then at
// random moments; each writer starts from what the last one left.
TEST_F(SaveKillTest, ARunningStoreKeepsTheLastCommittedOrTheNextRecordAfterEveryKill) {
    std::mt19937 random(13);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    constexpr long kOperationKills = 30;
    const int rounds = static_cast<int>(kOperationKills) + RandomRounds();
    std::int32_t level = -1;
    for (int round = 0; round < rounds; ++round) {
        const long op = round < kOperationKills ? round + 1 : 0;
        SCOPED_TRACE(op ? "killed before file operation " + std::to_string(op)
                        : "killed at random, round " + std::to_string(round));
        level = KillAndCheck(op, level, std::chrono::microseconds(delayMicros(random)));
        if (HasFailure()) return;
    }
    RecordProperty("level_reached", level);
    EXPECT_GT(level, 0);
}

}  // namespace
