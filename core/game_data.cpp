/*
 * Turns the saved record into JSON and back. Loading starts from a fresh GameData and overwrites a
 * member only when its key is present with a usable value, so older or partly damaged text still
 * gives a complete record. An absent key is passed over silently, while a present but unusable one
 * is named in `refused`, which Database uses to decide on a backup. Keys are written out
 * separately in ToJson and FromJson, so a new or renamed member has to be changed in both.
 */
#include "core/game_data.h"

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// Takes a JSON number only if it fits 32 bits exactly, and leaves `out` untouched otherwise: 400
// and 400.0 pass, 400.5 and 2147483648 do not.
bool ReadInt(const Json& v, std::int32_t& out) {
    // A whole number written with a fraction part (400.0) is still that number.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range is tested before the cast, since casting a double that does not fit is
        // undefined. Writing it as a negated test also turns away NaN, for which both comparisons
        // are false.
        if (!(d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max()) ||
            std::trunc(d) != d)
            return false;
        out = static_cast<std::int32_t>(d);
        return true;
    }
    if (!v.is_number_integer()) return false;
    // The parser stores non-negative whole numbers as unsigned, so 400 comes through here and -5
    // goes on to the signed branch. Read as signed, a value above the 64-bit signed maximum could
    // turn negative and seem to fit.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(i);
    return true;
}

// Members present that could not be taken, by key.
using Refused = std::vector<std::string>;

// An absent key and a bad value both leave the field at its fresh value, but only the bad value is
// reported.
void LoadInt(const Json& o, const char* key, std::int32_t& field, Refused& refused) {
    auto it = o.find(key);
    if (it == o.end()) return;
    std::int32_t value;
    if (ReadInt(*it, value)) field = value;
    else refused.emplace_back(key);
}

void LoadBool(const Json& o, const char* key, bool& field, Refused& refused) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (it->is_boolean()) field = it->get<bool>();
    else refused.emplace_back(key);
}

void LoadText(const Json& o, const char* key, std::string& field, Refused& refused) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (it->is_string()) field = it->get<std::string>();
    else refused.emplace_back(key);
}

// All or nothing: elements gather in a local vector and replace the field only once each has been
// read, so a bad one late in the list cannot leave a mixture behind.
void LoadArray(const Json& o, const char* key, std::vector<std::int32_t>& field, Refused& refused) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!it->is_array()) {
        refused.emplace_back(key);
        return;
    }
    std::vector<std::int32_t> values;
    values.reserve(it->size());
    for (const auto& element : *it) {
        std::int32_t value;
        if (!ReadInt(element, value)) {  // one bad element: the member keeps its fresh value
            refused.emplace_back(key);
            return;
        }
        values.push_back(value);
    }
    // Callers index up to the fresh length; never leave them short.
    if (values.size() < field.size()) values.resize(field.size(), 0);
    field = std::move(values);
}

// Position i here names the vector at position i of listLevelSkinStatus. Changing the order on one
// side alone would load saved skins into the wrong level.
const char* const kSlotKeys[kSkinSlots] = {"listSkinStatusLevel0", "listSkinStatusLevel1", "listSkinStatusLevel2",
                                           "listSkinStatusLevel3", "listSkinStatusLevel4", "listSkinStatusLevel5",
                                           "listSkinStatusLevel6", "listSkinStatusLevel7", "listSkinStatusLevel8",
                                           "listSkinStatusLevel9", "listSkinStatusLevel10"};

}  // namespace

// Lets the separately named vectors be reached by index. The pointers lead into this very object,
// so they must not be used after it is gone, nor taken to belong to a copy.
std::array<std::vector<std::int32_t>*, kSkinSlots> GameData::listLevelSkinStatus() {
    return {&listSkinStatusLevel0, &listSkinStatusLevel1, &listSkinStatusLevel2, &listSkinStatusLevel3,
            &listSkinStatusLevel4, &listSkinStatusLevel5, &listSkinStatusLevel6, &listSkinStatusLevel7,
            &listSkinStatusLevel8, &listSkinStatusLevel9, &listSkinStatusLevel10};
}

