// Database start-up on whatever the store holds. The input is the text under "DATABASE", then
// after a NUL byte the text under "DATE_INITIALIZED"; an input that begins as an SQLite file is
// the store's whole file instead. Whatever it is, start-up must end with a live record that the
// next save writes so that it reads back the same, and a stored text that start-up could not
// take as it stood must be kept.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "fuzz_support.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/date_time.h"

using namespace platform;

namespace {

using fuzz::Broken;

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

bool KeptSomewhere(const KeyValueStore& store, std::string_view text) {
    if (store.GetString("DATABASE") == text) return true;  // not replaced (yet)
    for (const StoreEntry& e : store.Entries()) {
        if (e.key.starts_with("DATABASE_BACKUP_") && e.type == ValueType::String && e.value == text) return true;
    }
    return false;
}

// One world and clock for every input; each input gets a Database of its own.
struct Engine {
    Engine() : clock(TicksFromCivil({2026, 12, 1, 9, 0, 0})) {
        World::SetCurrent(&world);
        DateTime::Bind(&clock);
    }
    World world;
    SimulatedClock clock;
};

void StartUp(KeyValueStore& store, std::optional<std::string_view> recordText) {
    static Engine engine;
    Prefs::Bind(&store);
    GameObject& object = engine.world.CreateObject("Database");
    Database& db = object.AddComponent<Database>();
    // Whatever start-up had to change from the stored text, the text itself is kept.
    if (recordText) {
        GameData stored;
        std::vector<std::string> refused;
        const bool readable = GameData::Parse(*recordText, stored, refused);
        const bool changed = !readable || !refused.empty() || stored.ToText() != db.database.ToText();
        if (changed && !KeptSomewhere(store, *recordText)) Broken("a stored record start-up changed was not kept");
    }
    // The next save moment writes a record that reads back as the live one, or fails out loud
    // (a store file that refuses writes) and leaves the old text where it was.
    const std::string before = store.GetString("DATABASE");
    db.SaveData();
    if (!store.LastWriteError().empty()) {
        if (store.GetString("DATABASE") != before) Broken("a failed save changed the stored record");
        engine.world.DestroyImmediate(object);
        Prefs::Bind(nullptr);
        return;
    }
    GameData again;
    if (!GameData::Parse(store.GetString("DATABASE"), again)) Broken("a saved record does not read back");
    if (again.ToText() != db.database.ToText()) Broken("the saved record differs from the live one");
    engine.world.DestroyImmediate(object);
    Prefs::Bind(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Console::Clear();
    if (input.starts_with(kSqliteHeader)) {
        const std::filesystem::path dir = fuzz::ScratchDir() / "store";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string file = (dir / "store.sqlite").string();
        {
            std::ofstream out(file, std::ios::binary);
            out.write(input.data(), static_cast<std::streamsize>(input.size()));
        }
        std::unique_ptr<KeyValueStore> store;
        try {
            store = std::make_unique<KeyValueStore>(file);
        } catch (const StoreError&) {
            return 0;  // refused with a message: the host reports it and stops
        }
        std::optional<std::string_view> none;
        StartUp(*store, none);
        return 0;
    }
    static KeyValueStore store(":memory:");
    store.DeleteAll();
    const auto nul = input.find('\0');
    const std::string_view record = input.substr(0, nul);
    store.SetString("DATABASE", record);
    if (nul != std::string_view::npos) store.SetString("DATE_INITIALIZED", input.substr(nul + 1));
    StartUp(store, record);
    return 0;
}
