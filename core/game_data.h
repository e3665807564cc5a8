// GameData: the player's whole saved progress, one plain record. Database owns the live one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

constexpr int kSkinSlots = 11;
// The highest saved level the game takes; a stored one beyond 0 … this is clamped on load.
constexpr std::int32_t kMaxCurrentLevel = 1'000'000;

struct GameData {
    std::int32_t currentLevel = 0;
    std::int32_t currentCoin = 0;
    bool sound = true;
    bool music = true;
    bool removeAds = false;
    std::int32_t timePlay = 0;
    std::int32_t loopLevel = 0;
    std::int32_t countFullAds = 0;
    std::int32_t countRewardAds = 0;
    std::int32_t session = 1;
    std::string lastActiveTime;
    std::int32_t currentUpgradeTime = 0;
    std::int32_t currentUpgradeIncome = 0;
    std::vector<std::int32_t> arLevelSkinCurrentID = std::vector<std::int32_t>(kSkinSlots, 0);
    std::vector<std::int32_t> listSkinStatusLevel0{0};
    std::vector<std::int32_t> listSkinStatusLevel1{0};
    std::vector<std::int32_t> listSkinStatusLevel2{0};
    std::vector<std::int32_t> listSkinStatusLevel3{0};
    std::vector<std::int32_t> listSkinStatusLevel4{0};
    std::vector<std::int32_t> listSkinStatusLevel5{0};
    std::vector<std::int32_t> listSkinStatusLevel6{0};
    std::vector<std::int32_t> listSkinStatusLevel7{0};
    std::vector<std::int32_t> listSkinStatusLevel8{0};
    std::vector<std::int32_t> listSkinStatusLevel9{0};
    std::vector<std::int32_t> listSkinStatusLevel10{0};
    std::int32_t currentTimeWatchAds = 0;
    std::int32_t timeToSpinFree = 0;
    std::int32_t currentKey = 0;
    std::int32_t currentTimeOpenChest = 0;

    // The eleven per-slot status arrays in slot order. In memory only, never stored; derived
    // rather than kept as pointers so a copied record never points into another.
    [[nodiscard]] std::array<std::vector<std::int32_t>*, kSkinSlots> listLevelSkinStatus();
    [[nodiscard]] std::array<const std::vector<std::int32_t>*, kSkinSlots> listLevelSkinStatus() const;

    // The stored form: one JSON object, members in the fixed order, no whitespace.
    [[nodiscard]] nlohmann::ordered_json ToJson() const;
    [[nodiscard]] std::string ToText() const { return ToJson().dump(); }

    // Reads a stored object over a fresh record: members present set their field, missing or
    // unknown ones change nothing, and a member of the wrong type or out of range keeps its
    // fresh value (its key is added to `refused`). A number that is exactly a whole number
    // (400.0) counts as one. Arrays shorter than their fresh length are padded with zeros.
    [[nodiscard]] static GameData FromJson(const nlohmann::ordered_json& stored);
    [[nodiscard]] static GameData FromJson(const nlohmann::ordered_json& stored, std::vector<std::string>& refused);
    // Whether `text` can be read as a record at all (a JSON object).
    [[nodiscard]] static bool Parse(std::string_view text, GameData& out);
    [[nodiscard]] static bool Parse(std::string_view text, GameData& out, std::vector<std::string>& refused);
};
