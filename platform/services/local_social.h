// The social-network SDK as the simulator plays it: initialisation succeeds after a delay or
// fails a set number of times; every call is written to the console and the report log.
#pragma once

#include <memory>

#include "platform/services/main_thread_queue.h"
#include "platform/services/report_log.h"
#include "platform/services/social_service.h"

namespace platform {

struct SocialSettings {
    double initDelay = 0.2;  // seconds of host time
    int initFailures = 0;    // attempts that fail before one succeeds; negative: every attempt

    friend bool operator==(const SocialSettings&, const SocialSettings&) = default;
};

class LocalSocial final : public SocialService {
public:
    // The queue must outlive this service.
    LocalSocial(MainThreadQueue& queue, std::shared_ptr<ReportLog> log, SocialSettings settings = {});
    LocalSocial(const LocalSocial&) = delete;  // queued work holds `this`
    LocalSocial& operator=(const LocalSocial&) = delete;

    void Initialize(InitCompletion completion, Liveness owner = {}) override;
    [[nodiscard]] bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;
    void LogAppEvent(std::string_view name, std::span<const EventParam> params = {}) override;

    void SetSettings(const SocialSettings& settings) { settings_ = settings; }

private:
    // Calls before initialisation are dropped, as the SDK would.
    void Report(std::string_view name, nlohmann::ordered_json params);

    MainThreadQueue& queue_;
    std::shared_ptr<ReportLog> log_;
    SocialSettings settings_;
    bool initialized_ = false;
    int attempts_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
