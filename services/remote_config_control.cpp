/*
 * Fills the tuning fields in layers: stored numbers first, then whatever the remote service holds
 * over them. Start asks for the readiness check, and only an Available answer goes on to
 * InitializeService, which loads the stored numbers, hands them to the service as defaults and
 * starts a fetch. The fetch ends in FetchComplete, which copies the served values into the fields
 * and saves only when the service reports a successful fetch. On the other outcomes the fields
 * keep what they had, so they can be read at any time.
 */
#include "services/remote_config_control.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/component_registry.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"
#include "services/data_manager.h"
#include "services/tracker_controller.h"

using namespace platform;

namespace {

// The service's number for `key`, or nothing when it holds a text that spells no number
// (read as 0 by the service), so a broken value never replaces a good one.
std::optional<double> ServedNumber(const RemoteConfigService& service, std::string_view key) {
    const double number = service.GetNumber(key);
    // Zero is ambiguous: it may be a real 0 or a text the service could not read. Only then is the
    // text fetched and parsed again; any other number is returned as it is.
    if (number == 0.0) {
        const std::string text = service.GetString(key);
        double parsed = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The parse must use up the whole text. "0" reaches the end and passes as 0, "abc" fails
        // at once, and "12abc" stops after two characters, so both of those are refused. An empty
        // text skips the test and counts as 0.
        if (!text.empty() && (error != std::errc{} || end != text.data() + text.size())) {
            Console::Log("RemoteConfig: " + std::string(key) + ": expected a number, found \"" + text +
                         "\"; keeping the current value");
            return std::nullopt;
        }
    }
    return number;
}

void ReadInt(const RemoteConfigService& service, std::string_view key, std::int32_t& field) {
    // The condition tests whether a number is present, not whether it is nonzero, so a served 0 is
    // still written and can switch a flag off.
    if (const auto number = ServedNumber(service, key)) field = TruncateToInt32(*number);
}

void ReadFloat(const RemoteConfigService& service, std::string_view key, float& field) {
    const auto number = ServedNumber(service, key);
    if (!number) return;
    // NaN has to be caught before the clamp: fmin and fmax return the other argument when one is
    // NaN, so it would come out as the largest float instead of 0.
    if (std::isnan(*number)) {
        field = 0.0f;
        return;
    }
    // Beyond the float range the conversion is undefined: clamp first.
    constexpr double kMax = std::numeric_limits<float>::max();
    // A served 1e39 becomes the largest float, about 3.4e38, and -1e39 its negative; infinities
    // end at the same two limits. Values in range are only rounded to float precision.
    field = static_cast<float>(std::fmax(-kMax, std::fmin(kMax, *number)));
}

}  // namespace

void RemoteConfigControl::Awake() { Singleton::Claim(*this); }

void RemoteConfigControl::OnDestroy() { Singleton::Release(*this); }

void RemoteConfigControl::Start() {
    // The callback captures a bare this, which keeps nothing alive, so it must not run once the
    // component is gone; the Ref passed beside it tells the service whom it belongs to.
    Services::Analytics().CheckReadiness(
        [this](DependencyStatus status) {
            // Recorded before the test, so dependencyStatus also shows the reason when setup stops
            // here and the fields stay at their initial values.
            dependencyStatus = status;
            if (status != DependencyStatus::Available) {
                Console::Log("Could not resolve all platform service dependencies: " + std::string(ToString(status)));
                return;
            }
            // Comes before the ready flags are raised: whoever sees them set by this callback
            // finds the stored values loaded and the fetch already requested.
            InitializeService();
            // The release store pairs with the acquire loads in TrackerController, so a thread
            // that reads true also sees what was written before it. Either target may be absent,
            // hence the two checks.
            if (Analytics::TrackerController* tracker = Analytics::TrackerController::Instance())
                tracker->analyticsIsReady.store(true, std::memory_order_release);
            if (DataManager::Instance) DataManager::Instance->analyticsIsReady = true;
        },
        Ref<RemoteConfigControl>(this));
}

// The second argument is the value used when the store has no such key, as on a first launch. It
// replaces the field's initializer from the header, so a default changed there alone has no effect
// once this has run.
void RemoteConfigControl::LoadData() {
    fullads_enable = Prefs::GetInt("fullads_enable", 1);
    banner_enable = Prefs::GetInt("banner_enable", 1);
    backads_enable = Prefs::GetInt("backads_enable", 0);
    startapp_enable = Prefs::GetInt("startapp_enable", 1);
    ads_interval = Prefs::GetInt("ads_interval", 20);
    ads_interval_ios = Prefs::GetInt("ads_interval_ios", 20);
    ui_snow = Prefs::GetInt("ui_snow", 1);
    taichi_threshold = Prefs::GetFloat("taichi_threshold", 0.1f);
    rate_show_first = Prefs::GetInt("rate_show_first", 9);
    rate_show_again = Prefs::GetInt("rate_show_again", 5);
    time_load_startapp = Prefs::GetInt("time_load_startapp", 6);
    level_noads = Prefs::GetInt("level_noads", 2);
    gacha_skin_cost = Prefs::GetInt("gacha_skin_cost", 1000);
    time_get_free_spin = Prefs::GetInt("time_get_free_spin", 28800);
}

