// Every telemetry report of a run: one JSON line each in `analytics.jsonl` (with the time it
// was made) and, without the time, in memory for the simulator's dump. Main thread only.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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
    void Append(const nlohmann::ordered_json& report);
    // The same as Append of {"kind": kind, "name": name, "params": ParamsToJson(params)}, without
    // building the JSON: a report in play asks the heap for nothing.
    void AppendWithParams(std::string_view kind, std::string_view name, std::span<const EventParam> params);
    // The same as Append of {"kind": "user_property", "name": name, "value": value}.
    void AppendUserProperty(std::string_view name, std::string_view value);
    // The latest reports, oldest first, as they were appended.
    [[nodiscard]] std::vector<nlohmann::ordered_json> Reports() const;
    [[nodiscard]] const std::filesystem::path& FilePath() const { return filePath_; }

private:
    // The file, if there is one, ready for a line; false once it has failed.
    bool FileReady();
    void FileWritten();
    void FileFailed();
    void WriteLine(const nlohmann::ordered_json& report);
    // The line's own members are in line_; adds the time, ends it and writes it.
    void FinishLine();
    void DumpString(std::string_view text);
    // Starts a record in memory, dropping the oldest ones in a batch when there are too many.
    void BeginRecord();
    // The opening "kind" and "name" of a three-field record, in line_ and then in the arena.
    void OpenLine(std::string_view kind, std::string_view name);
    void OpenRecord(std::string_view kind, std::string_view name);

    std::filesystem::path filePath_;
    const Clock& clock_;
    std::ofstream file_;
    bool fileFailed_ = false;
    // Reports in memory: each one encoded in one arena set aside at start-up (see the .cpp), and
    // turned back into JSON only when read.
    std::vector<unsigned char> arena_;
    std::vector<std::size_t> records_;  // where each report begins in the arena
    // Reused for every line, so writing one asks the heap for nothing once it has grown.
    std::string line_;
    std::unique_ptr<nlohmann::detail::serializer<nlohmann::ordered_json>> writer_;
    nlohmann::ordered_json text_ = std::string();  // a string to escape, its room kept
};

}  // namespace platform
