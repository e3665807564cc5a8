/*
 * Answers readiness checks through a worker thread and forwards events and user properties to the
 * shared report log. A check's worker blocks on a promise until Answer, a delayed queue task,
 * releases it; the worker then stores the answer and posts the completion, which runs in a later
 * drain. Destruction releases waiting workers with false so that they can be joined.
 */
#include "platform/services/local_analytics.h"

#include <algorithm>
#include <utility>

namespace platform {

LocalAnalytics::LocalAnalytics(MainThreadQueue& queue, std::shared_ptr<ReportLog> log, AnalyticsSettings settings)
    : queue_(queue), log_(std::move(log)), settings_(settings) {}

LocalAnalytics::~LocalAnalytics() {
    for (auto& check : checks_) {
        // A worker still blocked on its future would make join hang, so the release comes first;
        // on false the body returns without storing or posting.
        check->release.set_value(false);
#if !THRONG_NO_THREADS
        check->worker.join();
#endif
    }
}

void LocalAnalytics::CheckReadiness(ReadinessCompletion completion, Liveness owner) {
    auto check = std::make_unique<Check>();
    check->id = nextCheckId_++;
    // Fixed at the request, so a later SetSettings does not change a check already in flight.
    const DependencyStatus answer = settings_.ready ? DependencyStatus::Available : DependencyStatus::Unavailable;
    auto body = [this, answer, released = check->release.get_future(), completion = std::move(completion),
                 owner = std::move(owner)]() mutable {
        if (!released.get()) return;
        readiness_.store(answer, std::memory_order_release);
        queue_.Post(
            [completion = std::move(completion), answer] {
                if (completion) completion(answer);
            },
            std::move(owner));
    };
#if THRONG_NO_THREADS
    check->body = std::packaged_task<void()>(std::move(body));
#else
    check->worker = std::thread(std::move(body));
#endif
    // Tied to alive_ rather than to the caller's owner: the worker has to be released even when
    // the caller is gone.
    queue_.PostAfter(
        settings_.readinessDelay, [this, id = check->id] { Answer(id); }, alive_);
    checks_.push_back(std::move(check));
}

void LocalAnalytics::Answer(std::uint64_t checkId) {
    auto it = std::find_if(checks_.begin(), checks_.end(), [checkId](const auto& c) { return c->id == checkId; });
    if (it == checks_.end()) return;
    (*it)->release.set_value(true);
    // The worker only stores the flag and posts: joining here makes the completion's frame
    // independent of thread scheduling.
#if THRONG_NO_THREADS
    (*it)->body();
#else
    (*it)->worker.join();
#endif
    checks_.erase(it);
}

void LocalAnalytics::LogEvent(std::string_view name, std::span<const EventParam> params) {
    log_->AppendWithParams("event", name, params);
}

void LocalAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    log_->AppendUserProperty(name, value);
}

}  // namespace platform
