// What is reported around each ad: the revenue of every paid impression (with a running
// total reported once it reaches the remote threshold) and the lifetime counts of completed
// interstitials and earned rewards, with their milestones.
#pragma once

#include <cstdint>

#include "core/game_data.h"
#include "platform/services/ad_service.h"

// The store key of the revenue not yet reported.
inline constexpr const char* kTaichiTroasCacheKey = "TaichiTroasCache";

// Straight to the analytics service, without a readiness test. Null: no impression data.
void ReportAdRevenue(const platform::AdInfo* adInfo, float threshold);
// One completed interstitial: countFullAds + 1 and its milestones.
void CountInterstitialCompleted(GameData& data, std::int32_t dayActive);
// One delivered reward: countRewardAds + 1, its bare count events and milestones.
void CountRewardEarned(GameData& data, std::int32_t dayActive, bool isFirstSession);
