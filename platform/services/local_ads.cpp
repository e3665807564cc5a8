#include "platform/services/local_ads.h"

#include <algorithm>
#include <utility>

#include "platform/sys/console.h"

namespace platform {

const AdFormatSettings& AdSettings::For(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial: return interstitial;
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::Banner: return banner;
    }
    return interstitial;
}

LocalAds::LocalAds(MainThreadQueue& queue, AdSettings settings, std::uint64_t seed, std::function<bool()> reachable)
    : queue_(queue), settings_(std::move(settings)), random_(seed), reachable_(std::move(reachable)) {
    const AdAccount& account = settings_.account;
    units_.emplace(account.interstitialUnit, Unit{.format = AdFormat::Interstitial});
    units_.emplace(account.startInterstitialUnit, Unit{.format = AdFormat::Interstitial});
    units_.emplace(account.rewardedUnit, Unit{.format = AdFormat::Rewarded});
    units_.emplace(account.bannerUnit, Unit{.format = AdFormat::Banner});
}

void LocalAds::Initialize(std::string_view sdkKey, InitCompletion completion, Liveness owner) {
    if (sdkKey != settings_.account.sdkKey) {
        Console::Log("[ads] SDK key '" + std::string(sdkKey) + "' is not the key of the account in the settings");
    }
    queue_.PostAfter(
        settings_.initDelay,
        [this, completion = std::move(completion), owner = std::move(owner)] {
            initialized_ = true;
            if (completion && owner.Alive()) completion();
        },
        alive_);
}

AdSubscription LocalAds::Subscribe(AdFormat format, AdEvent event, Handler handler, Liveness owner) {
    const AdSubscription id = nextSubscription_++;
    subscribers_.push_back(Subscriber{id, format, event, std::move(handler), std::move(owner)});
    return id;
}

void LocalAds::Unsubscribe(AdSubscription subscription) {
    for (Subscriber& s : subscribers_) {
        if (s.id == subscription) s.handler = nullptr;  // erased once no dispatch walks the list
    }
}

LocalAds::Unit* LocalAds::FindUnit(std::string_view unitId, std::string_view call) {
    const auto it = units_.find(unitId);
    if (it != units_.end()) return &it->second;
    Console::Log("[ads] " + std::string(call) + ": unknown ad unit '" + std::string(unitId) + "'");
    return nullptr;
}

BannerState* LocalAds::FindBanner(std::string_view unitId, std::string_view call) {
    const auto it = banners_.find(unitId);
    if (it != banners_.end()) return &it->second;
    Console::Log("[ads] " + std::string(call) + ": no banner created for '" + std::string(unitId) + "'");
    return nullptr;
}

AdInfo LocalAds::Info(AdFormat format, std::string_view unitId, std::string_view placement) const {
    const AdFormatSettings& s = settings_.For(format);
    return AdInfo{std::string(unitId), format, s.network, s.revenue, std::string(placement)};
}

bool LocalAds::Chance(double probability) {
    if (probability <= 0.0) return false;
    if (probability >= 1.0) return true;
    return random_.Value() < probability;
}

bool LocalAds::Fills(AdFormat format) {
    const AdFill& fill = settings_.For(format).fill;
    std::size_t& used = fillsUsed_[static_cast<std::size_t>(format)];
    if (used < fill.sequence.size()) return fill.sequence[used++];
    return Chance(fill.probability);
}

void LocalAds::Load(std::string_view unitId) {
    Unit* unit = FindUnit(unitId, "Load");
    if (!unit) return;
    if (unit->format == AdFormat::Banner) {
        Console::Log("[ads] Load: '" + std::string(unitId) + "' is a banner unit; use CreateBanner");
        return;
    }
    StartLoad(unitId, *unit);
}

void LocalAds::StartLoad(std::string_view unitId, Unit& unit) {
    if (unit.loading || unit.loaded) return;
    AdInfo failed{std::string(unitId), unit.format, {}, 0.0, {}};
    if (!initialized_) {
        Post(AdEvent::LoadFailed, std::move(failed), AdErrorCode::NotInitialized);
        return;
    }
    const AdFormatSettings& s = settings_.For(unit.format);
    AdErrorCode error = AdErrorCode::None;
    if (reachable_ && !reachable_()) {
        error = AdErrorCode::NoNetwork;
    } else if (Chance(s.loadErrorRate)) {
        error = AdErrorCode::NetworkError;
    } else if (!Fills(unit.format)) {
        error = AdErrorCode::NoFill;
    }
    unit.loading = true;
    queue_.PostAfter(
        s.loadLatency,
        [this, id = std::string(unitId), error, failed = std::move(failed)] {
            const auto it = units_.find(id);
            if (it == units_.end()) return;
            Unit& u = it->second;
            u.loading = false;
            if (error != AdErrorCode::None) {
                Dispatch(AdNotification{AdEvent::LoadFailed, failed, error});
                return;
            }
            u.loaded = true;
            Dispatch(AdNotification{AdEvent::Loaded, Info(u.format, id, {}), AdErrorCode::None});
            if (u.format == AdFormat::Banner) {
                if (const auto banner = banners_.find(id); banner != banners_.end() && banner->second.visible) {
                    Post(AdEvent::RevenuePaid, Info(AdFormat::Banner, id, {}));
                }
            }
        },
        alive_);
}

bool LocalAds::IsReady(std::string_view unitId) const {
    const auto it = units_.find(unitId);
    return it != units_.end() && it->second.loaded && it->second.format != AdFormat::Banner;
}

