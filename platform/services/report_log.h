// Every telemetry report of a run: one JSON line each in `analytics.jsonl` (with the time it
// was made) and, without the time, in memory for the simulator's dump. Main thread only.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/analytics_service.h"
#include "platform/sys/clock.h"

namespace platform {

inline constexpr std::string_view kAnalyticsLogFileName = "analytics.jsonl";

// Event parameters as a JSON object, in their order; numbers stay numbers.
[[nodiscard]] nlohmann::ordered_json ParamsToJson(std::span<const EventParam> params);
// One line; invalid UTF-8 is replaced rather than thrown on, so a bad name never stops a game.
[[nodiscard]] std::string DumpLine(const nlohmann::ordered_json& json);

// "yyyy-MM-ddTHH:mm:ss+hh:mm", the local time with its UTC offset.
[[nodiscard]] std::string FormatIsoWithOffset(const LocalDateTime& moment);

class ReportLog {
public:
    // An empty directory keeps reports in memory only. The clock must outlive the log.
    ReportLog(std::filesystem::path dataDir, const Clock& clock);
    ~ReportLog();
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    // Memory keeps the last this many reports (the file keeps them all): about forty levels, and
    // more than a ten-minute run makes.
    static constexpr std::size_t kMaxReports = 500;

    // Appends `report` with a "time" member to the file; keeps it as given.
    void Append(nlohmann::ordered_json report);
    // The latest reports, oldest first.
    [[nodiscard]] std::span<const nlohmann::ordered_json> Reports() const {
        const std::span<const nlohmann::ordered_json> all(reports_);
        return all.size() > kMaxReports ? all.last(kMaxReports) : all;
    }
    [[nodiscard]] const std::filesystem::path& FilePath() const { return filePath_; }

private:
    std::filesystem::path filePath_;
    const Clock& clock_;
    std::ofstream file_;
    bool fileFailed_ = false;
    std::vector<nlohmann::ordered_json> reports_;
    // Reused for every line, so writing one asks the heap for nothing once it has grown.
    void WriteLine(const nlohmann::ordered_json& report);
    std::string line_;
    std::unique_ptr<nlohmann::detail::serializer<nlohmann::ordered_json>> writer_;
};

}  // namespace platform
