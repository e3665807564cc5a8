/*
 * Plays an ad service on a main-thread queue, where loads, shows and banners end as notifications
 * to matching subscribers. Load and CreateBanner meet in StartLoad, which settles the outcome, and
 * FinishLoad reports it after the latency. Show reserves the screen through showing_ and posts
 * Displayed; Deliver then hands the ad to Present, and Close chains the remaining notes up to
 * Hidden, which frees the screen. Notifications wait in reusable slots, named by index. Loads and
 * shows before initialisation completes fail with NotInitialized, and queued tasks carry alive_
 * because they capture `this`.
 */
#include "platform/services/local_ads.h"

#include <algorithm>
#include <utility>

#include "platform/sys/console.h"

namespace platform {

namespace {
constexpr std::size_t kTextRoom = 64;  // unit ids are 16 characters, networks and placements short
}  // namespace

const AdFormatSettings& AdSettings::For(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial: return interstitial;
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::Banner: return banner;
    }
    return interstitial;
}

// The account's unit ids are entered here and units_ gains or loses nothing afterwards, so
// pointers to a Unit stay good for the service's life. emplace keeps the first entry when two ids
// are equal.
LocalAds::LocalAds(MainThreadQueue& queue, AdSettings settings, std::uint64_t seed, std::function<bool()> reachable)
    : queue_(queue), settings_(std::move(settings)), random_(seed), reachable_(std::move(reachable)) {
    const AdAccount& account = settings_.account;
    const auto unitOf = [](AdFormat format) {
        Unit unit;
        unit.format = format;
        return unit;
    };
    units_.emplace(account.interstitialUnit, unitOf(AdFormat::Interstitial));
    units_.emplace(account.startInterstitialUnit, unitOf(AdFormat::Interstitial));
    units_.emplace(account.rewardedUnit, unitOf(AdFormat::Rewarded));
    units_.emplace(account.bannerUnit, unitOf(AdFormat::Banner));
    for (auto& [id, unit] : units_) unit.id = id;
    std::map<std::string, BannerState, std::less<>> banner;
    banner.try_emplace(account.bannerUnit);
    spareBanner_ = banner.extract(banner.begin());
    std::map<std::string, std::string, std::less<>> parameter;
    parameter.try_emplace(std::string());
    spareParameter_ = parameter.extract(parameter.begin());
    spareParameter_.key().reserve(kTextRoom);
    spareParameter_.mapped().reserve(kTextRoom);
    constexpr std::uint32_t kNotes = 16;  // more than are ever on their way at once
    for (std::uint32_t i = 0; i < kNotes; ++i) freeNotes_.push_back(MakeNote());
}

void LocalAds::Initialize(std::string_view sdkKey, InitCompletion completion, Liveness owner) {
    if (sdkKey != settings_.account.sdkKey) {
        Console::Log("[ads] SDK key '" + std::string(sdkKey) + "' is not the key of the account in the settings");
    }
    queue_.PostAfter(
        settings_.initDelay,
        [this, completion = std::move(completion), owner = std::move(owner)] {
            // Set before the completion runs so that it can load ads straight away, and set even
            // when the completion is empty or its owner is gone.
            initialized_ = true;
            if (completion && owner.Alive()) completion();
        },
        alive_);
}

AdSubscription LocalAds::Subscribe(AdFormat format, AdEvent event, Handler handler, Liveness owner) {
    const AdSubscription id = nextSubscription_++;
    subscribers_.push_back(
        Subscriber{id, format, event, std::make_shared<const Handler>(std::move(handler)), std::move(owner)});
    return id;
}

