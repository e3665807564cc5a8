// Database: owns the one live GameData for the app's whole run and writes it to the store
// under "DATABASE". Survives scene loads (its object carries PersistAcrossScenes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/game_data.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_singleton.h"

class Database : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<Database, platform::SingletonPolicy::FirstWins>;
    static inline Database*& instance = Singleton::live;

    GameData database;
    float lastTimePlay = 0.0f;
    bool isFirstSession = false;
    std::int32_t dayActive = 0;

    // Where the day milestones and the play time are reported; the services install it
    // (DataManager::RegisterType), so the saved record needs no analytics of its own.
    struct Reports {
        void (*dayMilestone)(std::int32_t dayActive);
        void (*timePlay)(std::int32_t timePlay);
    };
    static inline Reports reports{};

    void ReadData();
    void SaveData();
    void SetStartDate();
    void SetCoin(std::int32_t amout);
    void SpendCoin(std::int32_t amout);
    [[nodiscard]] std::int32_t GetCurrentSkinIDAtLevel(int level) const;
    void SetCurrentSkinIDAtLevel(int level, std::int32_t skinID);
    [[nodiscard]] std::int32_t GetSkinUnlockStatusByLevel(int level, int skinID) const;
    void SetSkinUnlockStatusByLevel(int level, int skinID, std::int32_t value);

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;

    static void RegisterType();

private:
    void AccumulatePlayTime();
    // Writes `text` under a new backup key and returns the key; a text the store refused is
    // held for the next save to try again.
    std::string KeepBackup(const std::string& text);
    // "kept under KEY", or why the old text is still where it was.
    [[nodiscard]] std::string KeptWhere(const std::string& backupKey) const;
    bool hasRecord_ = false;
    std::optional<std::string> unkeptText_;
    int sceneLoadListener_ = -1;
};
