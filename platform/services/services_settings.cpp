/*
 * Reads a JSON settings file into a ServicesSettings that starts from its defaults, so that a bad
 * value as a rule costs only its own setting. The reader of each section checks the keys, then
 * passes its settings through IfPresent, which catches the SettingsError a value check throws and
 * adds it to the list in Faults(). A file that can't be read or parsed, or whose root isn't an
 * object, fails as a whole. TryLoadServicesSettings clears the list, runs the parse and warns
 * about what it gathered; LoadServicesSettings turns a failure into the defaults.
 */
#include "platform/services/services_settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sys/console.h"

namespace platform {
namespace {

using nlohmann::json;

// A fault at a JSON path such as "ads.rewarded.fill[2]".
struct SettingsError : std::runtime_error {
    SettingsError(const std::string& path, const std::string& what)
        : std::runtime_error(path.empty() ? what : path + ": " + what) {}
};

// The faults of the file being read, one line each; every setting stands or falls on its own.
// Main thread only, like the rest of start-up.
std::vector<std::string>& Faults() {
    static std::vector<std::string> faults;
    return faults;
}

std::string Member(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

const char* TypeName(const json& value) { return value.type_name(); }

// Checks that `value` is an object with no members but `keys`: a misspelt key is a fault, not
// a silently ignored setting.
void ExpectObject(const json& value, const std::string& path, const std::vector<std::string_view>& keys) {
    if (!value.is_object()) throw SettingsError(path, std::string("expected an object, found ") + TypeName(value));
    for (const auto& [key, ignored] : value.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            std::string fault = SettingsError(Member(path, key), "unknown setting; ignored").what();
            if (std::find(Faults().begin(), Faults().end(), fault) == Faults().end())
                Faults().push_back(std::move(fault));
        }
    }
}

// Both bounds are allowed. Integers pass too and are converted, but true and false aren't JSON
// numbers and are refused. A fill of 1.5 at the top of "ads" gives "ads.fill: expected a number
// from 0 to 1, found 1.5".
double Number(const json& value, const std::string& path, double min, double max) {
    if (!value.is_number()) throw SettingsError(path, std::string("expected a number, found ") + TypeName(value));
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < min || number > max) {
        std::ostringstream what;
        what << "expected a number from " << min << " to " << max << ", found " << value.dump();
        throw SettingsError(path, what.str());
    }
    return number;
}

double Seconds(const json& value, const std::string& path) { return Number(value, path, 0.0, 86400.0 * 365); }
double Probability(const json& value, const std::string& path) { return Number(value, path, 0.0, 1.0); }

std::string Text(const json& value, const std::string& path) {
    // The type is tested first because get_ref throws the library's own exception on a non-string,
    // which IfPresent doesn't catch, and the whole file would then fail. A text of spaces counts
    // as non-empty.
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        throw SettingsError(path, std::string("expected a non-empty text, found ") + value.dump());
    }
    return value.get<std::string>();
}

template <class Enum>
Enum Choice(const json& value, const std::string& path,
            std::initializer_list<std::pair<std::string_view, Enum>> choices) {
    std::string names;
    // Matching is exact and case-sensitive. The names gather along the way and are needed only
    // when none matches: "Ready" for readiness gives: expected one of "ready", "fail", found
    // "Ready".
    for (const auto& [name, e] : choices) {
        if (value.is_string() && value.get_ref<const std::string&>() == name) return e;
        names += names.empty() ? "" : ", ";
        names += '"' + std::string(name) + '"';
    }
    throw SettingsError(path, "expected one of " + names + ", found " + value.dump());
}

// Reads one setting when it is there; a fault in it leaves that setting at its default.
template <class F>
void IfPresent(const json& object, std::string_view key, const std::string& path, F&& read) {
    // An absent key is no fault. An explicit null counts as present and is refused by the reader
    // like a value of the wrong type.
    const auto it = object.find(key);
    if (it == object.end()) return;
    // Readers must assign only after their checks, since nothing is rolled back here. Calls nest
    // and the innermost one catches: a bad "ads.rewarded.revenue" leaves the rest of "rewarded" to
    // be read. Library exceptions pass through and end the whole load.
    try {
        read(*it, Member(path, key));
    } catch (const SettingsError& e) {
        // The common ad settings are read once for each format: say a fault once.
        std::string fault = std::string(e.what()) + "; using its default";
        if (std::find(Faults().begin(), Faults().end(), fault) == Faults().end()) Faults().push_back(std::move(fault));
    }
}

json ParseJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SettingsError("", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return json::parse(text.str());
    } catch (const json::exception& e) {  // a syntax error, or a number beyond a double
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        if (const auto end = what.find("] "); what.starts_with("[json.exception") && end != std::string::npos) {
            what.erase(0, end + 2);
        }
        throw SettingsError("", what);
    }
}

// All or nothing: one member that is neither a number nor a text throws, and the caller gets none
// of the values read before it. Integers are stored as doubles, so 3 becomes 3.0; booleans are
// refused.
ConfigValues ParseValues(const json& value, const std::string& path) {
    if (!value.is_object()) throw SettingsError(path, std::string("expected an object, found ") + TypeName(value));
    ConfigValues values;
    for (const auto& [key, v] : value.items()) {
        if (v.is_number()) {
            values.emplace(key, v.get<double>());
        } else if (v.is_string()) {
            values.emplace(key, v.get<std::string>());
        } else {
            throw SettingsError(Member(path, key), std::string("expected a number or a text, found ") + TypeName(v));
        }
    }
    return values;
}

void ParseAnalytics(const json& j, const std::string& path, AnalyticsSettings& out) {
    ExpectObject(j, path, {"readiness", "delay"});
    IfPresent(j, "readiness", path, [&](const json& v, const std::string& p) {
        out.ready = Choice<bool>(v, p, {{"ready", true}, {"fail", false}});
    });
    IfPresent(j, "delay", path, [&](const json& v, const std::string& p) { out.readinessDelay = Seconds(v, p); });
}

void ParseRemoteConfig(const json& j, const std::string& path, const std::filesystem::path& baseDir,
                       RemoteConfigSettings& out) {
    ExpectObject(j, path, {"fetch", "latency", "throttle_seconds", "values", "values_file"});
    IfPresent(j, "fetch", path, [&](const json& v, const std::string& p) {
        out.fetch = Choice<FetchBehaviour>(v, p,
                                           {{"success", FetchBehaviour::Success},
                                            {"failure", FetchBehaviour::Failure},
                                            {"throttled", FetchBehaviour::Throttled},
                                            {"pending", FetchBehaviour::Pending},
                                            {"cancelled", FetchBehaviour::Cancelled}});
    });
    IfPresent(j, "latency", path, [&](const json& v, const std::string& p) { out.latency = Seconds(v, p); });
    IfPresent(j, "throttle_seconds", path,
              [&](const json& v, const std::string& p) { out.throttleSeconds = Seconds(v, p); });
    IfPresent(j, "values", path, [&](const json& v, const std::string& p) { out.values = ParseValues(v, p); });
    IfPresent(j, "values_file", path, [&](const json& v, const std::string& p) {
        // When both are given, whatever was read from "values" just above stands, as this throws
        // before touching it.
        if (j.contains("values")) throw SettingsError(p, "give either values or values_file, not both");
        const std::filesystem::path file = baseDir / Text(v, p);
        // Its own faults leave the rest of the settings standing.
        try {
            out.values = ParseValues(ParseJsonFile(file), "");
        } catch (const SettingsError& e) {
            // Warned about at once instead of rethrown, because IfPresent would add that the
            // default is used, while here the values end up empty.
            Console::Warn("[services] " + file.string() + ": " + e.what() + "; serving no values");
            out.values.clear();
        }
    });
}

// The keys that set a format, at the top of "ads" for every format or in a format's own object.
const std::vector<std::string_view>& FormatKeys() {
    // ParseAds accepts these names both beside its own keys and inside a format's object, so a
    // setting added to ParseFormat has to be listed here too or it is noted as unknown.
    static const std::vector<std::string_view> keys = {
        "fill", "load_latency", "load_error_rate", "display_failure_rate", "skip_rate", "revenue", "network"};
    return keys;
}

