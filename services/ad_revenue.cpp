/*
 * Turns ad results into analytics events. Revenue is added to a total in the preferences store,
 * which is reported and set back to zero once it reaches the caller's threshold, and the
 * impression is reported by itself as well. Completed interstitials and earned rewards raise
 * lifetime counters in the caller's GameData, and chosen counts send milestone events.
 */
#include "services/ad_revenue.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/services/services.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/numeric.h"
#include "services/data_manager.h"
#include "services/tracker.h"

using namespace platform;
using Analytics::ML_EVENT_TYPE;
using Analytics::Tracker;

namespace {

// Without a DataManager the event is dropped, not queued.
void BareEvent(const std::string& name) {
    if (DataManager::Instance) DataManager::Instance->LogEventAnalytics(name);
}

// An impression's parameters, made with the program and assigned for each report: the unit id is
// longer than a string keeps in place, and a report in play must not ask the heap for it.
struct ImpressionParams {
    ImpressionParams() {
        for (EventParam& p : params) {
            // The amount holds a double, so get_if passes over it. A text longer than 64
            // characters still fits, at the price of an allocation.
            if (auto* text = std::get_if<std::string>(&p.value)) text->reserve(64);
        }
    }
    // ReportAdRevenue writes by index: 0, 1 and 2 as strings, 4 as a double. Index 3 keeps its
    // currency, so a change of order here must be made there too.
    std::array<EventParam, 5> params{
        EventParam{"ad_unit", std::string()},
        EventParam{"ad_format", std::string()},
        EventParam{"ad_network", std::string()},
        EventParam{"currency", std::string("usd")},
        EventParam{"value", 0.0},
    };
};
ImpressionParams impression;

}  // namespace

void ReportAdRevenue(const AdInfo* adInfo, float threshold) {
    if (!adInfo) return;
    // A revenue that is no finite amount would poison the running total for good.
    if (!std::isfinite(adInfo->revenue)) return;
    // Converting a double beyond float's range is undefined behaviour, so the revenue is clamped
    // before the cast.
    constexpr double kMax = std::numeric_limits<float>::max();
    float sum = Prefs::GetFloat(kTaichiTroasCacheKey, 0.0f) +
                static_cast<float>(std::fmax(-kMax, std::fmin(kMax, adInfo->revenue)));
    AnalyticsService& analytics = Services::Analytics();
    // The whole sum is sent and nothing is carried over. With a threshold of 0.1, a stored 0.07
    // and a revenue of 0.05, about 0.12 is reported and the total starts again at 0.
    if (sum >= threshold) {
        const std::array<EventParam, 2> params{EventParam{"currency", std::string("usd")},
                                               EventParam{"value", static_cast<double>(sum)}};
        analytics.LogEvent("ad_revenue_with_threshold", params);
        sum = 0.0f;
    }
    // Reached on both paths, storing either the grown total or the zero after a report.
    Prefs::SetFloat(kTaichiTroasCacheKey, sum);
    std::array<EventParam, 5>& params = impression.params;
    // std::get throws if the element holds another type, so these must stay strings. assign reuses
    // their room.
    std::get<std::string>(params[0].value).assign(adInfo->unitId);
    std::get<std::string>(params[1].value).assign(ToString(adInfo->format));
    std::get<std::string>(params[2].value).assign(adInfo->networkName);
    params[4].value = adInfo->revenue;
    analytics.LogEvent("paid_ad_impression", params);
}

// The count is raised first, so n includes the ad just completed. The fifth ad with dayActive 0
// sends fullads_5_d0, then fullads_5 and fs_force_ad_5; the eighth sends its events from the first
// block and nothing from the switch.
void CountInterstitialCompleted(GameData& data, std::int32_t dayActive) {
    data.countFullAds = SaturatingAdd(data.countFullAds, 1);
    const std::int32_t n = data.countFullAds;
    if (n >= 1 && n <= 11) {
        if (n == 8) {
            if (data.session == 1) Tracker::LogEventML(ML_EVENT_TYPE::fs3_force_ad_success_8_s1);
            Tracker::LogEventML(ML_EVENT_TYPE::fs3_force_ad_success_8);
        }
        if (dayActive == 0) {
            if (n == 4) Tracker::LogEventML(ML_EVENT_TYPE::fullads_4_d0);
            if (n == 5) Tracker::LogEventML(ML_EVENT_TYPE::fullads_5_d0);
            if (n == 6) Tracker::LogEventML(ML_EVENT_TYPE::fullads_6_d0);
        }
    }
    switch (n) {
        case 3:
            Tracker::LogEventML(ML_EVENT_TYPE::fullads_3);
            Tracker::LogEventML(ML_EVENT_TYPE::fs_force_ad_3);
            break;
        case 5:
            Tracker::LogEventML(ML_EVENT_TYPE::fullads_5);
            Tracker::LogEventML(ML_EVENT_TYPE::fs_force_ad_5);
            break;
        case 6: Tracker::LogEventML(ML_EVENT_TYPE::fs_force_ad_6); break;
        case 7: Tracker::LogEventML(ML_EVENT_TYPE::fullads_7); break;
        case 9: Tracker::LogEventML(ML_EVENT_TYPE::fullads_9); break;
        case 10: Tracker::LogEventML(ML_EVENT_TYPE::fs_force_ad_10); break;
        case 11: Tracker::LogEventML(ML_EVENT_TYPE::fullads_11); break;
        default: break;
    }
}

// The count is a lifetime one, not per day. A third reward with dayActive 1, outside the first
// session, sends day1_rewardads_3, then rewardads_3 and fs_reward_ad_3.
void CountRewardEarned(GameData& data, std::int32_t dayActive, bool isFirstSession) {
    data.countRewardAds = SaturatingAdd(data.countRewardAds, 1);
    const std::int32_t n = data.countRewardAds;
    if (n <= 10) {
        if (isFirstSession) BareEvent("session1_rewardads_" + std::to_string(n));
        if (dayActive == 1 || dayActive == 2)
            BareEvent("day" + std::to_string(dayActive) + "_rewardads_" + std::to_string(n));
    }
    switch (n) {
        case 3:
            Tracker::LogEventML(ML_EVENT_TYPE::rewardads_3);
            Tracker::LogEventML(ML_EVENT_TYPE::fs_reward_ad_3);
            break;
        case 2:
            // A second reward that comes on a later day sends no milestone, and the next count
            // does not make up for it.
            if (dayActive == 0) {
                Tracker::LogEventML(ML_EVENT_TYPE::fs_reward_ad_2);
                Tracker::LogEventML(ML_EVENT_TYPE::rewardads_2_d0);
            }
            break;
        case 1:
            Tracker::LogEventML(ML_EVENT_TYPE::rewardads_1);
            if (dayActive == 0) Tracker::LogEventML(ML_EVENT_TYPE::rewardads_1_d0);
            Tracker::LogEventML(ML_EVENT_TYPE::fs_reward_ad_1);
            break;
        default: break;
    }
}
