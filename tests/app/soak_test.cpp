// The soak: 48 levels in a row on one app, played by the bot through the popups as autoplay
// plays them. Memory at level 48 may not exceed memory at level 12 by more than 1 MB: a level
// leaves nothing behind that the next does not reuse. THRONG_SOAK_LEVELS plays more.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>

#include "app/bot.h"
#include "app/game_app.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "support/sim_fixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Memory {
    long heap = 0;      // bytes the allocator has handed out and not had back
    long resident = 0;  // bytes of the process in memory
};

Memory Measure() {
    Memory m;
    m.heap = static_cast<long>(mallinfo2().uordblks);
    std::ifstream statm("/proc/self/statm");
    long size = 0, pages = 0;
    statm >> size >> pages;
    m.resident = pages * sysconf(_SC_PAGESIZE);
    return m;
}

class SoakTest : public SimFixture {};

TEST_F(SoakTest, FortyEightLevelsGrowMemoryByLessThanAMegabyteAfterTheTwelfth) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping grows with every allocation";
    const char* more = std::getenv("THRONG_SOAK_LEVELS");
    const int levels = more && *more ? std::max(48, std::atoi(more)) : 48;
    constexpr long kMegabyte = 1 << 20;

    RunOptions o = Options(1e9);
    o.level = 0;
    GameApp app(o);
    Bot bot;
    bot.SetRewardChoice(o.seed);
    app.host().SetBeforeStep([&bot](platform::InputState& input) { bot.BeforeFrame(input); });

    // A level is over when the next one's manager is there; each must end within 120 s.
    platform::ObjectHandle level;
    int played = -1;
    double began = 0;
    Memory at12, atEnd;
    while (played < levels && app.Frame()) {
        const GameManager* gm = GameManager::Instance;
        if (!gm || gm->gameObject().handle() == level) {
            ASSERT_LT(app.world().time().time - began, 120.0) << "level " << played + 1 << " never ended";
            continue;
        }
        level = gm->gameObject().handle();
        began = app.world().time().time;
        ++played;
        if (played == 12) at12 = Measure();
    }
    atEnd = Measure();
    app.Quit();
    ASSERT_EQ(played, levels);
    ASSERT_NE(Database::instance, nullptr);
    EXPECT_GE(Database::instance->database.currentLevel, levels / 2) << "the bot lost most levels";
    RecordProperty("heap_at_12", static_cast<int>(at12.heap));
    RecordProperty("heap_at_end", static_cast<int>(atEnd.heap));
    RecordProperty("resident_at_12", static_cast<int>(at12.resident));
    RecordProperty("resident_at_end", static_cast<int>(atEnd.resident));
    EXPECT_LE(atEnd.heap - at12.heap, kMegabyte)
        << "heap " << at12.heap << " bytes at level 12, " << atEnd.heap << " at level " << levels;
    EXPECT_LE(atEnd.resident - at12.resident, kMegabyte)
        << "resident " << at12.resident << " bytes at level 12, " << atEnd.resident << " at level " << levels;
}

}  // namespace
