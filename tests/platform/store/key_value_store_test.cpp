/*
 * Tests a key-value store kept in an SQLite file, and the static Prefs front that forwards to
 * whichever store is bound. Part of the tests cover typed reads and writes in memory. The rest
 * reopen a real file to see what survives a normal close, a killed process, a refused write or a
 * file that can't be read as a store. In that last case the old file is moved aside byte for byte,
 * an empty store takes its place and one console line names both paths.
 */
#include "platform/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "platform/sys/console.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives a test its own directory and a cleared console, and undoes the Prefs binding, which is
// process-wide state.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test processes that run at the same time out of
        // each other's files.
        dir_ = fs::temp_directory_path() / ("throng-store-" + std::to_string(::getpid()) + "-" + info->name());
        // Process ids are reused, so a run that was cut short may have left a directory of the
        // same name.
        fs::remove_all(dir_);
        Console::Clear();
    }
    void TearDown() override {
        Prefs::Bind(nullptr);
        fs::remove_all(dir_);
        Console::Clear();
    }

    // SetUp doesn't create the "data" directory, so a test that opens File() first also shows that
    // the store makes missing directories.
    [[nodiscard]] fs::path File() const { return dir_ / "data" / "prefs.db"; }

    void WriteBytes(const fs::path& path, const std::string& bytes) const {
        // An output stream doesn't create directories, so without this the write would fail
        // silently.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    [[nodiscard]] std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        // The iterator throws if the directory doesn't exist, so a store or WriteBytes must have
        // created it before this is called.
        for (const auto& entry : fs::directory_iterator(File().parent_path())) {
            if (entry.path().filename().string().starts_with("prefs.db.corrupt-")) found.push_back(entry.path());
        }
        return found;
    }

    fs::path dir_;
};

TEST_F(StoreTest, EachTypeRoundTrips) {
    KeyValueStore store(":memory:");
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetFloat("tenth", 0.1f);
    // The smallest positive float would become 0 if the stored form lost precision or flushed tiny
    // values.
    store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    store.SetFloat("inf", -std::numeric_limits<float>::infinity());
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    // The quotes and the "--" would change the meaning of an SQL statement if the text were pasted
    // into one.
    store.SetString("text", "héllo, 'world'; --");
    // The s suffix keeps all three characters. As a plain C string the value would end at the zero
    // byte.
    store.SetString("nul", "a\0b"s);
    store.SetString("empty", "");

    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so an equality check would fail even on a correct round trip.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetString("text"), "héllo, 'world'; --");
    EXPECT_EQ(store.GetString("nul"), "a\0b"s);
    // The fallback differs from the stored value, so this tells a stored empty text from a missing
    // key.
    EXPECT_EQ(store.GetString("empty", "fallback"), "");
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_TRUE(Console::Text().empty()) << Console::Text();
}

// Types are never converted on reading: the text "12" isn't an int, and the int 12 isn't a float.
// Fallbacks of -1 and "d" can't be mistaken for stored values.
TEST_F(StoreTest, MissingOrOtherTypeReadsAsTheFallback) {
    KeyValueStore store(":memory:");
    store.SetString("s", "12");
    store.SetInt("i", 12);
    store.SetFloat("f", 12.f);
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetFloat("s", -1.f), -1.f);
    EXPECT_EQ(store.GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetString("f", "d"), "d");
    // With no fallback given, a missing key reads as 0, 0.f or an empty text.
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.f);
    EXPECT_EQ(store.GetString("missing"), "");
}

TEST_F(StoreTest, WriteReplacesValueAndTypeWhole) {
    KeyValueStore store(":memory:");
    store.SetInt("coins", 5);
    store.SetString("coins", "many");
    // The type is replaced along with the value, so no int 5 remains behind the text under the
    // same key.
    EXPECT_EQ(store.GetInt("coins", -1), -1);
    EXPECT_EQ(store.GetString("coins"), "many");
    EXPECT_EQ(store.Entries(), (std::vector<StoreEntry>{{"coins", ValueType::String, "many"}}));
}