void LocalAds::Unsubscribe(AdSubscription subscription) {
    for (Subscriber& s : subscribers_) {
        // Resetting the handler silences the subscription at once, even for a dispatch already
        // under way; erasing here would shift the indexes Dispatch is walking.
        if (s.id == subscription) s.handler.reset();  // erased once no dispatch walks the list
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

std::uint32_t LocalAds::TakeNote() {
    if (freeNotes_.empty()) return MakeNote();
    const std::uint32_t note = freeNotes_.back();
    freeNotes_.pop_back();
    return note;
}

// The new slot is not on the free list: the constructor puts it there, while TakeNote hands it
// straight out. notes_ and noteAfter_ grow together because one index serves both.
std::uint32_t LocalAds::MakeNote() {
    auto made = std::make_unique<AdNotification>();
    made->ad.unitId.reserve(kTextRoom);
    made->ad.networkName.reserve(kTextRoom);
    made->ad.placement.reserve(kTextRoom);
    notes_.push_back(std::move(made));
    noteAfter_.push_back(kNoNote);
    return static_cast<std::uint32_t>(notes_.size() - 1);
}

std::uint32_t LocalAds::Note(AdEvent event, AdFormat format, std::string_view unitId, std::string_view placement,
                             AdErrorCode error) {
    const std::uint32_t note = TakeNote();
    AdNotification& n = *notes_[note];
    const AdFormatSettings& s = settings_.For(format);
    // Every field is overwritten, since a reused slot still holds the notification it carried
    // before; a leftover link in noteAfter_ would send an unrelated note.
    n.event = event;
    n.ad.unitId.assign(unitId);
    n.ad.format = format;
    n.ad.networkName.assign(s.network);
    n.ad.revenue = s.revenue;
    n.ad.placement.assign(placement);
    n.error = error;
    noteAfter_[note] = kNoNote;
    return note;
}

// `ad` may itself lie in the slot being delivered. That slot can't be the one taken here, because
// Deliver returns it to the free list last.
std::uint32_t LocalAds::Note(AdEvent event, const AdInfo& ad, AdErrorCode error) {
    const std::uint32_t note = TakeNote();
    AdNotification& n = *notes_[note];
    n.event = event;
    n.ad.unitId.assign(ad.unitId);
    n.ad.format = ad.format;
    n.ad.networkName.assign(ad.networkName);
    n.ad.revenue = ad.revenue;
    n.ad.placement.assign(ad.placement);
    n.error = error;
    noteAfter_[note] = kNoNote;
    return note;
}

std::uint32_t LocalAds::FailedLoadNote(const Unit& unit, AdErrorCode error) {
    const std::uint32_t note = Note(AdEvent::LoadFailed, unit.format, unit.id, {}, error);
    AdNotification& n = *notes_[note];
    n.ad.networkName.clear();
    n.ad.revenue = 0.0;
    return note;
}

// Rates at or beyond the ends are settled without a draw, so a rate of 0 or 1 leaves the random
// sequence where it was. With 0.25, a value of 0.2 succeeds and 0.25 itself does not.
bool LocalAds::Chance(double probability) {
    if (probability <= 0.0) return false;
    if (probability >= 1.0) return true;
    return random_.Value() < probability;
}

// Counts per format, so both interstitial units use up one sequence. With the sequence {false,
// true}, the first fill asked for fails, the second succeeds, and from the third on the
// probability decides.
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
    StartLoad(*unit);
}

void LocalAds::StartLoad(Unit& unit) {
    if (unit.loading || unit.loaded) return;
    if (!initialized_) {
        Post(FailedLoadNote(unit, AdErrorCode::NotInitialized));
        return;
    }
    const AdFormatSettings& s = settings_.For(unit.format);
    // The outcome is fixed here, not when the latency ends. The order matters: an offline or
    // erroring load never reaches Fills, so it uses up no sequence entry.
    AdErrorCode error = AdErrorCode::None;
    if (reachable_ && !reachable_()) {
        error = AdErrorCode::NoNetwork;
    } else if (Chance(s.loadErrorRate)) {
        error = AdErrorCode::NetworkError;
    } else if (!Fills(unit.format)) {
        error = AdErrorCode::NoFill;
    }
    unit.loading = true;
    unit.loadError = error;
    // Units live as long as the service: the task holds no copy of the unit's id.
    queue_.PostAfter(
        s.loadLatency, [this, u = &unit] { FinishLoad(*u); }, alive_);
}

void LocalAds::FinishLoad(Unit& u) {
    // The flags change before the handlers run, so a LoadFailed handler can load again and a
    // Loaded handler can show the ad right away.
    u.loading = false;
    if (u.loadError != AdErrorCode::None) {
        Deliver(FailedLoadNote(u, u.loadError));
        return;
    }
    u.loaded = true;
    Deliver(Note(AdEvent::Loaded, u.format, u.id, {}));
    if (u.format == AdFormat::Banner) {
        if (const auto banner = banners_.find(u.id); banner != banners_.end() && banner->second.visible) {
            Post(Note(AdEvent::RevenuePaid, AdFormat::Banner, u.id, {}));
        }
    }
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
    // The first failing check names the error: with another ad on screen, a unit that isn't loaded
    // reports NotLoaded, not AlreadyShowing.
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
        Post(Note(AdEvent::DisplayFailed, unit->format, unitId, placement, error));
        return;
    }
    // Taken at once rather than on delivery, so showing a second loaded unit before Displayed goes
    // out gives AlreadyShowing; Deliver clears it at Hidden.
    showing_ = true;
    Post(Note(AdEvent::Displayed, unit->format, unitId, placement));  // and then presented
}

void LocalAds::Present(const AdInfo& ad) {
    if (!presenter_) {
        // Headless, the ad closes at once: what a presenter calling `close` straight away does.
        Close(ad, ad.format != AdFormat::Rewarded || !Chance(settings_.rewarded.skipRate));
        return;
    }
    // Shared by both controls and their copies, so the first close also turns off later closes and
    // clicks. The ad is captured by value because its slot is reused after delivery.
    auto closed = std::make_shared<bool>(false);
    std::weak_ptr<char> alive = alive_;
    AdControls controls{
        .click =
            [this, alive, closed, ad] {
                if (!alive.expired() && !*closed) Post(Note(AdEvent::Clicked, ad));
            },
        .close =
            [this, alive, closed, ad](bool watchedToEnd) {
                if (alive.expired() || *closed) return;
                *closed = true;
                Close(ad, watchedToEnd);
            },
    };
    presenter_(ad, std::move(controls));
}

