// DataManager: the session recorder. Counts a launch as a session once the player has stayed
// minEngageDuration seconds, posts the session and day milestones and the time_play user
// property, and posts the bare ad events once the services are ready. One per run; its object
// carries PersistAcrossScenes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/scene_singleton.h"

struct DataMultiplier {
    std::int32_t id = 0;
    float multiplier = 0.0f;
    float time = 0.0f;
};
struct ListDataMultiplier {
    std::vector<DataMultiplier> dataMultipliers;
};
struct DataCharacter {
    std::int32_t id = 0;
    float time = 0.0f;
    std::int32_t hp = 0;
    std::int32_t dps = 0;
};
struct ListDataCharacter {
    std::vector<DataCharacter> dataCharacters;
};
struct DataUpgrade {
    std::int32_t year = 0;
    float income = 0.0f;
    float cost = 0.0f;
};
struct ListDataUpgrade {
    std::vector<DataUpgrade> dataUpgrades;
};

class DataManager : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<DataManager, platform::SingletonPolicy::KeepFirstDestroyObject>;
    static inline DataManager*& Instance = Singleton::live;

    std::string data_ListMultilier_Default;
    std::string data_ListCharacter_Default;
    std::string data_ListUpgrade_Default;
    std::vector<DataMultiplier> dataMultiplier;
    std::vector<DataCharacter> dataCharacters;
    std::vector<DataUpgrade> dataUpgrades;
    float minEngageDuration = 30.0f;
    float duration = 0.0f;
    bool isSessionRecorded = false;
    bool remove_ads = false;
    bool analyticsIsReady = false;
    bool loadRemoveConfigSuccess = false;
    std::function<void(std::int32_t)> OnSessionRecorded;

    void LoadData();
    // A bare event, only once the services are ready.
    void LogEventAnalytics(std::string_view log);

    // The reports Database makes with its day count and play time.
    static void LogDayMilestone(std::int32_t dayActive);
    static void ReportTimePlay(std::int32_t timePlay);

    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;

    static void RegisterType();

private:
    [[nodiscard]] platform::Routine RecordSession();
};
