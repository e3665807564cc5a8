/*
 * Keeps reports twice: as JSON lines in a file, when a data directory is given, and as encoded
 * records in memory. Append takes a finished JSON value, while the other two append calls write
 * the same line and record layouts directly, without building one. records_ holds the start offset
 * of each record in arena_, and Reports decodes the newest ones from there. The file line gets a
 * time member that the memory record lacks. A file failure ends file output but not the records in
 * memory.
 */
#include "platform/services/report_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/sys/console.h"

namespace platform {

nlohmann::ordered_json ParamsToJson(std::span<const EventParam> params) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const EventParam& param : params) {
        // Assigning by name lets a repeated parameter overwrite the earlier value in its first
        // position.
        std::visit([&](const auto& value) { object[param.name] = value; }, param.value);
    }
    return object;
}

std::string DumpLine(const nlohmann::ordered_json& json) {
    // An indent of -1 keeps the text on one line; the replace handler substitutes invalid UTF-8
    // where the default would throw.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {
using LineWriter = nlohmann::detail::serializer<nlohmann::ordered_json>;

// "yyyy-MM-ddTHH:mm:ss+hh:mm" into `text`; its length.
std::size_t FormatIsoInto(const LocalDateTime& moment, char (&text)[40]) {
    const CivilDateTime c = CivilFromTicks(std::clamp(moment.localTicks, int64_t{0}, kMaxTicks));
    const int64_t offsetMinutes = moment.utcOffsetTicks / kTicksPerMinute;
    // The sign is printed apart from the digits, so an offset of -30 minutes becomes "-00:30"; a
    // signed division would give hour 0 and lose the minus. Likewise -90 gives 90 / 60 = 1 and 90
    // % 60 = 30, so "-01:30".
    const int64_t absMinutes = std::llabs(offsetMinutes);
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", c.year, c.month,
                                c.day, c.hour, c.minute, c.second, offsetMinutes < 0 ? '-' : '+',
                                static_cast<long long>(absMinutes / 60), static_cast<long long>(absMinutes % 60));
    // snprintf returns the length it wanted, or a negative number on error; the result is held to
    // 0 through 39 so that callers never read past the buffer.
    return std::min(static_cast<std::size_t>(std::max(n, 0)), sizeof text - 1);
}
}  // namespace

std::string FormatIsoWithOffset(const LocalDateTime& moment) {
    char text[40];
    return std::string(text, FormatIsoInto(moment, text));
}

