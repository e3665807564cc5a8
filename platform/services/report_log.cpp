#include "platform/services/report_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/sys/console.h"

namespace platform {

nlohmann::ordered_json ParamsToJson(std::span<const EventParam> params) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const EventParam& param : params) {
        std::visit([&](const auto& value) { object[param.name] = value; }, param.value);
    }
    return object;
}

std::string DumpLine(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string FormatIsoWithOffset(const LocalDateTime& moment) {
    const CivilDateTime c = CivilFromTicks(std::clamp(moment.localTicks, int64_t{0}, kMaxTicks));
    const int64_t offsetMinutes = moment.utcOffsetTicks / kTicksPerMinute;
    const int64_t absMinutes = std::llabs(offsetMinutes);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", c.year, c.month, c.day, c.hour,
                  c.minute, c.second, offsetMinutes < 0 ? '-' : '+', static_cast<long long>(absMinutes / 60),
                  static_cast<long long>(absMinutes % 60));
    return text;
}

ReportLog::ReportLog(std::filesystem::path dataDir, const Clock& clock)
    : filePath_(dataDir.empty() ? std::filesystem::path{} : dataDir / kAnalyticsLogFileName), clock_(clock) {}

void ReportLog::Append(nlohmann::ordered_json report) {
    if (!filePath_.empty() && !fileFailed_) {
        if (!file_.is_open()) {
            std::error_code ignored;
            std::filesystem::create_directories(filePath_.parent_path(), ignored);
            file_.open(filePath_, std::ios::app);
        }
        if (file_) {
            nlohmann::ordered_json line = report;
            line["time"] = FormatIsoWithOffset(clock_.Now());
            file_ << DumpLine(line) << '\n';
            file_.flush();
        }
        if (!file_) {
            fileFailed_ = true;
            Console::Warn("[analytics] cannot write " + filePath_.string() + "; reports stay in memory");
        }
    }
    // Older reports are dropped in batches, so memory holds at most a quarter more than shown.
    if (reports_.size() >= kMaxReports + kMaxReports / 4) {
        reports_.erase(reports_.begin(), reports_.end() - static_cast<std::ptrdiff_t>(kMaxReports));
    }
    reports_.push_back(std::move(report));
}

}  // namespace platform