void RemoteConfigControl::InitializeService() {
    // Must come first, because the defaults below are built from the fields. With 30 stored for
    // ads_interval, the service gets 30.0 as its default for that key.
    LoadData();
    ConfigValues defaults{
        {"fullads_enable", static_cast<double>(fullads_enable)},
        {"banner_enable", static_cast<double>(banner_enable)},
        {"backads_enable", static_cast<double>(backads_enable)},
        {"startapp_enable", static_cast<double>(startapp_enable)},
        {"ads_interval", static_cast<double>(ads_interval)},
        {"ui_snow", static_cast<double>(ui_snow)},
        {"taichi_threshold", static_cast<double>(taichi_threshold)},
        {"rate_show_first", static_cast<double>(rate_show_first)},
        {"rate_show_again", static_cast<double>(rate_show_again)},
        {"time_load_startapp", static_cast<double>(time_load_startapp)},
        {"level_noads", static_cast<double>(level_noads)},
        {"gacha_skin_cost", static_cast<double>(gacha_skin_cost)},
        {"time_get_free_spin", static_cast<double>(time_get_free_spin)},
    };
    Services::RemoteConfig().SetDefaults(std::move(defaults));
    Console::Log("RemoteConfig configured and ready!");
    // Set before the fetch starts, so the fetch callback finds it true however soon it arrives.
    isServiceInitialized = true;
    FetchDataAsync();
}

void RemoteConfigControl::FetchDataAsync() {
    Console::Log("Fetching data...");
    Services::RemoteConfig().FetchAsync(
        0.0, [this](FetchResult result) { FetchComplete(result); }, Ref<RemoteConfigControl>(this));
}

void RemoteConfigControl::FetchComplete(FetchResult result) {
    // The result only picks a console line. What happens to the fields is decided by the status in
    // LastFetchInfo below.
    if (result == FetchResult::Cancelled) {
        Console::Log("Fetch canceled.");
    } else if (result == FetchResult::Failed) {
        Console::Log("Fetch encountered an error.");
    } else if (result == FetchResult::Completed) {
        Console::Log("Fetch completed successfully!");
    }
    RemoteConfigService& service = Services::RemoteConfig();
    const FetchInfo info = service.LastFetchInfo();
    switch (info.status) {
        case FetchStatus::Pending: Console::Log("Latest Fetch call still pending."); break;
        case FetchStatus::Throttled:
            Console::Log("Fetch throttled until " + FormatInvariantDateTime(info.throttledUntil.localTicks));
            break;
        case FetchStatus::Failure: Console::Log("Fetch failed for unknown reason"); break;
        // The one status that reaches RefrectProperties. Pending, throttled and failed fetches
        // leave the fields, the store and isDataFetched untouched.
        case FetchStatus::Success:
            service.ActivateAsync();
            Console::Log("Remote data loaded and ready (last fetch time " +
                         FormatInvariantDateTime(info.fetchTime.localTicks) + ").");
            RefrectProperties();
            break;
        case FetchStatus::NoFetchYet:
        case FetchStatus::Cancelled: break;
    }
    // Runs after every outcome, not just success, so a listener has to look at isDataFetched to
    // learn whether values ever arrived. The test is needed because calling an empty std::function
    // throws.
    if (OnFetchDone) OnFetchDone();
}

// Each key is read on its own, so one unreadable value leaves only its own field alone and the
// rest still update.
void RemoteConfigControl::RefrectProperties() {
    const RemoteConfigService& service = Services::RemoteConfig();
    ReadInt(service, "fullads_enable", fullads_enable);
    ReadInt(service, "ads_interval", ads_interval);
    ReadFloat(service, "taichi_threshold", taichi_threshold);
    ReadInt(service, "ui_snow", ui_snow);
    ReadInt(service, "ads_interval_ios", ads_interval_ios);
    ReadInt(service, "banner_enable", banner_enable);
    ReadInt(service, "backads_enable", backads_enable);
    ReadInt(service, "startapp_enable", startapp_enable);
    ReadInt(service, "time_load_startapp", time_load_startapp);
    ReadInt(service, "level_noads", level_noads);
    ReadInt(service, "rate_show_first", rate_show_first);
    ReadInt(service, "rate_show_again", rate_show_again);
    ReadInt(service, "gacha_skin_cost", gacha_skin_cost);
    ReadInt(service, "time_get_free_spin", time_get_free_spin);
    if (DataManager::Instance) DataManager::Instance->loadRemoveConfigSuccess = true;
    SaveData();
    Console::Log("OnRemoteDone " + std::to_string(fullads_enable) + " --");
    // Raised last, when the fields are updated and SaveData has run. Nothing here lowers it again,
    // so after a later failed fetch it still stands for the earlier success.
    isDataFetched = true;
}

void RemoteConfigControl::SaveData() {
    Prefs::SetInt("fullads_enable", 1);
    Prefs::SetInt("banner_enable", 1);
    Prefs::SetInt("backads_enable", 0);
    Prefs::SetInt("startapp_enable", startapp_enable);
    Prefs::SetInt("ads_interval", ads_interval);
    Prefs::SetFloat("taichi_threshold", taichi_threshold);
    Prefs::SetInt("ui_snow", ui_snow);
    Prefs::SetInt("ads_interval_ios", ads_interval_ios);
    Prefs::SetInt("time_load_startapp", time_load_startapp);
    Prefs::SetInt("rate_show_first", rate_show_first);
    Prefs::SetInt("rate_show_again", rate_show_again);
    Prefs::SetInt("gacha_skin_cost", gacha_skin_cost);
    Prefs::SetInt("time_get_free_spin", time_get_free_spin);
}

void RemoteConfigControl::RegisterType() {
    // The method is registered under a text name, so callers that go through the registry depend
    // on that string and not on the C++ name.
    ComponentRegistry::Instance()
        .Register<RemoteConfigControl>("RemoteConfigControl")
        .Method("FetchDataAsync", &RemoteConfigControl::FetchDataAsync);
}