// A report in memory is its JSON value encoded one tag byte per value, exactly enough to build
// the same value again: objects keep their member order, numbers their kind (integer, unsigned,
// floating), strings their bytes, valid UTF-8 or not.
namespace {
enum Tag : unsigned char {
    kNull = 'n',
    kFalse = 'f',
    kTrue = 't',
    kInteger = 'i',
    kUnsigned = 'u',
    kFloat = 'd',
    kString = 's',
    kObject = 'o',
    kArray = 'a',
    kBinary = 'b',
    kDiscarded = 'x',
};

// Room for the reports memory keeps at most, a few hundred bytes each.
constexpr std::size_t kArenaBytes = 256 * 1024;

template <class T>
void Put(std::vector<unsigned char>& arena, T value) {
    unsigned char bytes[sizeof value];
    // Bytes go in as they lie in memory, and Reader::Get copies them back the same way. Copying
    // avoids any alignment need, as values follow tags and text of any length.
    std::memcpy(bytes, &value, sizeof value);
    arena.insert(arena.end(), bytes, bytes + sizeof value);
}

void PutCount(std::vector<unsigned char>& arena, std::size_t count) { Put(arena, static_cast<std::uint64_t>(count)); }

void PutBytes(std::vector<unsigned char>& arena, std::string_view bytes) {
    // The length comes first, so the bytes may contain zeros and need no terminator.
    PutCount(arena, bytes.size());
    arena.insert(arena.end(), bytes.begin(), bytes.end());
}

void PutString(std::vector<unsigned char>& arena, std::string_view text) {
    arena.push_back(kString);
    PutBytes(arena, text);
}

void PutFloat(std::vector<unsigned char>& arena, double value) {
    arena.push_back(kFloat);
    Put(arena, value);
}

// Appends one value, nested ones by recursion. Any change to a layout here must be matched in
// Reader::Value, and in the append calls that write records by hand.
void Encode(std::vector<unsigned char>& arena, const nlohmann::ordered_json& value) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::null: arena.push_back(kNull); return;
        case Type::boolean: arena.push_back(value.get<bool>() ? kTrue : kFalse); return;
        case Type::number_integer:
            arena.push_back(kInteger);
            Put(arena, value.get<std::int64_t>());
            return;
        case Type::number_unsigned:
            arena.push_back(kUnsigned);
            Put(arena, value.get<std::uint64_t>());
            return;
        case Type::number_float: PutFloat(arena, value.get<double>()); return;
        case Type::string: PutString(arena, value.get_ref<const std::string&>()); return;
        case Type::object:
            arena.push_back(kObject);
            PutCount(arena, value.size());
            for (const auto& [key, member] : value.items()) {
                // Keys carry no tag, because a member name can only be a string; Reader reads them
                // with Bytes directly.
                PutBytes(arena, key);
                Encode(arena, member);
            }
            return;
        case Type::array:
            arena.push_back(kArray);
            PutCount(arena, value.size());
            for (const auto& element : value) Encode(arena, element);
            return;
        case Type::binary: {
            const auto& binary = value.get_binary();
            arena.push_back(kBinary);
            arena.push_back(binary.has_subtype() ? 1 : 0);
            // The subtype field is written even when there is none, so the layout has a fixed
            // width and the flag before it tells whether the number counts.
            Put(arena, binary.has_subtype() ? binary.subtype() : std::uint64_t{0});
            PutCount(arena, binary.size());
            arena.insert(arena.end(), binary.begin(), binary.end());
            return;
        }
        case Type::discarded: arena.push_back(kDiscarded); return;
    }
}

// Decodes one value and advances past it. It has no end pointer: it must start at an offset taken
// from records_, and the tags and counts alone tell it where to stop.
class Reader {
public:
    explicit Reader(const unsigned char* at) : at_(at) {}

    nlohmann::ordered_json Value() {
        using Json = nlohmann::ordered_json;
        switch (*at_++) {
            case kNull: return nullptr;
            case kFalse: return false;
            case kTrue: return true;
            case kInteger: return Get<std::int64_t>();
            case kUnsigned: return Get<std::uint64_t>();
            case kFloat: return Get<double>();
            case kString: return Bytes();
            case kObject: {
                Json object = Json::object();
                for (auto n = Get<std::uint64_t>(); n > 0; --n) {
                    // Read in a statement of its own, because an assignment evaluates its right
                    // side first, and the value would then be read before its key.
                    std::string key = Bytes();
                    object[key] = Value();
                }
                return object;
            }
            case kArray: {
                Json array = Json::array();
                for (auto n = Get<std::uint64_t>(); n > 0; --n) array.push_back(Value());
                return array;
            }
            case kBinary: {
                const bool hasSubtype = *at_++ != 0;
                const auto subtype = Get<std::uint64_t>();
                const auto n = static_cast<std::size_t>(Get<std::uint64_t>());
                std::vector<std::uint8_t> bytes(at_, at_ + n);
                at_ += n;
                return hasSubtype ? Json::binary(std::move(bytes), subtype) : Json::binary(std::move(bytes));
            }
            default: return Json(Json::value_t::discarded);
        }
    }

private:
    template <class T>
    T Get() {
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::string Bytes() {
        const auto n = static_cast<std::size_t>(Get<std::uint64_t>());
        std::string text(reinterpret_cast<const char*>(at_), n);
        at_ += n;
        return text;
    }
    const unsigned char* at_;
};

// ParamsToJson's object: a repeated name keeps its first place and takes its last value.
template <class Each>
void ForEachParam(std::span<const EventParam> params, Each&& each) {
    // For the names a, b, a with values 1, 2, 3 this yields a with 3, then b with 2; the third
    // entry is skipped as repeated. The search is quadratic in the number of parameters but
    // allocates nothing.
    for (std::size_t i = 0; i < params.size(); ++i) {
        bool repeated = false;
        for (std::size_t j = 0; j < i && !repeated; ++j) repeated = params[j].name == params[i].name;
        if (repeated) continue;
        std::size_t last = i;
        for (std::size_t j = i + 1; j < params.size(); ++j) {
            if (params[j].name == params[i].name) last = j;
        }
        each(params[i].name, params[last].value);
    }
}
}  // namespace

