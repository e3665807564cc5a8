// RemoteConfigControl: reads the remote tuning values once per run, keeps a copy of them in
// the store for the next launch, and exposes them as public fields read without waiting.
// Its readiness check is also what marks the tracker and DataManager ready.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/scene_singleton.h"
#include "platform/services/analytics_service.h"
#include "platform/services/remote_config_service.h"

class RemoteConfigControl : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<RemoteConfigControl, platform::SingletonPolicy::LastWins>;
    static inline RemoteConfigControl*& instance = Singleton::live;

    std::function<void()> OnFetchDone;
    bool isDataFetched = false;

    std::int32_t fullads_enable = 1;
    std::int32_t banner_enable = 1;
    std::int32_t backads_enable = 0;
    std::int32_t startapp_enable = 1;
    std::int32_t ads_interval = 20;
    std::int32_t ads_interval_ios = 20;
    std::int32_t ui_snow = 1;
    float taichi_threshold = 0.1f;
    std::int32_t rate_show_first = 9;
    std::int32_t rate_show_again = 5;
    std::int32_t time_load_startapp = 6;
    std::int32_t level_noads = 2;
    std::int32_t gacha_skin_cost = 1000;
    std::int32_t time_get_free_spin = 14400;

    bool isServiceInitialized = false;
    platform::DependencyStatus dependencyStatus = platform::DependencyStatus::Unavailable;

    void FetchDataAsync();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void RegisterType();

private:
    void InitializeService();
    void LoadData();
    void FetchComplete(platform::FetchResult result);
    void RefrectProperties();
    void SaveData();
};
