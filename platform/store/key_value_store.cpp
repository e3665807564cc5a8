/*
 * Stores typed key-value pairs in one SQLite table and puts a process-wide pointer to a bound
 * store in front of the calling code. Opening sets up the connection, checks the file, creates the
 * table and prepares the statements that later calls reuse; a corrupt file is renamed and the open
 * retried, with a database in memory as the last resort. A read or write borrows one prepared
 * statement through StatementUse, binds it, steps it and leaves it reset. Writes end in
 * Impl::Write, which records the outcome and tells the commit listener, while the typed getters go
 * through Impl::Find, which treats a row of another type as a miss.
 */
#include "platform/store/key_value_store.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/sys/console.h"

namespace platform {
namespace {

// sqlite3_close_v2 puts off the real close while statements are still open, where sqlite3_close
// would refuse with SQLITE_BUSY.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets the statement when the call is over, so bound key views never outlive it and the
// read transaction a pending SELECT holds is released.
class StatementUse {
public:
    // Borrows a statement that Impl owns. Two uses of the same statement must not overlap: the
    // inner one would reset the row the outer one is still reading.
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        // A reset keeps the bound values, so the pointers into the caller's text have to be
        // cleared separately.
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    [[nodiscard]] sqlite3_stmt* get() const { return statement_; }
    // SQLITE_STATIC means SQLite makes no copy, so the text must stay alive and unchanged until
    // this object is destroyed. Indexes count from 1, matching ?1 in the SQL.
    void BindText(int index, std::string_view text) const {
        sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

private:
    sqlite3_stmt* statement_;
};

// Failure while opening: corrupt means the file is not ours to read and may be moved aside.
struct OpenFailure {
    OpenFailure(bool isCorrupt, std::string text) : corrupt(isCorrupt), message(std::move(text)) {
        // Integrity reports span lines; the console wants one.
        for (char& c : message) {
            // Replaced one for one, so the length stays the same and "\r\n" becomes two spaces.
            if (c == '\n' || c == '\r') c = ' ';
        }
    }

