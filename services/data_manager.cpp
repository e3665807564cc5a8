/*
 * The claimed instance waits out the engagement time, posts the milestone for the saved session
 * count, raises that count and tells the listener. LoadData separately fills the three lists from
 * JSON texts held in registered fields. The day and play-time reporters are static: RegisterType
 * hands them to Database, so it must run before Database makes its reports. Pause changes send the
 * saved play time through the same reporter.
 */
#include "services/data_manager.h"

#include <nlohmann/json.hpp>

#include "core/database.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"
#include "services/tracker.h"

using namespace platform;
using Analytics::ML_EVENT_TYPE;

namespace {

// In these readers at() throws on a missing key and get_to on a wrong type; ReadList catches both.
// Extra keys are ignored.
void from_json(const nlohmann::json& j, DataMultiplier& d) {
    j.at("id").get_to(d.id);
    j.at("multiplier").get_to(d.multiplier);
    j.at("time").get_to(d.time);
}
void from_json(const nlohmann::json& j, DataCharacter& d) {
    j.at("id").get_to(d.id);
    j.at("time").get_to(d.time);
    j.at("hp").get_to(d.hp);
    j.at("dps").get_to(d.dps);
}
void from_json(const nlohmann::json& j, DataUpgrade& d) {
    j.at("year").get_to(d.year);
    j.at("income").get_to(d.income);
    j.at("cost").get_to(d.cost);
}

// One list member of a JSON text; a text that does not read leaves `out` as it was.
template <class Item>
void ReadList(const std::string& field, const std::string& text, const char* member, std::vector<Item>& out) {
    try {
        const auto json = nlohmann::json::parse(text);
        // Entries collect here and replace `out` once all have been read. If the third of three is
        // bad, the first two are dropped as well; an empty array reads fine and clears `out`.
        std::vector<Item> items;
        for (const auto& entry : json.at(member)) {
            Item item;
            // Called directly because entry.get<Item>() searches the item's own namespace and
            // would not find the readers in this unnamed one.
            from_json(entry, item);
            items.push_back(item);
        }
        out = std::move(items);
    } catch (const nlohmann::json::exception& e) {
        Console::Log("DataManager: " + field + ": " + e.what());
    }
}

}  // namespace

void DataManager::Start() {
    // An instance whose claim is refused starts no recording, so it does not count the launch
    // again.
    if (!Singleton::Claim(*this)) return;
    StartCoroutine(RecordSession());
}

void DataManager::OnDestroy() { Singleton::Release(*this); }

Routine DataManager::RecordSession() {
    co_await WaitForSecondsRealtime{minEngageDuration};
    // Looked up after the wait, since the instance may have changed during it.
    Database* db = Database::instance;
    if (!db) {
        Console::Log("DataManager: no saved record, session not recorded");
        co_return;
    }
    isSessionRecorded = true;
    // Uses the count before it is raised: a saved 1 posts fs_session_1 and then becomes 2. Counts
    // without a case, such as 6, 8 or 11, post nothing but are still raised.
    switch (db->database.session) {
        case 1: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_session_1); break;
        case 2: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_session_2); break;
        case 3: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_session_3); break;
        case 4: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_session_4); break;
        case 5: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_session_5); break;
        case 7: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_session_7); break;
        case 10: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_session_10); break;
        default: break;
    }
    // Saturating, so the count stays at its maximum instead of overflowing.
    db->database.session = SaturatingAdd(db->database.session, 1);
    Console::Log("Session: " + std::to_string(db->database.session));
    // Calling an empty std::function throws, hence the test. The listener gets the raised count.
    if (OnSessionRecorded) OnSessionRecorded(db->database.session);
}

void DataManager::LoadData() {
    ReadList("data_ListMultilier_Default", data_ListMultilier_Default, "dataMultipliers", dataMultiplier);
    ReadList("data_ListCharacter_Default", data_ListCharacter_Default, "dataCharacters", dataCharacters);
    ReadList("data_ListUpgrade_Default", data_ListUpgrade_Default, "dataUpgrades", dataUpgrades);
}

void DataManager::LogEventAnalytics(std::string_view log) {
    // Events that come too early are dropped, not queued.
    if (!analyticsIsReady) return;
    Services::Analytics().LogEvent(log);
}

void DataManager::LogDayMilestone(std::int32_t dayActive) {
    switch (dayActive) {
        case 1: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_play_d1); break;
        case 2: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_play_d2); break;
        case 3: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_play_d3); break;
        case 6: Analytics::Tracker::LogEventML(ML_EVENT_TYPE::fs_play_d6); break;
        default: break;
    }
}

void DataManager::ReportTimePlay(std::int32_t timePlay) {
    Analytics::USER_PROPERTIES property;
    property.user_properties = Analytics::USER_PROPERTIES_TYPE::time_play;
    property.value = std::to_string(timePlay);
    Analytics::Tracker::SetUserProperties(property);
}

void DataManager::OnApplicationPause(bool /*pause*/) {
    // The flag is ignored, so both pausing and resuming report.
    if (Database* db = Database::instance) ReportTimePlay(db->database.timePlay);
}

void DataManager::RegisterType() {
    Database::reports = {&DataManager::LogDayMilestone, &DataManager::ReportTimePlay};
    ComponentRegistry::Instance()
        .Register<DataManager>("DataManager")
        .Field("data_ListMultilier_Default", &DataManager::data_ListMultilier_Default)
        .Field("data_ListCharacter_Default", &DataManager::data_ListCharacter_Default)
        .Field("data_ListUpgrade_Default", &DataManager::data_ListUpgrade_Default)
        .Field("minEngageDuration", &DataManager::minEngageDuration)
        .Method("LoadData", &DataManager::LoadData);
}
