// The simulator's dump: a JSON snapshot of the run for tests and bug reports.
#include <string>

#include "app/game_app.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "platform/audio/audio_source.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/console.h"
#include "ui/sound_controller.h"

using namespace platform;
using Json = nlohmann::ordered_json;

namespace {

Json Position(Vec3 p) { return Json::array({p.x, p.y, p.z}); }

std::string PathOf(const GameObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

Json Player(const AudioSource* source) {
    if (!source) return nullptr;
    const auto& clip = source->GetClip();
    return Json{{"clip", clip ? Json(clip->name()) : Json(nullptr)},
                {"volume", source->GetVolume()},
                {"isPlaying", source->isPlaying()}};
}

Json StoreEntries(const KeyValueStore& store) {
    Json out = Json::object();
    for (const auto& e : store.Entries()) {
        switch (e.type) {
            case ValueType::Int: out[e.key] = std::stoll(e.value); break;
            case ValueType::Float: out[e.key] = e.value == "nan" ? Json(nullptr) : Json(std::stod(e.value)); break;
            case ValueType::String: out[e.key] = e.value; break;
        }
    }
    return out;
}

Json GameSection() {
    Json game = Json::object();
    game["currentLevel"] = Database::instance ? Json(Database::instance->database.currentLevel) : Json(nullptr);
    GameManager* gm = GameManager::Instance;
    game["layout"] = gm ? Json(gm->layoutNumber) : Json(nullptr);
    Transform* end = gm ? gm->pointEnd.get() : nullptr;
    game["pointEnd"] = end ? Position(end->position()) : Json(nullptr);
    GameObject* castle = gm ? gm->goCastle.get() : nullptr;
    game["castle"] = castle ? Position(castle->transform().position()) : Json(nullptr);
    GameObject* boss = gm ? gm->goBoss.get() : nullptr;
    game["boss"] = boss ? Position(boss->transform().position()) : Json(nullptr);
    game["bossActive"] = boss ? boss->activeSelf() : false;
    Transform* squad = end ? end->GetChild(0) : nullptr;
    game["squadActive"] = squad ? squad->gameObject().activeSelf() : false;
    Json pool = Json::array();
    for (const auto& entry : SCR_Pool::entries) {
        pool.push_back({{"template", entry.templateRef ? entry.templateRef->path : std::string()},
                        {"size", entry.list.size()}});
    }
    game["pool"] = pool;
    return game;
}

}  // namespace

Json GameApp::Dump() const {
    Json dump = Json::object();
    dump["database"] = Database::instance ? Database::instance->database.ToJson() : Json(nullptr);
    dump["store"] = StoreEntries(*store_);
    Json console = Json::array();
    for (auto line : Console::Lines()) console.push_back(std::string(line));
    dump["console"] = console;
    Json analytics = Json::array();
    if (services_) {
        for (const auto& report : services_->reports->Reports()) analytics.push_back(report);
    }
    dump["analytics"] = analytics;
    Json toasts = Json::array();
    if (services_) {
        for (const auto& toast : services_->device.Toasts()) toasts.push_back(toast);
    }
    dump["toasts"] = toasts;
    Json objects = Json::array();
    world_.ForEachObject([&](const GameObject& o) {
        objects.push_back({{"path", PathOf(o)},
                           {"tag", o.tag()},
                           {"layer", o.layer()},
                           {"active", o.activeInHierarchy()},
                           {"position", Position(o.transform().position())}});
    });
    dump["objects"] = objects;
    const SoundController* sound = SoundController::Instance;
    dump["audio"] = {{"masterVolume", AudioListener::volume()},
                     {"music", Player(sound ? sound->audioMusic.get() : nullptr)},
                     {"sound", Player(sound ? sound->soundPlayer() : nullptr)}};
    dump["game"] = GameSection();
    dump["time"] = {{"frames", world_.time().frameCount}, {"seconds", world_.time().unscaledTime}};
    return dump;
}
