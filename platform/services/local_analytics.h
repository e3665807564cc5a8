// Analytics without a server: reports go to the run's ReportLog; the readiness check is
// answered by a worker thread, the way a real SDK answers from its own threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/analytics_service.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/report_log.h"

namespace platform {

struct AnalyticsSettings {
    bool ready = true;            // the readiness answer: Available, else Unavailable
    double readinessDelay = 0.5;  // seconds of host time before the worker answers

    friend bool operator==(const AnalyticsSettings&, const AnalyticsSettings&) = default;
};

class LocalAnalytics final : public AnalyticsService {
public:
    // The queue must outlive this service; the log is shared with the social SDK simulator.
    LocalAnalytics(MainThreadQueue& queue, std::shared_ptr<ReportLog> log, AnalyticsSettings settings = {});
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    using AnalyticsService::LogEvent;

    void CheckReadiness(ReadinessCompletion completion, Liveness owner = {}) override;
    [[nodiscard]] DependencyStatus Readiness() const override { return readiness_.load(std::memory_order_acquire); }
    void SetUserId(std::string_view id) override { userId_ = id; }
    [[nodiscard]] std::string UserId() const override { return userId_; }
    void LogEvent(std::string_view name, std::span<const EventParam> params) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;

    void SetSettings(const AnalyticsSettings& settings) { settings_ = settings; }
    [[nodiscard]] std::vector<nlohmann::ordered_json> Reports() const { return log_->Reports(); }

private:
    // One readiness check in flight: its worker waits until the host time of the answer has
    // come, so the answer lands on the same frame in every run.
    struct Check {
        std::uint64_t id = 0;
        std::promise<bool> release;  // true: answer now; false: the service is going away
#if THRONG_NO_THREADS
        std::packaged_task<void()> body;  // run where the threaded build joins its worker
#else
        std::thread worker;
#endif
    };

    void Answer(std::uint64_t checkId);

    MainThreadQueue& queue_;
    std::shared_ptr<ReportLog> log_;
    AnalyticsSettings settings_;
    std::atomic<DependencyStatus> readiness_{DependencyStatus::Pending};
    std::string userId_;
    std::vector<std::unique_ptr<Check>> checks_;
    std::uint64_t nextCheckId_ = 1;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
