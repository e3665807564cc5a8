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

namespace {
using LineWriter = nlohmann::detail::serializer<nlohmann::ordered_json>;

// "yyyy-MM-ddTHH:mm:ss+hh:mm" into `text`; its length.
std::size_t FormatIsoInto(const LocalDateTime& moment, char (&text)[40]) {
    const CivilDateTime c = CivilFromTicks(std::clamp(moment.localTicks, int64_t{0}, kMaxTicks));
    const int64_t offsetMinutes = moment.utcOffsetTicks / kTicksPerMinute;
    const int64_t absMinutes = std::llabs(offsetMinutes);
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", c.year, c.month,
                                c.day, c.hour, c.minute, c.second, offsetMinutes < 0 ? '-' : '+',
                                static_cast<long long>(absMinutes / 60), static_cast<long long>(absMinutes % 60));
    return std::min(static_cast<std::size_t>(std::max(n, 0)), sizeof text - 1);
}
}  // namespace

std::string FormatIsoWithOffset(const LocalDateTime& moment) {
    char text[40];
    return std::string(text, FormatIsoInto(moment, text));
}

ReportLog::ReportLog(std::filesystem::path dataDir, const Clock& clock)
    : filePath_(dataDir.empty() ? std::filesystem::path{} : dataDir / kAnalyticsLogFileName),
      clock_(clock),
      // The writer's own storage is made once here, not for every line (as DumpLine would).
      writer_(std::make_unique<LineWriter>(nlohmann::detail::output_adapter<char, std::string>(line_), ' ',
                                           nlohmann::ordered_json::error_handler_t::replace)) {
    reports_.reserve(kMaxReports + kMaxReports / 4);
}

ReportLog::~ReportLog() = default;

void ReportLog::WriteLine(const nlohmann::ordered_json& report) {
    char time[40];
    const std::size_t timeLength = FormatIsoInto(clock_.Now(), time);
    if (!report.is_object() || report.contains("time")) {
        nlohmann::ordered_json line = report;
        line["time"] = std::string(time, timeLength);
        file_ << DumpLine(line) << '\n';
        return;
    }
    // The line a copy with "time" added last would print, without the copy: the report's own
    // text, its closing brace replaced by the time member. The time needs no escaping.
    line_.clear();
    writer_->dump(report, false, false, 0);
    line_.pop_back();
    line_ += report.empty() ? "\"time\":\"" : ",\"time\":\"";
    line_.append(time, timeLength);
    line_ += "\"}\n";
    file_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void ReportLog::Append(nlohmann::ordered_json report) {
    if (!filePath_.empty() && !fileFailed_) {
        if (!file_.is_open()) {
            std::error_code ignored;
            std::filesystem::create_directories(filePath_.parent_path(), ignored);
            file_.open(filePath_, std::ios::app);
        }
        if (file_) {
            WriteLine(report);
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