TEST_F(StoreTest, EntriesAreSortedBytewiseWithValuesAsText) {
    KeyValueStore store(":memory:");
    store.SetString("b", "two words");
    store.SetInt("a", -5);
    store.SetFloat("C", 0.1f);
    store.SetFloat("D", std::numeric_limits<float>::quiet_NaN());
    // In byte order capitals come before small letters: C is 67 and a is 97. The float 0.1f is
    // shown as "0.1", not with the extra digits of its nearest double.
    EXPECT_EQ(store.Entries(), (std::vector<StoreEntry>{{"C", ValueType::Float, "0.1"},
                                                        {"D", ValueType::Float, "nan"},
                                                        {"a", ValueType::Int, "-5"},
                                                        {"b", ValueType::String, "two words"}}));
}

TEST_F(StoreTest, DeletesOneOrAll) {
    KeyValueStore store(":memory:");
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteKey("a");
    // Deleting a key that doesn't exist must leave the others untouched.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    store.DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
}

TEST_F(StoreTest, CommitListenerHearsEachWriteAndNoRead) {
    KeyValueStore store(File());
    int commits = 0;
    store.SetCommitListener([&] { ++commits; });
    store.SetInt("a", 1);
    store.SetFloat("b", 2.5f);
    store.SetString("c", "x");
    store.DeleteKey("a");
    store.DeleteAll();
    // Three writes, one DeleteKey and one DeleteAll make 5 commits. The reads that follow must
    // leave the count there.
    EXPECT_EQ(commits, 5);
    (void)store.GetInt("b");
    (void)store.HasKey("c");
    (void)store.Entries();
    EXPECT_EQ(commits, 5);
    // A null listener switches notification off, so the next write goes uncounted.
    store.SetCommitListener(nullptr);
    store.SetInt("a", 2);
    EXPECT_EQ(commits, 5);
}

