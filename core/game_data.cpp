#include "core/game_data.h"

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

bool ReadInt(const Json& v, std::int32_t& out) {
    if (!v.is_number_integer()) return false;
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

void LoadInt(const Json& o, const char* key, std::int32_t& field) {
    auto it = o.find(key);
    std::int32_t value;
    if (it != o.end() && ReadInt(*it, value)) field = value;
}

void LoadBool(const Json& o, const char* key, bool& field) {
    auto it = o.find(key);
    if (it != o.end() && it->is_boolean()) field = it->get<bool>();
}

void LoadText(const Json& o, const char* key, std::string& field) {
    auto it = o.find(key);
    if (it != o.end() && it->is_string()) field = it->get<std::string>();
}

void LoadArray(const Json& o, const char* key, std::vector<std::int32_t>& field) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_array()) return;
    std::vector<std::int32_t> values;
    values.reserve(it->size());
    for (const auto& element : *it) {
        std::int32_t value;
        if (!ReadInt(element, value)) return;  // one bad element: the member keeps its fresh value
        values.push_back(value);
    }
    // Callers index up to the fresh length; never leave them short.
    if (values.size() < field.size()) values.resize(field.size(), 0);
    field = std::move(values);
}

const char* const kSlotKeys[kSkinSlots] = {
    "listSkinStatusLevel0", "listSkinStatusLevel1", "listSkinStatusLevel2", "listSkinStatusLevel3",
    "listSkinStatusLevel4", "listSkinStatusLevel5", "listSkinStatusLevel6", "listSkinStatusLevel7",
    "listSkinStatusLevel8", "listSkinStatusLevel9", "listSkinStatusLevel10"};

}  // namespace

std::array<std::vector<std::int32_t>*, kSkinSlots> GameData::listLevelSkinStatus() {
    return {&listSkinStatusLevel0, &listSkinStatusLevel1, &listSkinStatusLevel2, &listSkinStatusLevel3,
            &listSkinStatusLevel4, &listSkinStatusLevel5, &listSkinStatusLevel6, &listSkinStatusLevel7,
            &listSkinStatusLevel8, &listSkinStatusLevel9, &listSkinStatusLevel10};
}

std::array<const std::vector<std::int32_t>*, kSkinSlots> GameData::listLevelSkinStatus() const {
    return {&listSkinStatusLevel0, &listSkinStatusLevel1, &listSkinStatusLevel2, &listSkinStatusLevel3,
            &listSkinStatusLevel4, &listSkinStatusLevel5, &listSkinStatusLevel6, &listSkinStatusLevel7,
            &listSkinStatusLevel8, &listSkinStatusLevel9, &listSkinStatusLevel10};
}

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
    GameData d;
    if (!o.is_object()) return d;
    LoadInt(o, "currentLevel", d.currentLevel);
    LoadInt(o, "currentCoin", d.currentCoin);
    LoadBool(o, "sound", d.sound);
    LoadBool(o, "music", d.music);
    LoadBool(o, "removeAds", d.removeAds);
    LoadInt(o, "timePlay", d.timePlay);
    LoadInt(o, "loopLevel", d.loopLevel);
    LoadInt(o, "countFullAds", d.countFullAds);
    LoadInt(o, "countRewardAds", d.countRewardAds);
    LoadInt(o, "session", d.session);
    LoadText(o, "lastActiveTime", d.lastActiveTime);
    LoadInt(o, "currentUpgradeTime", d.currentUpgradeTime);
    LoadInt(o, "currentUpgradeIncome", d.currentUpgradeIncome);
    LoadArray(o, "arLevelSkinCurrentID", d.arLevelSkinCurrentID);
    auto slots = d.listLevelSkinStatus();
    for (int i = 0; i < kSkinSlots; ++i) LoadArray(o, kSlotKeys[i], *slots[static_cast<std::size_t>(i)]);
    LoadInt(o, "currentTimeWatchAds", d.currentTimeWatchAds);
    LoadInt(o, "timeToSpinFree", d.timeToSpinFree);
    LoadInt(o, "currentKey", d.currentKey);
    LoadInt(o, "currentTimeOpenChest", d.currentTimeOpenChest);
    return d;
}

bool GameData::Parse(std::string_view text, GameData& out) {
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    out = FromJson(parsed);
    return true;
}