// Has to list the same members in the same order as the overload above: ToJson writes through this
// one and FromJson reads through the other.
std::array<const std::vector<std::int32_t>*, kSkinSlots> GameData::listLevelSkinStatus() const {
    return {&listSkinStatusLevel0, &listSkinStatusLevel1, &listSkinStatusLevel2, &listSkinStatusLevel3,
            &listSkinStatusLevel4, &listSkinStatusLevel5, &listSkinStatusLevel6, &listSkinStatusLevel7,
            &listSkinStatusLevel8, &listSkinStatusLevel9, &listSkinStatusLevel10};
}

// ordered_json keeps insertion order, so the members appear in the text in the order they are
// assigned here.
Json GameData::ToJson() const {
    Json o = Json::object();
    o["currentLevel"] = currentLevel;
    o["currentCoin"] = currentCoin;
    o["sound"] = sound;
    o["music"] = music;
    o["removeAds"] = removeAds;
    o["timePlay"] = timePlay;
    o["loopLevel"] = loopLevel;
    o["countFullAds"] = countFullAds;
    o["countRewardAds"] = countRewardAds;
    o["session"] = session;
    o["lastActiveTime"] = lastActiveTime;
    o["currentUpgradeTime"] = currentUpgradeTime;
    o["currentUpgradeIncome"] = currentUpgradeIncome;
    o["arLevelSkinCurrentID"] = arLevelSkinCurrentID;
    const auto slots = listLevelSkinStatus();
    for (int i = 0; i < kSkinSlots; ++i) o[kSlotKeys[i]] = *slots[static_cast<std::size_t>(i)];
    o["currentTimeWatchAds"] = currentTimeWatchAds;
    o["timeToSpinFree"] = timeToSpinFree;
    o["currentKey"] = currentKey;
    o["currentTimeOpenChest"] = currentTimeOpenChest;
    return o;
}

GameData GameData::FromJson(const Json& o) {
    std::vector<std::string> refused;
    return FromJson(o, refused);
}

GameData GameData::FromJson(const Json& o, std::vector<std::string>& refused) {
    GameData d;
    // Something other than an object gives a fresh record with nothing in `refused`, so this
    // overload alone does not reveal the failure; Parse tests for it beforehand.
    if (!o.is_object()) return d;
    LoadInt(o, "currentLevel", d.currentLevel, refused);
    LoadInt(o, "currentCoin", d.currentCoin, refused);
    LoadBool(o, "sound", d.sound, refused);
    LoadBool(o, "music", d.music, refused);
    LoadBool(o, "removeAds", d.removeAds, refused);
    LoadInt(o, "timePlay", d.timePlay, refused);
    LoadInt(o, "loopLevel", d.loopLevel, refused);
    LoadInt(o, "countFullAds", d.countFullAds, refused);
    LoadInt(o, "countRewardAds", d.countRewardAds, refused);
    LoadInt(o, "session", d.session, refused);
    LoadText(o, "lastActiveTime", d.lastActiveTime, refused);
    LoadInt(o, "currentUpgradeTime", d.currentUpgradeTime, refused);
    LoadInt(o, "currentUpgradeIncome", d.currentUpgradeIncome, refused);
    LoadArray(o, "arLevelSkinCurrentID", d.arLevelSkinCurrentID, refused);
    // These point into `d`, so the loop fills the record that is about to be returned.
    auto slots = d.listLevelSkinStatus();
    for (int i = 0; i < kSkinSlots; ++i) LoadArray(o, kSlotKeys[i], *slots[static_cast<std::size_t>(i)], refused);
    LoadInt(o, "currentTimeWatchAds", d.currentTimeWatchAds, refused);
    LoadInt(o, "timeToSpinFree", d.timeToSpinFree, refused);
    LoadInt(o, "currentKey", d.currentKey, refused);
    LoadInt(o, "currentTimeOpenChest", d.currentTimeOpenChest, refused);
    return d;
}

bool GameData::Parse(std::string_view text, GameData& out) {
    std::vector<std::string> refused;
    return Parse(text, out, refused);
}

// False means the text as a whole was unusable, and `out` is then unchanged. True may still come
// with names in `refused`, which are appended to whatever the caller's list already held.
bool GameData::Parse(std::string_view text, GameData& out, std::vector<std::string>& refused) {
    // With exceptions off, malformed text comes back as a discarded value, which the next line
    // tests.
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    out = FromJson(parsed, refused);
    return true;
}
