/*
 * Simulates a remote configuration fetch and serves the resulting values. FetchAsync answers from
 * the throttle, from the cache or, after a latency, from the settings; a success fills fetched_,
 * which ActivateAsync copies to active_, and the getters read active_ before defaults_. The state
 * is changed without a lock, in calls and in queued tasks, so everything belongs on the thread
 * that drains the queue.
 */
#include "platform/services/local_remote_config.h"

#include <charconv>
#include <utility>

namespace platform {

LocalRemoteConfig::LocalRemoteConfig(MainThreadQueue& queue, const Clock& clock, RemoteConfigSettings settings,
                                     std::function<bool()> reachable)
    : queue_(queue), clock_(clock), settings_(std::move(settings)), reachable_(std::move(reachable)) {}

// Checks the owner here because the queued tasks are tied to alive_: the fetch state must advance
// even when the caller has gone, and only the callback is dropped.
void LocalRemoteConfig::Finish(FetchResult result, FetchCompletion completion, Liveness owner) {
    if (completion && owner.Alive()) completion(result);
}

void LocalRemoteConfig::FetchAsync(double cacheLifetimeSeconds, FetchCompletion completion, Liveness owner) {
    const LocalDateTime now = clock_.Now();
    // Moves the completion and owner out of FetchAsync's parameters, so it can be called once per
    // fetch, and each use is followed by a return.
    auto answerNextFrame = [&](FetchResult result) {
        queue_.Post([this, result, completion = std::move(completion),
                     owner = std::move(owner)]() mutable { Finish(result, std::move(completion), std::move(owner)); },
                    alive_);
    };

    // Compared in UTC ticks, so a changed local offset does not shift the end of the throttle. At
    // the exact end the fetch goes through.
    if (info_.status == FetchStatus::Throttled && now.utcTicks() < info_.throttledUntil.utcTicks()) {
        answerNextFrame(FetchResult::Failed);
        return;
    }
    const double sinceSuccess =
        static_cast<double>(now.utcTicks() - info_.fetchTime.utcTicks()) / static_cast<double>(kTicksPerSecond);
    // A lifetime of zero or less skips the cache. With a success at second 100 and a lifetime of
    // 60, a fetch at 130 is served from the cache, while one at 160 goes out again because 60 < 60
    // is false.
    if (everSucceeded_ && cacheLifetimeSeconds > 0.0 && sinceSuccess < cacheLifetimeSeconds) {
        info_.status = FetchStatus::Success;
        info_.servedFromCache = true;
        fetchedUnactivated_ = true;
        answerNextFrame(FetchResult::Completed);
        return;
    }

    ++networkFetches_;
    info_.status = FetchStatus::Pending;
    info_.servedFromCache = false;
    const bool online = !reachable_ || reachable_();
    // The outcome is decided now, but the served values and the throttle time are read when the
    // answer lands, so SetSettings during the latency still affects those.
    const FetchBehaviour behaviour = online ? settings_.fetch : FetchBehaviour::Failure;
    if (behaviour == FetchBehaviour::Pending) return;  // the request never comes back

    queue_.PostAfter(
        settings_.latency,
        [this, behaviour, completion = std::move(completion), owner = std::move(owner)]() mutable {
            FetchResult result = FetchResult::Failed;
            switch (behaviour) {
                case FetchBehaviour::Success:
                    fetched_ = settings_.values;
                    fetchedUnactivated_ = true;
                    everSucceeded_ = true;
                    info_.status = FetchStatus::Success;
                    info_.fetchTime = clock_.Now();
                    result = FetchResult::Completed;
                    break;
                case FetchBehaviour::Throttled: {
                    info_.status = FetchStatus::Throttled;
                    info_.throttledUntil = clock_.Now();
                    // The result stays Failed; only the status and this end time tell a throttled
                    // fetch from a plain failure.
                    info_.throttledUntil.localTicks +=
                        static_cast<int64_t>(settings_.throttleSeconds * kTicksPerSecond);
                    break;
                }
                case FetchBehaviour::Cancelled:
                    info_.status = FetchStatus::Cancelled;
                    result = FetchResult::Cancelled;
                    break;
                case FetchBehaviour::Failure:
                // Pending returned before anything was queued; its label here only completes the
                // switch.
                case FetchBehaviour::Pending: info_.status = FetchStatus::Failure; break;
            }
            Finish(result, std::move(completion), std::move(owner));
        },
        alive_);
}

void LocalRemoteConfig::ActivateAsync(ActivateCompletion completion, Liveness owner) {
    // Applied at once: the game reads the values right after asking, without waiting.
    bool changed = false;
    if (fetchedUnactivated_) {
        changed = active_ != fetched_;
        // Copied, not moved: a later cached fetch offers fetched_ again, and activating the same
        // values then reports false.
        active_ = fetched_;
        fetchedUnactivated_ = false;
    }
    queue_.Post(
        [completion = std::move(completion), changed] {
            if (completion) completion(changed);
        },
        std::move(owner));
}

const ConfigValue* LocalRemoteConfig::Find(std::string_view key) const {
    // The pointer refers into the map, so it holds only until active_ or defaults_ is next
    // changed.
    if (auto it = active_.find(key); it != active_.end()) return &it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return &it->second;
    return nullptr;
}

double LocalRemoteConfig::GetNumber(std::string_view key) const {
    const ConfigValue* value = Find(key);
    if (!value) return 0.0;
    if (const double* number = std::get_if<double>(value)) return *number;
    const std::string& text = std::get<std::string>(*value);
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be a number: "12.5" gives 12.5, but "12px" stops at the p and gives 0.0,
    // as does text with a leading space.
    return error == std::errc{} && end == text.data() + text.size() ? parsed : 0.0;
}

std::string LocalRemoteConfig::GetString(std::string_view key) const {
    const ConfigValue* value = Find(key);
    if (!value) return {};
    if (const std::string* text = std::get_if<std::string>(value)) return *text;
    char buffer[32];
    // Writes the shortest text that reads back as the same double, such as "2" for 2.0; that fits
    // well within 32 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(*value));
    return std::string(buffer, result.ptr);
}

}  // namespace platform