void LocalAds::Close(const AdInfo& ad, bool watchedToEnd) {
    // Each in a frame of its own, in order.
    std::uint32_t first = Note(AdEvent::RevenuePaid, ad);
    // An assignment evaluates its right side first (C++17 onwards), so noteAfter_ may grow inside
    // Note without leaving a stale element reference on the left.
    noteAfter_[first] = Note(AdEvent::Hidden, ad);
    // The reward goes to the front: a rewarded ad watched to the end gives RewardReceived,
    // RevenuePaid, Hidden; otherwise the chain is RevenuePaid, Hidden.
    if (ad.format == AdFormat::Rewarded && watchedToEnd) {
        const std::uint32_t reward = Note(AdEvent::RewardReceived, ad);
        noteAfter_[reward] = first;
        first = reward;
    }
    Post(first);
}

void LocalAds::Post(std::uint32_t note) {
    queue_.Post([this, note] { Deliver(note); }, alive_);
}

void LocalAds::Deliver(std::uint32_t note) {
    const AdNotification& n = *notes_[note];           // stays put while handlers take other slots
    if (n.event == AdEvent::Hidden) showing_ = false;  // the next ad may show from the handler
    Dispatch(n);
    if (n.event == AdEvent::Displayed) Present(n.ad);
    if (noteAfter_[note] != kNoNote) Post(noteAfter_[note]);
    // Freed last, because `n` and the ad passed to Present refer to this slot until here.
    freeNotes_.push_back(note);
}

void LocalAds::Dispatch(const AdNotification& notification) {
    ++dispatchDepth_;
    // By index over the length at the start: handlers may subscribe while we walk.
    const std::size_t count = subscribers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Subscriber& s = subscribers_[i];
        if (!s.handler || s.format != notification.ad.format || s.event != notification.event) continue;
        if (!s.owner.Alive()) continue;
        const auto handler = s.handler;  // the handler may unsubscribe itself
        (*handler)(notification);
    }
    // Only the outermost dispatch erases, as a nested one would shift entries under the walk
    // around it.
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
    auto banner = banners_.find(unitId);
    if (banner == banners_.end()) {
        // The prepared node serves the first banner whose id matches; once moved away it tests
        // false, and key() must not be called on an empty node.
        banner = spareBanner_ && spareBanner_.key() == unitId ? banners_.insert(std::move(spareBanner_)).position
                                                              : banners_.try_emplace(std::string(unitId)).first;
    }
    banner->second.position = position;
    unit->loaded = false;  // a new banner loads afresh
    // If a load is already in flight, StartLoad starts no other and that one serves the new
    // banner.
    StartLoad(*unit);
}

void LocalAds::SetBannerExtraParameter(std::string_view unitId, std::string_view key, std::string_view value) {
    if (BannerState* banner = FindBanner(unitId, "SetBannerExtraParameter")) {
        auto& parameters = banner->extraParameters;
        if (const auto it = parameters.find(key); it != parameters.end()) {
            it->second.assign(value);
        } else if (spareParameter_) {
            // A key can be changed while its node is outside a map. The failed find above means
            // the insert succeeds; the handle is then empty, so later new keys allocate.
            spareParameter_.key().assign(key);
            spareParameter_.mapped().assign(value);
            parameters.insert(std::move(spareParameter_));
        } else {
            parameters.emplace(std::string(key), std::string(value));
        }
    }
}

void LocalAds::SetBannerWidth(std::string_view unitId, float width) {
    if (BannerState* banner = FindBanner(unitId, "SetBannerWidth")) banner->width = width;
}

void LocalAds::ShowBanner(std::string_view unitId) {
    BannerState* banner = FindBanner(unitId, "ShowBanner");
    // Calls on a visible banner stop here, so only the step from hidden to visible can earn;
    // hiding a loaded banner and showing it again posts RevenuePaid again.
    if (!banner || banner->visible) return;
    banner->visible = true;
    if (const auto unit = units_.find(unitId); unit != units_.end() && unit->second.loaded)
        Post(Note(AdEvent::RevenuePaid, AdFormat::Banner, unitId, {}));
}

void LocalAds::HideBanner(std::string_view unitId) {
    if (BannerState* banner = FindBanner(unitId, "HideBanner")) banner->visible = false;
}

std::optional<BannerState> LocalAds::Banner(std::string_view unitId) const {
    const auto it = banners_.find(unitId);
    if (it == banners_.end()) return std::nullopt;
    BannerState state = it->second;
    const auto unit = units_.find(unitId);
    // `loaded` is filled into the copy from the unit, which is where loads record it.
    state.loaded = unit != units_.end() && unit->second.loaded;
    return state;
}

}  // namespace platform