TEST_F(StoreTest, PersistsAcrossReopenInANewDirectory) {
    {
        // The inner scope closes this store before the file is opened again, so the values below
        // come from disk and not from a live object.
        KeyValueStore store(File());
        store.SetInt("level", 7);
        store.SetFloat("volume", 0.75f);
        store.SetString("name", "runner");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    KeyValueStore reopened(File());
    EXPECT_EQ(reopened.GetInt("level"), 7);
    EXPECT_EQ(reopened.GetFloat("volume"), 0.75f);
    EXPECT_EQ(reopened.GetString("name"), "runner");
    EXPECT_FALSE(reopened.HasKey("gone"));
    // Each write committed on its own: nothing waits in a journal beside the file.
    EXPECT_FALSE(fs::exists(File().string() + "-journal"));
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(StoreTest, ProcessKilledMidSaveKeepsAWholeValue) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the web build cannot fork";
#endif
    { KeyValueStore(File()).SetString("save", std::string(20'000, 'a')); }
    // The first save was made and closed before the fork. No SQLite connection is carried into the
    // child, which must not happen, and a whole value exists even if the child is killed before
    // its first write.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueStore store(File());
        // Loops until the signal arrives, so the child never returns into googletest. Each save is
        // 20,000 copies of a single letter, so a mix of two saves would show as two different
        // letters.
        for (int i = 1;; ++i) store.SetString("save", std::string(20'000, static_cast<char>('a' + i % 26)));
    }
    ::usleep(100'000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the child was ended by a signal and didn't leave the loop by a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status));

    KeyValueStore reopened(File());
    const std::string value = reopened.GetString("save");
    // The size is asserted first because front() on an empty string is undefined.
    ASSERT_EQ(value.size(), 20'000u);
    // Finding no character unlike the first means that the value comes from one save, whichever it
    // was.
    EXPECT_EQ(value.find_first_not_of(value.front()), std::string::npos);
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(StoreTest, AWriteThatFailsIsWarnedAndRememberedUntilOneCommits) {
    KeyValueStore store(File());
    store.SetInt("level", 4);
    EXPECT_EQ(store.LastWriteError(), "");
    store.SetReadOnly(true);
    // Each lambda has a type of its own, so they are wrapped in std::function to share one list.
    for (const auto& write : {std::function<void()>([&] { store.SetInt("level", 5); }),
                              std::function<void()>([&] { store.SetString("note", "x"); }),
                              std::function<void()>([&] { store.DeleteKey("level"); })}) {
        // Each refused write must give its own warning, so the lines are counted from zero every
        // time.
        Console::Clear();
        write();
        EXPECT_NE(store.LastWriteError(), "");
        ASSERT_EQ(Console::LineCount(), 1u);
        EXPECT_EQ(Console::Line(0).rfind("Prefs: could not ", 0), 0u) << Console::Line(0);
        // The warning gives the file, then the same error text that LastWriteError returns.
        EXPECT_NE(Console::Line(0).find(File().string() + ": " + store.LastWriteError()), std::string_view::npos);
    }
    EXPECT_EQ(store.GetInt("level"), 4) << "reads go on";
    store.SetReadOnly(false);
    store.SetInt("level", 6);
    // A write that commits clears the remembered error, even though the earlier refused writes
    // were never made up for.
    EXPECT_EQ(store.LastWriteError(), "");
    // Opens the file a second time to read the value from disk and not through the store that
    // wrote it.
    EXPECT_EQ(KeyValueStore(File()).GetInt("level"), 6);
}

TEST_F(StoreTest, ZeroLengthFileIsAnEmptyStore) {
    // SQLite takes a file of zero bytes for a new, empty database, so nothing is moved aside.
    WriteBytes(File(), "");
    KeyValueStore store(File());
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_TRUE(AsideFiles().empty());
}

// Fills File() with something that is not a readable store.
using Damage = void (*)(const fs::path&);

// The bytes don't begin with the SQLite file header, so the file isn't a database at all.
void Garbage(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "not a database\x01\x02\x03 at all, just bytes";
}

void DamagedPages(const fs::path& path) {
    {
        KeyValueStore store(path);
        // 60 values of 1000 bytes need about 60,000 bytes, so the file is long enough for the
        // damage below to land inside it.
        for (int i = 0; i < 60; ++i) store.SetString("key" + std::to_string(i), std::string(1000, 'v'));
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // Leaves the file header intact. With pages of 4096 bytes, the 8000 bytes from offset 4106 end
    // at 12105 and so spoil the second and third pages.
    file.seekp(4096 + 10);
    file << std::string(8000, '\xAB');
}

// Every page reads, but one key, renamed in place, now sorts after its neighbours: a lookup
// misses it, and a write would add a second row under the same key.
void KeysOutOfOrder(const fs::path& path) {
    {
        KeyValueStore store(path);
        for (const char* key : {"alpha", "beta", "gamma"}) store.SetString(key, "value");
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // These iterators work on the stream's buffer and don't set its end-of-file flag, so seekp
    // below works without a clear().
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // "alpha" and "zzzzz" both have five letters, so the overwrite changes no length or offset,
    // and the key now sorts after "gamma" while still stored before "beta".
    file.seekp(static_cast<std::streamoff>(bytes.find("alpha")));
    file << "zzzzz";
}

// Makes a sound SQLite file in which the table called entries has a different column, so the fault
// lies in the layout and not in the bytes.
void ForeignSchema(const fs::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.string().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE entries(something_else TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(StoreTest, UnreadableFileIsMovedAsideAndReplaced) {
    const std::pair<const char*, Damage> cases[] = {{"garbage", Garbage},
                                                    {"damaged pages", DamagedPages},
                                                    {"keys out of order", KeysOutOfOrder},
                                                    {"foreign schema", ForeignSchema}};
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        // Removes the file moved aside by the previous case, so that one such file is the right
        // count each time.
        fs::remove_all(dir_);
        // The damage functions don't all create the parent directory, so it is made here.
        fs::create_directories(File().parent_path());
        damage(File());
        std::ifstream original(File(), std::ios::binary);
        // Read before the store opens the file, since the bytes are compared with the copy that
        // was moved aside.
        const std::string damagedBytes{std::istreambuf_iterator<char>(original), {}};
        // Two of the damage functions open a store themselves, so the count starts after they are
        // done.
        Console::Clear();

        {
            KeyValueStore store(File());
            EXPECT_TRUE(store.Entries().empty());
            store.SetInt("fresh", 1);
        }
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream kept(aside.front(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damagedBytes);
        ASSERT_EQ(Console::LineCount(), 1u);
        // An error text with a line break in it would split the single console entry.
        EXPECT_EQ(Console::Line(0).find('\n'), std::string_view::npos) << Console::Line(0);
        EXPECT_NE(Console::Line(0).find(File().string()), std::string_view::npos) << Console::Line(0);
        EXPECT_NE(Console::Line(0).find(aside.front().string()), std::string_view::npos) << Console::Line(0);
        // Opening once more shows that the replacement at the old path is a working store and
        // isn't moved aside in turn.
        EXPECT_EQ(KeyValueStore(File()).GetInt("fresh"), 1);
    }
}

// Both recoveries can fall within one second, so a name built from the time alone could repeat and
// the second file would overwrite the first.
TEST_F(StoreTest, SecondRecoveryInTheSameSecondKeepsBothFiles) {
    fs::create_directories(File().parent_path());
    Garbage(File());
    { KeyValueStore first(File()); }
    Garbage(File());
    { KeyValueStore second(File()); }
    EXPECT_EQ(AsideFiles().size(), 2u);
}

TEST_F(StoreTest, UnusableLocationThrows) {
    WriteBytes(dir_ / "plain-file", "x");
    // The parent is an ordinary file, so no directory can be made there and the store can't be
    // opened.
    EXPECT_THROW(KeyValueStore(dir_ / "plain-file" / "prefs.db"), StoreError);
    fs::create_directories(File());  // a directory where the file should be
    // The braces matter: as a statement, KeyValueStore(File()) would declare a function named File
    // and construct nothing, so nothing would throw.
    EXPECT_THROW(KeyValueStore{File()}, StoreError);
    // The directory must stay where it is and not be moved aside like a damaged file.
    EXPECT_TRUE(fs::is_directory(File()));
}

TEST_F(StoreTest, PrefsWithNothingBoundGivesDefaultsAndDropsWrites) {
    Prefs::Bind(nullptr);
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("a", 3), 3);
    EXPECT_EQ(Prefs::GetFloat("a", 1.5f), 1.5f);
    EXPECT_EQ(Prefs::GetString("a", "d"), "d");
    // Reads with no store bound are silent. The five writes below are dropped with one line each.
    EXPECT_TRUE(Console::Text().empty());
    Prefs::SetInt("a", 1);
    Prefs::SetFloat("b", 1.f);
    Prefs::SetString("c", "x");
    Prefs::DeleteKey("d");
    Prefs::DeleteAll();
    ASSERT_EQ(Console::LineCount(), 5u);
    EXPECT_NE(Console::Line(0).find("'a'"), std::string_view::npos) << Console::Line(0);
}

TEST_F(StoreTest, PrefsUsesTheBoundStore) {
    KeyValueStore store(":memory:");
    Prefs::Bind(&store);
    Prefs::SetInt("i", 4);
    Prefs::SetFloat("f", 2.5f);
    Prefs::SetString("s", "x");
    // Reads through the store itself, so a Prefs that merely remembered its own writes wouldn't
    // pass.
    EXPECT_EQ(store.GetInt("i"), 4);
    EXPECT_EQ(Prefs::GetFloat("f"), 2.5f);
    EXPECT_EQ(Prefs::GetString("s"), "x");
    Prefs::DeleteKey("i");
    EXPECT_FALSE(Prefs::HasKey("i"));
    Prefs::DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
    // Bind was given a pointer to a local object, so the binding is removed before that object is
    // destroyed.
    Prefs::Bind(nullptr);
    EXPECT_EQ(Prefs::GetString("s", "unbound"), "unbound");
}

}  // namespace
}  // namespace platform