    bool corrupt;
    std::string message;
};

bool IsCorruption(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff is 11, SQLITE_CORRUPT. Codes such as SQLITE_BUSY or SQLITE_CANTOPEN do not
    // count as corruption, so the constructor throws for them and leaves the file where it is.
    const int primary = code & 0xff;
    // SQLITE_ERROR here means a database whose schema is not the store's.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

// The value column has no declared type, so SQLite keeps integers, reals and text as they were
// bound, and it allows NULL, which a NaN float needs. An existing table of this name with other
// columns passes this statement and fails later, when the statements that name the columns are
// prepared.
constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

std::string FloatText(float value) {
    if (std::isnan(value)) return "nan";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Used for console text and not for SQL, so the key goes in unescaped.
std::string QuotedKey(std::string_view key) {
    std::string text = "'";
    text.append(key);
    text.push_back('\'');
    return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    // += joins the text directly, where /= would add a separator: "a.db" with "-journal" gives
    // "a.db-journal".
    result += std::string(suffix);
    return result;
}

}  // namespace

std::string_view ToString(ValueType type) {
    switch (type) {
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::String: return "string";
    }
    return "unknown";
}

struct KeyValueStore::Impl {
    std::filesystem::path path;
    std::function<void()> onCommit;
    // Declared before the statements, so it is destroyed after them and they are finalized while
    // the connection is still open.
    Database db;
    Statement select;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    Statement list;
    // Empty after a committed write to a file; otherwise the SQLite error, or notPersisted for the
    // store in memory.
    std::string lastWriteError;
    // Set when the file could not be used and the store lives in memory: writes then commit
    // but never reach the disk.
    std::string notPersisted;

    // Leaves the members empty on failure.
    std::optional<OpenFailure> TryOpen(const std::string& target) {
        const auto fail = [this](int code) {
            // The message belongs to the connection, so it is copied into the failure before the
            // connection is closed below. Without a handle, only the code can be turned into text.
            OpenFailure failure{IsCorruption(code), db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code)};
            list.reset();
            removeAll.reset();
            remove.reset();
            upsert.reset();
            select.reset();
            db.reset();
            return failure;
        };
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite usually hands back a handle even when opening fails, and it must still be closed,
        // so it is adopted before the result is checked.
        db.reset(raw);
        if (opened != SQLITE_OK) return fail(opened);
        // Waits up to 2000 ms for another connection's lock before giving up with SQLITE_BUSY;
        // this covers later reads and writes too.
        sqlite3_busy_timeout(db.get(), 2000);

        // These set how a commit reaches the disk: a rollback journal that is deleted on commit,
        // and a sync before the commit returns. Relaxing either trades durability for speed.
        if (const int rc = sqlite3_exec(db.get(), "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
                                        nullptr, nullptr);
            rc != SQLITE_OK) {
            return fail(rc);
        }
        if (auto failure = IntegrityCheck()) return failure;
        // Must come before the prepares below, which need the table to exist. The copy gives
        // sqlite3_exec the null-terminated text that a string_view does not promise.
        if (const int rc = sqlite3_exec(db.get(), std::string(kSchema).c_str(), nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            return fail(rc);
        }
        const std::pair<Statement*, const char*> statements[] = {
            {&select, "SELECT type, value FROM entries WHERE key = ?1"},
            {&upsert, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)"},
            {&remove, "DELETE FROM entries WHERE key = ?1"},
            {&removeAll, "DELETE FROM entries"},
            {&list, "SELECT key, type, value FROM entries ORDER BY key"},
        };
        for (const auto& [statement, sql] : statements) {
            sqlite3_stmt* prepared = nullptr;
            // The persistent flag tells SQLite that the statement will be kept and reused for a
            // long time.
            const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
            statement->reset(prepared);
            if (rc != SQLITE_OK) return fail(rc);
        }
        return std::nullopt;
    }

    // Damage past the header only shows when pages are read; a small store is cheap to scan. The
    // full check, as the quick one misses keys out of order (a lookup then misses its row and a
    // write adds a second).
    std::optional<OpenFailure> IntegrityCheck() {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check(1)", -1, &raw, nullptr);
        const Statement check(raw);
        // If preparing failed, the step is skipped and its code falls through to the next check. A
        // sound database gives the single row "ok"; the argument 1 stops the scan at the first
        // problem.
        if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return OpenFailure{IsCorruption(rc), sqlite3_errmsg(db.get())};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        const std::string verdict = text != nullptr ? text : "";
        if (verdict != "ok") return OpenFailure{true, "integrity check: " + verdict};
        return std::nullopt;
    }

    // Moves the damaged file (and any journal beside it) out of the way, keeping it for study.
    std::optional<std::filesystem::path> MoveAside() const {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::filesystem::path aside = WithSuffix(path, ".corrupt-" + std::to_string(seconds));
        std::error_code ec;
        for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n) {
            aside = WithSuffix(path, ".corrupt-" + std::to_string(seconds) + "-" + std::to_string(n));
        }
        std::filesystem::rename(path, aside, ec);
        if (ec) return std::nullopt;
        // A journal left under the old name would look to SQLite like the fresh file's own and
        // could be rolled back into it. Moved with the same suffix, it still matches the damaged
        // file.
        for (const std::string_view companion : {"-journal", "-wal", "-shm"}) {
            const std::filesystem::path from = WithSuffix(path, companion);
            if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, WithSuffix(aside, companion), ec);
        }
        return aside;
    }

    // Reads the connection's latest error, so call it straight after the failing SQLite call,
    // before any other one on this connection. An empty key is left out of the line.
    void LogFailure(std::string_view what, std::string_view key) const {
        std::string line = "Prefs: could not ";
        line.append(what);
        if (!key.empty()) line.append(" ").append(QuotedKey(key));
        line.append(" in ").append(path.string()).append(": ").append(sqlite3_errmsg(db.get()));
        Console::Warn(line);
    }

    // Runs a write to completion; in autocommit mode it is one durable transaction.
    void Write(const StatementUse& use, std::string_view what, std::string_view key) {
        if (sqlite3_step(use.get()) == SQLITE_DONE) {
            // For a store on disk this clears any earlier error. For the store in memory it
            // reports that the change will not be saved, although the write itself succeeded.
            lastWriteError = notPersisted;
            // Runs while the caller's StatementUse is still active, so a listener must not start
            // the same kind of write on this store.
            if (onCommit) onCommit();
            return;
        }
        lastWriteError = sqlite3_errmsg(db.get());
        LogFailure(what, key);
    }