void LocalAds::Show(std::string_view unitId, std::string_view placement) {
    Unit* unit = FindUnit(unitId, "Show");
    if (!unit) return;
    if (unit->format == AdFormat::Banner) {
        Console::Log("[ads] Show: '" + std::string(unitId) + "' is a banner unit; use ShowBanner");
        return;
    }
    AdInfo ad = Info(unit->format, unitId, placement);
    AdErrorCode error = AdErrorCode::None;
    if (!initialized_) {
        error = AdErrorCode::NotInitialized;
    } else if (!unit->loaded) {
        error = AdErrorCode::NotLoaded;
    } else if (showing_) {
        error = AdErrorCode::AlreadyShowing;
    } else {
        unit->loaded = false;  // an ad is shown once
        if (Chance(settings_.For(unit->format).displayFailureRate)) error = AdErrorCode::DisplayError;
    }
    if (error != AdErrorCode::None) {
        Post(AdEvent::DisplayFailed, std::move(ad), error);
        return;
    }
    showing_ = true;
    queue_.Post(
        [this, ad = std::move(ad)] {
            Dispatch(AdNotification{AdEvent::Displayed, ad, AdErrorCode::None});
            Present(ad);
        },
        alive_);
}

void LocalAds::Present(const AdInfo& ad) {
    auto closed = std::make_shared<bool>(false);
    std::weak_ptr<char> alive = alive_;
    AdControls controls{
        .click =
            [this, alive, closed, ad] {
                if (!alive.expired() && !*closed) Post(AdEvent::Clicked, ad);
            },
        .close =
            [this, alive, closed, ad](bool watchedToEnd) {
                if (alive.expired() || *closed) return;
                *closed = true;
                Close(ad, watchedToEnd);
            },
    };
    if (presenter_) {
        presenter_(ad, std::move(controls));
    } else {
        controls.close(ad.format != AdFormat::Rewarded || !Chance(settings_.rewarded.skipRate));
    }
}

void LocalAds::Close(const AdInfo& ad, bool watchedToEnd) {
    std::vector<AdNotification> steps;
    if (ad.format == AdFormat::Rewarded && watchedToEnd) steps.push_back({AdEvent::RewardReceived, ad});
    steps.push_back({AdEvent::RevenuePaid, ad});
    steps.push_back({AdEvent::Hidden, ad});
    PostInTurn(std::move(steps), 0);
}

void LocalAds::PostInTurn(std::vector<AdNotification> steps, std::size_t next) {
    queue_.Post(
        [this, steps = std::move(steps), next]() mutable {
            if (steps[next].event == AdEvent::Hidden) showing_ = false;  // the next ad may show from the handler
            Dispatch(steps[next]);
            if (next + 1 < steps.size()) PostInTurn(std::move(steps), next + 1);
        },
        alive_);
}

void LocalAds::Post(AdEvent event, AdInfo ad, AdErrorCode error) {
    queue_.Post([this, n = AdNotification{event, std::move(ad), error}] { Dispatch(n); }, alive_);
}

void LocalAds::Dispatch(const AdNotification& notification) {
    ++dispatchDepth_;
    // By index over the length at the start: handlers may subscribe while we walk.
    const std::size_t count = subscribers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Subscriber& s = subscribers_[i];
        if (!s.handler || s.format != notification.ad.format || s.event != notification.event) continue;
        if (!s.owner.Alive()) continue;
        Handler handler = s.handler;  // the handler may unsubscribe itself
        handler(notification);
    }
    if (--dispatchDepth_ == 0) {
        std::erase_if(subscribers_, [](const Subscriber& s) { return !s.handler || !s.owner.Alive(); });
    }
}

void LocalAds::CreateBanner(std::string_view unitId, BannerPosition position) {
    Unit* unit = FindUnit(unitId, "CreateBanner");
    if (!unit) return;
    if (unit->format != AdFormat::Banner) {
        Console::Log("[ads] CreateBanner: '" + std::string(unitId) + "' is not a banner unit");
        return;
    }
    banners_.try_emplace(std::string(unitId)).first->second.position = position;
    unit->loaded = false;  // a new banner loads afresh
    StartLoad(unitId, *unit);
}

void LocalAds::SetBannerExtraParameter(std::string_view unitId, std::string_view key, std::string_view value) {
    if (BannerState* banner = FindBanner(unitId, "SetBannerExtraParameter")) {
        banner->extraParameters.insert_or_assign(std::string(key), std::string(value));
    }
}

void LocalAds::SetBannerWidth(std::string_view unitId, float width) {
    if (BannerState* banner = FindBanner(unitId, "SetBannerWidth")) banner->width = width;
}

void LocalAds::ShowBanner(std::string_view unitId) {
    BannerState* banner = FindBanner(unitId, "ShowBanner");
    if (!banner || banner->visible) return;
    banner->visible = true;
    if (const auto unit = units_.find(unitId); unit != units_.end() && unit->second.loaded)
        Post(AdEvent::RevenuePaid, Info(AdFormat::Banner, unitId, {}));
}

void LocalAds::HideBanner(std::string_view unitId) {
    if (BannerState* banner = FindBanner(unitId, "HideBanner")) banner->visible = false;
}

std::optional<BannerState> LocalAds::Banner(std::string_view unitId) const {
    const auto it = banners_.find(unitId);
    if (it == banners_.end()) return std::nullopt;
    BannerState state = it->second;
    const auto unit = units_.find(unitId);
    state.loaded = unit != units_.end() && unit->second.loaded;
    return state;
}

}  // namespace platform