ReportLog::ReportLog(std::filesystem::path dataDir, const Clock& clock)
    : filePath_(dataDir.empty() ? std::filesystem::path{} : dataDir / kAnalyticsLogFileName),
      clock_(clock),
      // The writer's own storage is made once here, not for every line (as DumpLine would).
      writer_(std::make_unique<LineWriter>(nlohmann::detail::output_adapter<char, std::string>(line_), ' ',
                                           nlohmann::ordered_json::error_handler_t::replace)) {
    arena_.reserve(kArenaBytes);
    // The same limit at which BeginRecord drops old reports, so this list does not grow past its
    // reserve.
    records_.reserve(kMaxReports + kMaxReports / 4);
    line_.reserve(1024);
    text_.get_ref<std::string&>().reserve(256);
}

ReportLog::~ReportLog() = default;

// Opens the file at the first report, not at construction, and appends to what is already there. A
// directory error is ignored because the open that follows would then fail and be caught.
bool ReportLog::FileReady() {
    if (filePath_.empty() || fileFailed_) return false;
    if (!file_.is_open()) {
        std::error_code ignored;
        std::filesystem::create_directories(filePath_.parent_path(), ignored);
        file_.open(filePath_, std::ios::app);
    }
    if (file_) return true;
    FileFailed();
    return false;
}

void ReportLog::FileWritten() {
    // Flushing after each report hands the line to the system at once and brings write errors to
    // light in the stream's state.
    file_.flush();
    if (!file_) FileFailed();
}

void ReportLog::FileFailed() {
    // Never tried again: FileReady refuses from here on, so the warning appears once.
    fileFailed_ = true;
    Console::Warn("[analytics] cannot write " + filePath_.string() + "; reports stay in memory");
}

void ReportLog::WriteLine(const nlohmann::ordered_json& report) {
    if (!report.is_object() || report.contains("time")) {
        char time[40];
        const std::size_t timeLength = FormatIsoInto(clock_.Now(), time);
        // A report with its own "time" gets the value replaced in that member's place; adding text
        // at the end would print the key twice.
        nlohmann::ordered_json line = report;
        line["time"] = std::string(time, timeLength);
        file_ << DumpLine(line) << '\n';
        return;
    }
    // The line a copy with "time" added last would print, without the copy: the report's own
    // text, its closing brace replaced by the time member. The time needs no escaping.
    line_.clear();
    writer_->dump(report, false, false, 0);
    // From {"a":1} this leaves {"a":1 and the comma below makes room for the time. An empty report
    // leaves just the opening brace, where a comma would break the JSON.
    line_.pop_back();
    if (!report.empty()) line_ += ',';
    FinishLine();
}

// Expects line_ to hold an open object that ends in its brace or in a comma. It closes the object
// and writes the line; flushing and the error check are left to FileWritten.
void ReportLog::FinishLine() {
    char time[40];
    const std::size_t timeLength = FormatIsoInto(clock_.Now(), time);
    line_ += "\"time\":\"";
    line_.append(time, timeLength);
    line_ += "\"}\n";
    file_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void ReportLog::DumpString(std::string_view text) {
    // Escaped by the library's own writer, as the whole report's dump would.
    text_.get_ref<std::string&>().assign(text);
    // The writer appends to line_, to which the constructor bound it, so the quoted text lands
    // right after what is already there.
    writer_->dump(text_, false, false, 0);
}

// Only notes where the next record starts; the caller must then write exactly one encoded value to
// arena_.
void ReportLog::BeginRecord() {
    // Older reports are dropped in batches, so memory holds at most a quarter more than shown.
    if (records_.size() >= kMaxReports + kMaxReports / 4) {
        // If kMaxReports were 100, the 125th record would be the last to fit; the next call drops
        // 25, keeps 100 and then adds its own.
        const std::size_t drop = records_.size() - kMaxReports;
        const std::size_t from = records_[drop];
        arena_.erase(arena_.begin(), arena_.begin() + static_cast<std::ptrdiff_t>(from));
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(drop));
        // The kept records moved to the front of arena_, so their offsets shift by the number of
        // bytes removed and the first becomes 0.
        for (std::size_t& at : records_) at -= from;
    }
    records_.push_back(arena_.size());
}

