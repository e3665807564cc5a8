// Persistent preferences: typed key-value pairs in one SQLite file, each write its own
// durable transaction, so a process killed mid-save keeps the previous value.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Thrown only when the store's file or directory cannot be created or opened.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ValueType { Int = 0, Float = 1, String = 2 };

[[nodiscard]] std::string_view ToString(ValueType type);

struct StoreEntry {
    std::string key;
    ValueType type = ValueType::Int;
    std::string value;  // as text; floats in their shortest round-trip form

    friend bool operator==(const StoreEntry&, const StoreEntry&) = default;
};

class KeyValueStore {
public:
    // ":memory:" keeps everything in memory. A file that is not a readable store is moved to
    // "<file>.corrupt-<unix-seconds>" with a console line, and a fresh store takes its place.
    explicit KeyValueStore(const std::filesystem::path& path);
    ~KeyValueStore();
    // Not movable: Prefs and game code hold plain pointers to a store.
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const;
    // Called after each write that committed (a host that keeps the file elsewhere, as the web
    // page does in IndexedDB, copies it out then). One listener; an empty one removes it.
    void SetCommitListener(std::function<void()> listener);

    [[nodiscard]] bool HasKey(std::string_view key) const;
    // A key stored with another type reads as the fallback.
    [[nodiscard]] int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float fallback = 0.f) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view fallback = "") const;

    // Each replaces the key's value and type whole. Failures are logged to the console.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Why the latest write (set, delete) did not commit, or empty when it did: a save that
    // fails is logged as a warning, and the caller can tell at the end whether the last one held.
    [[nodiscard]] const std::string& LastWriteError() const;
    // Refuses every write from now on as a read-only file would (a full disk fails the same
    // way), until switched back: how the failure paths are reached where root may write anyway.
    void SetReadOnly(bool readOnly);

    // Sorted by key, bytewise.
    [[nodiscard]] std::vector<StoreEntry> Entries() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The store game code reads and writes; the host binds the data directory's store.
// Unbound, reads give their defaults and writes are dropped with a console line.
class Prefs {
public:
    Prefs() = delete;

    // Not owned; pass nullptr to unbind before the store goes away.
    static void Bind(KeyValueStore* store);
    [[nodiscard]] static KeyValueStore* Bound();

    [[nodiscard]] static bool HasKey(std::string_view key);
    [[nodiscard]] static int32_t GetInt(std::string_view key, int32_t fallback = 0);
    [[nodiscard]] static float GetFloat(std::string_view key, float fallback = 0.f);
    [[nodiscard]] static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

}  // namespace platform