// Touches only the settings that j has, so it can run twice on one target, first with the common
// settings and then with the format's own. Unknown keys are left to the caller, because at the top
// of "ads" j also holds other settings.
void ParseFormat(const json& j, const std::string& path, AdFormatSettings& out) {
    IfPresent(j, "fill", path, [&](const json& v, const std::string& p) {
        if (v.is_array()) {
            // Built aside and moved in once every entry has passed, so a bad entry leaves the
            // earlier sequence whole. Entries must be true or false; 1 and 0 are refused.
            std::vector<bool> sequence;
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_boolean()) {
                    throw SettingsError(p + "[" + std::to_string(i) + "]",
                                        "expected true or false, found " + v[i].dump());
                }
                sequence.push_back(v[i].get<bool>());
            }
            out.fill.sequence = std::move(sequence);
        } else if (v.is_number()) {
            out.fill.probability = Probability(v, p);
        } else {
            throw SettingsError(p, "expected a probability or a list of true/false, found " + v.dump());
        }
    });
    IfPresent(j, "load_latency", path, [&](const json& v, const std::string& p) { out.loadLatency = Seconds(v, p); });
    IfPresent(j, "load_error_rate", path,
              [&](const json& v, const std::string& p) { out.loadErrorRate = Probability(v, p); });
    IfPresent(j, "display_failure_rate", path,
              [&](const json& v, const std::string& p) { out.displayFailureRate = Probability(v, p); });
    IfPresent(j, "skip_rate", path, [&](const json& v, const std::string& p) { out.skipRate = Probability(v, p); });
    IfPresent(j, "revenue", path, [&](const json& v, const std::string& p) { out.revenue = Number(v, p, 0.0, 1e6); });
    IfPresent(j, "network", path, [&](const json& v, const std::string& p) { out.network = Text(v, p); });
}

void ParseAds(const json& j, const std::string& path, AdSettings& out) {
    std::vector<std::string_view> keys = {"sdk_key", "units", "init_delay", "interstitial", "rewarded", "banner"};
    keys.insert(keys.end(), FormatKeys().begin(), FormatKeys().end());
    ExpectObject(j, path, keys);
    IfPresent(j, "sdk_key", path, [&](const json& v, const std::string& p) { out.account.sdkKey = Text(v, p); });
    IfPresent(j, "units", path, [&](const json& v, const std::string& p) {
        // Taken after sdk_key was read, so restoring it on a clash undoes the units but keeps the
        // key.
        const AdAccount before = out.account;
        ExpectObject(v, p, {"interstitial", "interstitial_start", "rewarded", "banner"});
        IfPresent(v, "interstitial", p,
                  [&](const json& u, const std::string& q) { out.account.interstitialUnit = Text(u, q); });
        IfPresent(v, "interstitial_start", p,
                  [&](const json& u, const std::string& q) { out.account.startInterstitialUnit = Text(u, q); });
        IfPresent(v, "rewarded", p,
                  [&](const json& u, const std::string& q) { out.account.rewardedUnit = Text(u, q); });
        IfPresent(v, "banner", p, [&](const json& u, const std::string& q) { out.account.bannerUnit = Text(u, q); });
        const AdAccount& a = out.account;
        // Checked on the final mix of given ids and defaults, so a single given id can clash with
        // another format's default. The two interstitial units may be equal, since they serve one
        // format.
        const bool clash = a.rewardedUnit == a.interstitialUnit || a.rewardedUnit == a.startInterstitialUnit ||
                           a.bannerUnit == a.interstitialUnit || a.bannerUnit == a.startInterstitialUnit ||
                           a.bannerUnit == a.rewardedUnit;
        if (clash) {
            out.account = before;
            throw SettingsError(p, "one unit id serves two formats");
        }
    });
    IfPresent(j, "init_delay", path, [&](const json& v, const std::string& p) { out.initDelay = Seconds(v, p); });
    // The common settings go to all three formats before the formats' own objects are read, so the
    // own ones win. With {"fill": 0.8, "rewarded": {"fill": 0.5}} rewarded ends at 0.5 and the
    // other two at 0.8; a setting missing from "rewarded" keeps the common value.
    for (AdFormatSettings* format : {&out.interstitial, &out.rewarded, &out.banner}) ParseFormat(j, path, *format);
    const std::pair<std::string_view, AdFormatSettings*> formats[] = {
        {"interstitial", &out.interstitial}, {"rewarded", &out.rewarded}, {"banner", &out.banner}};
    for (const auto& entry : formats) {
        AdFormatSettings& format = *entry.second;
        IfPresent(j, entry.first, path, [&](const json& v, const std::string& p) {
            ExpectObject(v, p, FormatKeys());
            ParseFormat(v, p, format);
        });
    }
}