void ReportLog::Append(const nlohmann::ordered_json& report) {
    if (FileReady()) {
        WriteLine(report);
        FileWritten();
    }
    // Done whether or not the file took the line, so memory has the report in either case.
    BeginRecord();
    Encode(arena_, report);
}

// Leaves the object open after the name: the caller adds its members, starting with a comma, and
// ends with a comma for FinishLine.
void ReportLog::OpenLine(std::string_view kind, std::string_view name) {
    line_.clear();
    line_ += "{\"kind\":";
    DumpString(kind);
    line_ += ",\"name\":";
    DumpString(name);
}

void ReportLog::OpenRecord(std::string_view kind, std::string_view name) {
    BeginRecord();
    arena_.push_back(kObject);
    // Kind, name and one more member that the caller must add, "params" or "value"; without it
    // Reader would run on into the next record.
    PutCount(arena_, 3);
    PutBytes(arena_, "kind");
    PutString(arena_, kind);
    PutBytes(arena_, "name");
    PutString(arena_, name);
}

void ReportLog::AppendWithParams(std::string_view kind, std::string_view name, std::span<const EventParam> params) {
    if (FileReady()) {
        OpenLine(kind, name);
        line_ += ",\"params\":{";
        bool first = true;
        ForEachParam(params, [&](std::string_view key, const ParamValue& value) {
            if (!first) line_ += ',';
            first = false;
            DumpString(key);
            line_ += ':';
            if (const auto* text = std::get_if<std::string>(&value)) {
                DumpString(*text);
            } else {
                // Numbers go through the same writer as a whole report, so both append paths print
                // them alike.
                writer_->dump(nlohmann::ordered_json(std::get<double>(value)), false, false, 0);
            }
        });
        // Closes the parameters and leaves the comma that FinishLine needs before the time.
        line_ += "},";
        FinishLine();
        FileWritten();
    }
    OpenRecord(kind, name);
    PutBytes(arena_, "params");
    arena_.push_back(kObject);
    // An index and not a pointer, since arena_ may reallocate while the parameters are added.
    const std::size_t countAt = arena_.size();
    PutCount(arena_, 0);
    std::uint64_t count = 0;
    ForEachParam(params, [&](std::string_view key, const ParamValue& value) {
        ++count;
        PutBytes(arena_, key);
        if (const auto* text = std::get_if<std::string>(&value)) {
            PutString(arena_, *text);
        } else {
            PutFloat(arena_, std::get<double>(value));
        }
    });
    // Fills in the count left at 0 above. Repeated names are merged, so it can be lower than
    // params.size(): a, b, a counts 2.
    std::memcpy(arena_.data() + countAt, &count, sizeof count);
}

void ReportLog::AppendUserProperty(std::string_view name, std::string_view value) {
    if (FileReady()) {
        OpenLine("user_property", name);
        line_ += ",\"value\":";
        DumpString(value);
        line_ += ',';
        FinishLine();
        FileWritten();
    }
    OpenRecord("user_property", name);
    PutBytes(arena_, "value");
    PutString(arena_, value);
}

std::vector<nlohmann::ordered_json> ReportLog::Reports() const {
    // Up to a quarter more than kMaxReports may be held, and the surplus is the oldest: with a
    // limit of 100 and 110 records, reading starts at index 10.
    const std::size_t first = records_.size() > kMaxReports ? records_.size() - kMaxReports : 0;
    std::vector<nlohmann::ordered_json> reports;
    reports.reserve(records_.size() - first);
    for (std::size_t i = first; i < records_.size(); ++i)
        reports.push_back(Reader(arena_.data() + records_[i]).Value());
    return reports;
}

}  // namespace platform
