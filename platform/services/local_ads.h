// The ad mediation SDK as the simulator plays it: loads fill or fail by settings, shown ads
// run their notifications one frame apart, and a presenter (the desktop window's overlay)
// may decide when a full-screen ad closes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ad_service.h"
#include "platform/services/main_thread_queue.h"
#include "platform/sys/random.h"

namespace platform {

// The sequence decides the first loads, one entry each; the probability decides the rest.
struct AdFill {
    double probability = 1.0;
    std::vector<bool> sequence;

    friend bool operator==(const AdFill&, const AdFill&) = default;
};

struct AdFormatSettings {
    AdFill fill;
    double loadLatency = 1.0;         // seconds of host time
    double loadErrorRate = 0.0;       // loads failing with NetworkError
    double displayFailureRate = 0.0;  // shows failing with DisplayError
    double skipRate = 0.0;            // rewarded ads closed before the reward (headless only)
    double revenue = 0.01;            // US dollars per impression
    std::string network = "LocalAdNetwork";

    friend bool operator==(const AdFormatSettings&, const AdFormatSettings&) = default;
};

[[nodiscard]] inline AdFormatSettings FormatEarning(double revenue) {
    AdFormatSettings settings;
    settings.revenue = revenue;
    return settings;
}

struct AdSettings {
    AdAccount account = DefaultAdAccount();
    double initDelay = 0.5;
    AdFormatSettings interstitial = FormatEarning(0.01);
    AdFormatSettings rewarded = FormatEarning(0.02);
    AdFormatSettings banner = FormatEarning(0.0005);

    [[nodiscard]] const AdFormatSettings& For(AdFormat format) const;
    friend bool operator==(const AdSettings&, const AdSettings&) = default;
};

// What a presenter may do with the ad it puts on screen. Both are safe to call at any time on
// the main thread, after the service is gone too; `close` counts once.
struct AdControls {
    std::function<void()> click;
    std::function<void(bool watchedToEnd)> close;
};
// Called on the main thread when a full-screen ad is displayed.
using AdPresenter = std::function<void(const AdInfo&, AdControls)>;

struct BannerState {
    BannerPosition position = BannerPosition::BottomCenter;
    float width = 0.f;  // 0: the SDK's own width
    std::map<std::string, std::string, std::less<>> extraParameters;
    bool visible = false;
    bool loaded = false;  // as last reported by the SDK
};

class LocalAds final : public AdService {
public:
    // The queue must outlive this service. `reachable` tells whether the device is online (a load
    // offline fails with NoNetwork); empty means always. The seed drives fill and failure draws.
    LocalAds(MainThreadQueue& queue, AdSettings settings = {}, std::uint64_t seed = 0,
             std::function<bool()> reachable = {});
    LocalAds(const LocalAds&) = delete;  // queued work holds `this`
    LocalAds& operator=(const LocalAds&) = delete;

    void Initialize(std::string_view sdkKey, InitCompletion completion, Liveness owner = {}) override;
    [[nodiscard]] bool IsInitialized() const override { return initialized_; }
    AdSubscription Subscribe(AdFormat format, AdEvent event, Handler handler, Liveness owner = {}) override;
    void Unsubscribe(AdSubscription subscription) override;
    void Load(std::string_view unitId) override;
    [[nodiscard]] bool IsReady(std::string_view unitId) const override;
    void Show(std::string_view unitId, std::string_view placement) override;
    void CreateBanner(std::string_view unitId, BannerPosition position) override;
    void SetBannerExtraParameter(std::string_view unitId, std::string_view key, std::string_view value) override;
    void SetBannerWidth(std::string_view unitId, float width) override;
    void ShowBanner(std::string_view unitId) override;
    void HideBanner(std::string_view unitId) override;

    // Empty: headless, a shown ad closes at once, watched to the end unless skipped by settings.
    void SetPresenter(AdPresenter presenter) { presenter_ = std::move(presenter); }
    [[nodiscard]] std::optional<BannerState> Banner(std::string_view unitId) const;
    [[nodiscard]] const AdSettings& Settings() const { return settings_; }

private:
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        bool loading = false;
        bool loaded = false;
        std::string id;
        AdErrorCode loadError = AdErrorCode::None;  // of the load in flight
    };
    struct Subscriber {
        AdSubscription id = 0;
        AdFormat format = AdFormat::Interstitial;
        AdEvent event = AdEvent::Loaded;
        // Shared, so a dispatch holds it without copying the handler's state.
        std::shared_ptr<const Handler> handler;
        Liveness owner;
    };
    static constexpr std::uint32_t kNoNote = ~0u;

    [[nodiscard]] Unit* FindUnit(std::string_view unitId, std::string_view call);
    [[nodiscard]] BannerState* FindBanner(std::string_view unitId, std::string_view call);
    [[nodiscard]] bool Chance(double probability);
    [[nodiscard]] bool Fills(AdFormat format);
    void StartLoad(Unit& unit);
    void FinishLoad(Unit& unit);
    // A notification on its way waits in a slot of notes_, filled in place, so posting one reuses
    // the room of the texts of one posted before. Each ad as Info would describe it, or a copy.
    std::uint32_t Note(AdEvent event, AdFormat format, std::string_view unitId, std::string_view placement,
                       AdErrorCode error = AdErrorCode::None);
    std::uint32_t Note(AdEvent event, const AdInfo& ad, AdErrorCode error = AdErrorCode::None);
    // A failed load's ad: the unit alone.
    std::uint32_t FailedLoadNote(const Unit& unit, AdErrorCode error);
    std::uint32_t TakeNote();
    std::uint32_t MakeNote();
    // Dispatches the note in a later frame, then the one chained after it in the frame after.
    void Post(std::uint32_t note);
    void Deliver(std::uint32_t note);
    void Present(const AdInfo& ad);
    void Close(const AdInfo& ad, bool watchedToEnd);
    void Dispatch(const AdNotification& notification);

    MainThreadQueue& queue_;
    AdSettings settings_;
    RandomState random_;
    std::function<bool()> reachable_;
    AdPresenter presenter_;
    bool initialized_ = false;
    bool showing_ = false;
    std::map<std::string, Unit, std::less<>> units_;
    std::map<std::string, BannerState, std::less<>> banners_;
    // Made with the service, so creating the banner and its parameter in play allocates nothing.
    decltype(banners_)::node_type spareBanner_;
    std::map<std::string, std::string, std::less<>>::node_type spareParameter_;
    std::array<std::size_t, 3> fillsUsed_{};
    std::vector<Subscriber> subscribers_;
    std::vector<std::unique_ptr<AdNotification>> notes_;  // by pointer: a handler may take a slot
    std::vector<std::uint32_t> noteAfter_;                // the note dispatched in the frame after, or kNoNote
    std::vector<std::uint32_t> freeNotes_;
    AdSubscription nextSubscription_ = 1;
    int dispatchDepth_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