void ParseDevice(const json& j, const std::string& path, DeviceSettings& out) {
    ExpectObject(j, path, {"reachability"});
    IfPresent(j, "reachability", path, [&](const json& v, const std::string& p) {
        out.reachability = Choice<NetworkReachability>(v, p,
                                                       {{"local_network", NetworkReachability::LocalNetwork},
                                                        {"carrier", NetworkReachability::CarrierData},
                                                        {"none", NetworkReachability::NotReachable}});
    });
}

void ParseSocial(const json& j, const std::string& path, SocialSettings& out) {
    ExpectObject(j, path, {"init_delay", "init_failures"});
    IfPresent(j, "init_delay", path, [&](const json& v, const std::string& p) { out.initDelay = Seconds(v, p); });
    IfPresent(j, "init_failures", path, [&](const json& v, const std::string& p) {
        if (v == "always") {
            // Stands for "always"; a -1 written in the file is refused below, so only the word
            // gives it.
            out.initFailures = -1;
        } else if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 1'000'000) {
            // The range check makes the narrowing to int exact. It is done in long long, where an
            // unsigned number past the maximum wraps to a negative one and is refused too; 2.0
            // isn't stored as an integer and is refused.
            out.initFailures = v.get<int>();
        } else {
            throw SettingsError(p, "expected a count of failures or \"always\", found " + v.dump());
        }
    });
}

ServicesSettings Parse(const json& j, const std::filesystem::path& baseDir) {
    ServicesSettings settings;
    // Not inside an IfPresent, so a root that isn't an object fails the whole file, while a
    // section that isn't one, such as "ads": 5, is a fault that leaves just that section at its
    // defaults.
    ExpectObject(j, "", {"analytics", "remote_config", "ads", "device", "social"});
    IfPresent(j, "analytics", "",
              [&](const json& v, const std::string& p) { ParseAnalytics(v, p, settings.analytics); });
    IfPresent(j, "remote_config", "",
              [&](const json& v, const std::string& p) { ParseRemoteConfig(v, p, baseDir, settings.remoteConfig); });
    IfPresent(j, "ads", "", [&](const json& v, const std::string& p) { ParseAds(v, p, settings.ads); });
    IfPresent(j, "device", "", [&](const json& v, const std::string& p) { ParseDevice(v, p, settings.device); });
    IfPresent(j, "social", "", [&](const json& v, const std::string& p) { ParseSocial(v, p, settings.social); });
    return settings;
}

}  // namespace

std::optional<ServicesSettings> TryLoadServicesSettings(const std::filesystem::path& file, std::string& error) {
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) {
        error = file.string() + ": no such file";
        return std::nullopt;
    }
    Faults().clear();
    std::optional<ServicesSettings> settings;
    try {
        // Assigned only if the parse returns, so after a caught exception the result is empty and
        // error is set. For a bare file name parent_path is empty, and a relative values_file is
        // then looked up from the working directory.
        settings = Parse(ParseJsonFile(file), file.parent_path());
    } catch (const SettingsError& e) {
        // Not JSON, or not an object: nothing in it can be read.
        error = file.string() + ": " + e.what();
    } catch (const json::exception& e) {
        error = file.string() + ": " + e.what();
    }
    if (settings) {
        for (const std::string& fault : Faults()) Console::Warn("[services] " + file.string() + ": " + fault);
    }
    Faults().clear();
    return settings;
}

// The flag only decides whether a missing file is worth a warning; either way the caller gets the
// defaults, as it does for a file that can't be parsed.
ServicesSettings LoadServicesSettings(const std::filesystem::path& file, bool required) {
    std::error_code missing;
    if (!required && !std::filesystem::exists(file, missing)) return {};
    std::string error;
    if (auto settings = TryLoadServicesSettings(file, error)) return *settings;
    Console::Warn("[services] " + error + "; using the default settings");
    return {};
}

}  // namespace platform
