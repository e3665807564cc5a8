// The soak: 48 levels in a row on one app, played by the bot through the popups as autoplay
// plays them. Memory at level 48 may not exceed memory at level 12 by more than 1 MB: a level
// leaves nothing behind that the next does not reuse. THRONG_SOAK_LEVELS=N plays more and
// compares level N with level N/2, once the console and report logs have filled their rings.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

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
#if !defined(__EMSCRIPTEN__)  // the test skips there
    m.heap = static_cast<long>(mallinfo2().uordblks);
    std::ifstream statm("/proc/self/statm");
    long size = 0, pages = 0;
    statm >> size >> pages;
    m.resident = pages * sysconf(_SC_PAGESIZE);
#endif
    return m;
}

class SoakTest : public SimFixture {};

TEST_F(SoakTest, FortyEightLevelsGrowMemoryByLessThanAMegabyteAfterTheTwelfth) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping grows with every allocation";
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the web build has no /proc to read its memory from, and a wasm heap never shrinks";
#endif
    const char* more = std::getenv("THRONG_SOAK_LEVELS");
    const int levels = more && *more ? std::max(48, std::atoi(more)) : 48;
    const int first = levels == 48 ? 12 : levels / 2;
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
    Memory atFirst, atEnd;
    while (played < levels && app.Frame()) {
        const GameManager* gm = GameManager::Instance;
        if (!gm || gm->gameObject().handle() == level) {
            ASSERT_LT(app.world().time().time - began, 120.0) << "level " << played + 1 << " never ended";
            continue;
        }
        level = gm->gameObject().handle();
        began = app.world().time().time;
        ++played;
        if (played == first) atFirst = Measure();
        // Every twelfth level in the test's record, for longer soaks.
        if (played > 0 && played % 12 == 0) {
            const Memory m = Measure();
            RecordProperty("heap_at_" + std::to_string(played), static_cast<int>(m.heap));
            RecordProperty("resident_at_" + std::to_string(played), static_cast<int>(m.resident));
        }
    }
    atEnd = Measure();
    app.Quit();
    ASSERT_EQ(played, levels);
    ASSERT_NE(Database::instance, nullptr);
    EXPECT_GE(Database::instance->database.currentLevel, levels / 2) << "the bot lost most levels";
    EXPECT_LE(atEnd.heap - atFirst.heap, kMegabyte)
        << "heap " << atFirst.heap << " bytes at level " << first << ", " << atEnd.heap << " at level " << levels;
    EXPECT_LE(atEnd.resident - atFirst.resident, kMegabyte)
        << "resident " << atFirst.resident << " bytes at level " << first << ", " << atEnd.resident << " at level "
        << levels;
}

}  // namespace