    // Steps the lookup for the key; true when a row of the wanted type is current.
    bool Find(const StatementUse& use, std::string_view key, ValueType wanted) const {
        use.BindText(1, key);
        const int rc = sqlite3_step(use.get());
        // The row stays current for the caller to read column 1 until its StatementUse ends. A
        // type mismatch is a plain miss and logs nothing.
        if (rc == SQLITE_ROW) return sqlite3_column_int64(use.get(), 0) == static_cast<int>(wanted);
        if (rc != SQLITE_DONE) LogFailure("read", key);
        return false;
    }
};

KeyValueStore::KeyValueStore(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    const bool inMemory = path == ":memory:";
    // A bare file name has an empty parent path and needs no directory.
    if (!inMemory && path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            throw StoreError("cannot create the data directory " + path.parent_path().string() + ": " + ec.message());
        }
    }
    auto failure = impl_->TryOpen(path.string());
    if (!failure) return;
    // A locked or inaccessible file may hold good data, so it is reported and not replaced. A
    // store in memory has no file to move.
    if (inMemory || !failure->corrupt) {
        throw StoreError("cannot open the preferences store " + path.string() + ": " + failure->message);
    }
    if (const auto aside = impl_->MoveAside()) {
        Console::Warn("Prefs: " + path.string() + " was not a readable store (" + failure->message + "); moved it to " +
                      aside->string() + " and started a fresh one");
        // Assigned only after the warning above has used the first failure's message.
        failure = impl_->TryOpen(path.string());
        if (!failure) return;
        throw StoreError("cannot create the preferences store " + path.string() + ": " + failure->message);
    }
    // The damaged file stays where it is, untouched; this session's changes are not kept.
    Console::Warn("Prefs: " + path.string() + " was not a readable store (" + failure->message +
                  ") and could not be moved aside; using a store in memory, changes will not be saved");
    // impl_->path keeps the original file name, so Path() and later warnings still show it.
    failure = impl_->TryOpen(":memory:");
    if (failure) throw StoreError("cannot open a store in memory: " + failure->message);
    impl_->notPersisted = "the store is kept in memory only";
}

// Defined here because destroying the unique_ptr needs the complete Impl.
KeyValueStore::~KeyValueStore() = default;

// The reference is to a member that the next write overwrites; copy the text to keep it.
const std::string& KeyValueStore::LastWriteError() const { return impl_->lastWriteError; }

void KeyValueStore::SetReadOnly(bool readOnly) {
    const char* sql = readOnly ? "PRAGMA query_only=ON" : "PRAGMA query_only=OFF";
    if (sqlite3_exec(impl_->db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        impl_->LogFailure("switch read-only", {});
}

const std::filesystem::path& KeyValueStore::Path() const { return impl_->path; }

void KeyValueStore::SetCommitListener(std::function<void()> listener) { impl_->onCommit = std::move(listener); }

bool KeyValueStore::HasKey(std::string_view key) const {
    const StatementUse use(impl_->select.get());
    use.BindText(1, key);
    const int rc = sqlite3_step(use.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->LogFailure("read", key);
    // The stored type is not looked at, so this can be true for a key whose GetInt returns the
    // fallback.
    return rc == SQLITE_ROW;
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) const {
    const StatementUse use(impl_->select.get());
    if (!impl_->Find(use, key, ValueType::Int)) return fallback;
    // Only 32-bit values are written; a wider one from elsewhere saturates.
    const sqlite3_int64 value = sqlite3_column_int64(use.get(), 1);
    // For example, a stored 3000000000 comes back as 2147483647.
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    const StatementUse use(impl_->select.get());
    if (!impl_->Find(use, key, ValueType::Float)) return fallback;
    // SQLite stores NaN as NULL.
    if (sqlite3_column_type(use.get(), 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(use.get(), 1));
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    const StatementUse use(impl_->select.get());
    if (!impl_->Find(use, key, ValueType::String)) return std::string(fallback);
    // Ask for the text before its size: the size refers to the form the value was last converted
    // to. Using it also keeps a zero byte inside the string from cutting it short.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 1));
    const int size = sqlite3_column_bytes(use.get(), 1);
    return text != nullptr ? std::string(text, static_cast<size_t>(size)) : std::string();
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) {
    const StatementUse use(impl_->upsert.get());
    use.BindText(1, key);
    // The enum's number is written to the file, so renumbering ValueType would make existing
    // entries read as another type.
    sqlite3_bind_int(use.get(), 2, static_cast<int>(ValueType::Int));
    sqlite3_bind_int(use.get(), 3, value);
    impl_->Write(use, "save", key);
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    const StatementUse use(impl_->upsert.get());
    use.BindText(1, key);
    sqlite3_bind_int(use.get(), 2, static_cast<int>(ValueType::Float));
    // A double holds any finite float exactly, so the narrowing in GetFloat restores the same
    // value.
    sqlite3_bind_double(use.get(), 3, static_cast<double>(value));
    impl_->Write(use, "save", key);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    const StatementUse use(impl_->upsert.get());
    use.BindText(1, key);
    sqlite3_bind_int(use.get(), 2, static_cast<int>(ValueType::String));
    // A view with a null data pointer is bound as NULL, which GetString turns back into an empty
    // string.
    use.BindText(3, value);
    impl_->Write(use, "save", key);
}

void KeyValueStore::DeleteKey(std::string_view key) {
    const StatementUse use(impl_->remove.get());
    use.BindText(1, key);
    // Deleting an absent key also succeeds: it clears the last error and calls the listener.
    impl_->Write(use, "delete", key);
}

void KeyValueStore::DeleteAll() {
    const StatementUse use(impl_->removeAll.get());
    impl_->Write(use, "delete all keys", {});
}

std::vector<StoreEntry> KeyValueStore::Entries() const {
    std::vector<StoreEntry> entries;
    const StatementUse use(impl_->list.get());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = use.get();
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        // The type starts as Int, which is why the Int case below sets only the value.
        StoreEntry entry{std::string(key, static_cast<size_t>(sqlite3_column_bytes(row, 0))), ValueType::Int, {}};
        switch (sqlite3_column_int64(row, 1)) {
            // Printed at full 64-bit width, so a value that GetInt would clamp is listed as
            // stored.
            case static_cast<int>(ValueType::Int): entry.value = std::to_string(sqlite3_column_int64(row, 2)); break;
            case static_cast<int>(ValueType::Float):
                entry.type = ValueType::Float;
                entry.value = sqlite3_column_type(row, 2) == SQLITE_NULL
                                  ? "nan"
                                  : FloatText(static_cast<float>(sqlite3_column_double(row, 2)));
                break;
            case static_cast<int>(ValueType::String): {
                entry.type = ValueType::String;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                if (text != nullptr) entry.value.assign(text, static_cast<size_t>(sqlite3_column_bytes(row, 2)));
                break;
            }
            default: continue;  // a row this code never writes
        }
        entries.push_back(std::move(entry));
    }
    // If a step fails partway, the entries gathered so far are still returned, after a warning.
    if (rc != SQLITE_DONE) impl_->LogFailure("list the keys", {});
    return entries;
}

namespace {

// Returns a reference to the pointer itself, so Bind can assign through it and the other calls
// read the same variable.
KeyValueStore*& BoundStore() {
    static KeyValueStore* store = nullptr;
    return store;
}

// Returns the bound store, or logs that the write of the key was dropped.
KeyValueStore* StoreForWrite(std::string_view key) {
    KeyValueStore* store = BoundStore();
    if (store == nullptr) Console::Log("Prefs: no store bound; dropped the write of " + QuotedKey(key));
    return store;
}

}  // namespace

void Prefs::Bind(KeyValueStore* store) { BoundStore() = store; }
KeyValueStore* Prefs::Bound() { return BoundStore(); }

bool Prefs::HasKey(std::string_view key) { return BoundStore() != nullptr && BoundStore()->HasKey(key); }

int32_t Prefs::GetInt(std::string_view key, int32_t fallback) {
    return BoundStore() != nullptr ? BoundStore()->GetInt(key, fallback) : fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) {
    return BoundStore() != nullptr ? BoundStore()->GetFloat(key, fallback) : fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    return BoundStore() != nullptr ? BoundStore()->GetString(key, fallback) : std::string(fallback);
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    if (KeyValueStore* store = StoreForWrite(key)) store->SetInt(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    if (KeyValueStore* store = StoreForWrite(key)) store->SetFloat(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    if (KeyValueStore* store = StoreForWrite(key)) store->SetString(key, value);
}

void Prefs::DeleteKey(std::string_view key) {
    if (KeyValueStore* store = StoreForWrite(key)) store->DeleteKey(key);
}

void Prefs::DeleteAll() {
    // Does not use StoreForWrite, whose message names a single key.
    if (KeyValueStore* store = BoundStore()) {
        store->DeleteAll();
    } else {
        Console::Log("Prefs: no store bound; dropped deleting all keys");
    }
}

}  // namespace platform
