/*
 * Simulates a social SDK whose initialisation finishes in a delayed queue task and may fail a set
 * number of times. The event calls all go through Report, which writes to the console and the
 * shared log once initialized_ is set.
 */
#include "platform/services/local_social.h"

#include <utility>

#include "platform/sys/console.h"

namespace platform {

LocalSocial::LocalSocial(MainThreadQueue& queue, std::shared_ptr<ReportLog> log, SocialSettings settings)
    : queue_(queue), log_(std::move(log)), settings_(settings) {}

void LocalSocial::Initialize(InitCompletion completion, Liveness owner) {
    queue_.PostAfter(
        settings_.initDelay,
        [this, completion = std::move(completion), owner = std::move(owner)] {
            // Once initialised, further calls use up no attempt and only run their completion.
            if (!initialized_) {
                const int attempt = attempts_++;
                // With initFailures at 2, attempts 0 and 1 fail and attempt 2 succeeds; a negative
                // setting never succeeds.
                initialized_ = settings_.initFailures >= 0 && attempt >= settings_.initFailures;
                Console::Log(initialized_ ? "[social] SDK initialised" : "[social] SDK initialisation failed");
            }
            // Runs after a failure too and carries no result, so the caller must ask
            // IsInitialized.
            if (completion && owner.Alive()) completion();
        },
        alive_);
}

void LocalSocial::ActivateApp() { Report("activate_app", nlohmann::ordered_json::object()); }

void LocalSocial::SetAdvertiserTrackingEnabled(bool enabled) {
    nlohmann::ordered_json params;
    params["enabled"] = enabled;
    Report("advertiser_tracking", std::move(params));
}

void LocalSocial::LogAppEvent(std::string_view name, std::span<const EventParam> params) {
    Report(name, ParamsToJson(params));
}

void LocalSocial::Report(std::string_view name, nlohmann::ordered_json params) {
    if (!initialized_) {
        Console::Log("[social] not initialised, dropped " + std::string(name));
        return;
    }
    // Printed before params is moved into the report below.
    Console::Log("[social] " + std::string(name) + " " + DumpLine(params));
    nlohmann::ordered_json report;
    report["kind"] = "social";
    report["name"] = name;
    report["params"] = std::move(params);
    log_->Append(std::move(report));
}

}  // namespace platform
