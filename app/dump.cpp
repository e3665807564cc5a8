// The simulator's dump: a JSON snapshot of the run for tests and bug reports.
#include <string>
#include <string_view>
#include <vector>

#include "app/game_session.h"
#include "combat/boss_controller.h"
#include "combat/enemy_controller.h"
#include "combat/enemy_group_ending_controller.h"
#include "combat/multi_controller.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "crowd/player_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/console.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "ui/game_ui_manager.h"
#include "ui/icon_level_controller.h"
#include "ui/loading_manager.h"
#include "ui/popup_setting.h"
#include "ui/popup_win.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace {

// Vectors are written as bare arrays in x, y, z order, so a reader of the dump picks a component
// by index, not by key.
Json Position(Vec3 p) { return Json::array({p.x, p.y, p.z}); }

// Walks from the object up to its root and puts each parent's name in front, so Body under Hero
// under Root gives "Root/Hero/Body". Siblings that share a name get the same path, so a path does
// not identify one object.
std::string PathOf(const GameObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

// A missing source turns the whole record into null, while a source without a clip keeps its
// volume and playing state and has only "clip" as null.
Json Player(const AudioSource* source) {
    if (!source) return nullptr;
    const auto& clip = source->GetClip();
    return Json{{"clip", clip ? Json(clip->name()) : Json(nullptr)},
                {"volume", source->GetVolume()},
                {"isPlaying", source->isPlaying()}};
}

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // The lead byte fixes the length and may narrow the second byte. After E0 it must be at least
    // A0 and after F0 at least 90, which shuts out overlong forms; after F4 it may be at most 8F,
    // which keeps the result within U+10FFFF. Lone continuation bytes (80 to BF), C0, C1 and F5
    // upwards match no branch and give 0.
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b == 0xE0) length = 3, low = 0xA0;
    else if (b == 0xED) length = 3, high = 0x9F;  // no surrogates
    else if (b >= 0xE1 && b <= 0xEF) length = 3;
    else if (b == 0xF0) length = 4, low = 0x90;
    else if (b == 0xF4) length = 4, high = 0x8F;
    else if (b >= 0xF1 && b <= 0xF3) length = 4;
    else return 0;
    // A sequence cut off by the end of the text is invalid, and testing that first keeps the reads
    // below inside the view. For example, E2 82 as the last two bytes asks for length 3 with only
    // 2 left, so the result is 0.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    // Only the second byte has a special range; the third and fourth take the plain 80 to BF.
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

// Stored texts are whatever was planted; JSON holds only UTF-8, so a stray byte is written out
// as the four characters \xNN.
std::string EscapeInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The header has no increment because each pass moves on by itself: by a whole sequence when
    // it is valid, by one byte when it is not. The bytes 41 FF 42 come out as A\xFFB, and E2 41 as
    // \xE2A, since the byte after a bad lead is judged afresh.
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = Utf8SequenceAt(text, i)) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        // The cast matters where char is signed: without it a byte such as FF would be negative,
        // and the shift below would give an index outside kHex.
        const auto b = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

// Stops at the first byte that starts no valid sequence. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Repairs a whole JSON tree in place, going down through arrays and objects. Numbers, booleans and
// null pass through untouched, and valid strings are not rewritten.
void EscapeInvalidUtf8(Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // The text is a reference into value itself. The call finishes building a separate string
        // before the assignment replaces the old one, so the reference is not read after its
        // string is gone.
        if (!IsValidUtf8(text)) value = EscapeInvalidUtf8(text);
    } else if (value.is_array()) {
        for (Json& element : value) EscapeInvalidUtf8(element);
    } else if (value.is_object()) {
        // Keys cannot be changed while iterating, so this pass repairs the members and only notes
        // whether some key is bad. The object is rebuilt only in that case.
        bool keysValid = true;
        for (auto& [key, member] : value.items()) {
            EscapeInvalidUtf8(member);
            keysValid = keysValid && IsValidUtf8(key);
        }
        if (keysValid) return;
        Json escaped = Json::object();
        // The members are already repaired, so they are moved rather than copied. If two keys
        // escape to the same text, the later one replaces the earlier.
        for (auto& [key, member] : value.items()) escaped[EscapeInvalidUtf8(key)] = std::move(member);
        value = std::move(escaped);
    }
}

// The store hands out each value as text with a type beside it; the type decides whether it
// becomes a JSON number or stays a string, so a stored String "12" remains "12" and an Int "12"
// becomes 12.
Json StoreEntries(const KeyValueStore& store) {
    Json out = Json::object();
    for (const auto& e : store.Entries()) {
        switch (e.type) {
            case ValueType::Int: out[e.key] = std::stoll(e.value); break;
            // JSON has no number for NaN, so it is written as null.
            case ValueType::Float: out[e.key] = e.value == "nan" ? Json(nullptr) : Json(std::stod(e.value)); break;
            case ValueType::String: out[e.key] = e.value; break;
        }
    }
    return out;
}

// Null means there is no label at all, which keeps it apart from an empty string, where the label
// exists but shows nothing.
Json LabelText(const TextMesh* label) { return label ? Json(label->text) : Json(nullptr); }
Json LabelText(const Text* label) { return label ? Json(label->text) : Json(nullptr); }
// Looks at the object's own switch, not its parents', so it can be true for something under an
// inactive parent. An empty handle counts as inactive.
bool Active(const ObjectHandle& h) { return h && h->activeSelf(); }

// Writes straight into the game section. Without a player controller the only key added is "crowd"
// with null, and the others are absent, not null; with one, "crowd" itself is absent.
void CrowdFields(Json& game) {
    const PlayerController* crowd = PlayerController::Instance;
    if (!crowd) {
        game["crowd"] = nullptr;
        return;
    }
    game["isStart"] = crowd->isStart;
    game["isEnding"] = crowd->isEnding;
    game["isCelebrate"] = crowd->isCelebrate;
    game["isLost"] = crowd->isLost;
    game["crowdZ"] = crowd->transform().position().z;
    const GameManager* gm = GameManager::Instance;
    // The end point belongs to the game manager, not the crowd, so it can be missing on its own
    // and then gives null.
    const Transform* end = gm ? gm->pointEnd.get() : nullptr;
    game["pointEndZ"] = end ? Json(end->position().z) : Json(nullptr);
    game["totalCountLeft"] = crowd->totalCountLeft;
    game["totalCountRight"] = crowd->totalCountRight;
    game["totalCountAll"] = crowd->totalCountAll;
    game["listChars"] = crowd->listChars.size();
    game["charPerJump"] = crowd->charPerJump;
    game["textCountLeft"] = LabelText(crowd->textCountLeft.get());
    game["textCountRight"] = LabelText(crowd->textCountRight.get());
}

// Follows the same scheme as CrowdFields: without the UI manager only "hud" is written, as null,
// and the keys below are absent.
void HudFields(Json& game) {
    const GameUIManager* ui = GameUIManager::Instance;
    if (!ui) {
        game["hud"] = nullptr;
        return;
    }
    game["durationLevel"] = ui->durationLevel;
    game["textLevel"] = LabelText(ui->levelLabel());
    game["textCoin"] = LabelText(ui->coinLabel());
    Json badges = Json::array();
    for (const auto& ref : ui->badges()) {
        const IconLevelController* icon = ref.get();
        // An empty slot is left out, so an index in "levelMap" need not equal the slot's index in
        // the UI.
        if (!icon) continue;
        const Text* number = icon->textLevel.get();
        // A blank slot has every child switched off, its number with them.
        const bool blank = !number || !number->gameObject().activeSelf();
        // The number's text is reported even for a blank slot, so a reader must look at "blank"
        // before trusting "number".
        badges.push_back({{"number", LabelText(number)},
                          {"passed", Active(icon->goPassed)},
                          {"boss", Active(icon->goBossLevel)},
                          {"current", Active(icon->goCurrentLevel)},
                          {"blank", blank}});
    }
    game["levelMap"] = badges;
    const Image* bossBar = ui->fillBossHP.get();
    // Unlike the popup flags, this one takes the parents into account: a bar that is switched on
    // under a hidden panel counts as inactive. Its fill is still reported then.
    game["bossBarActive"] = bossBar && bossBar->gameObject().activeInHierarchy();
    game["bossBarFill"] = bossBar ? Json(bossBar->fillAmount()) : Json(nullptr);
    game["popupWin"] = Active(ui->popupWin);
    game["popupLose"] = Active(ui->popupLose);
    game["popupSetting"] = Active(ui->popupSetting);
    const GameObject* win = ui->popupWin.get();
    // The component is read whether or not the popup is open, so reward values can appear beside a
    // false "popupWin". Null means the popup or its component is missing.
    const PopupWin* popup = win ? win->GetComponent<PopupWin>() : nullptr;
    game["totalReward"] = popup ? Json(popup->totalReward) : Json(nullptr);
    game["needleX"] = popup ? Json(popup->NeedleX()) : Json(nullptr);
    game["textReward"] = popup ? LabelText(popup->textReward.get()) : Json(nullptr);
    game["textRewardAds"] = popup ? LabelText(popup->textRewardAds.get()) : Json(nullptr);
    const GameObject* settings = ui->popupSetting.get();
    const PopupSetting* switches = settings ? settings->GetComponent<PopupSetting>() : nullptr;
    game["musicSwitchOn"] = switches ? Json(switches->musicOn()) : Json(nullptr);
    game["soundSwitchOn"] = switches ? Json(switches->soundOnState()) : Json(nullptr);
}

// Gathers the game's state from its singletons and tests each before use, so a dump also works
// while some of them do not exist. Missing values become null, but "bossActive" and "squadActive"
// become false, which therefore means either inactive or absent.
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
    // The squad is found by position, as the end point's first child. CheckRules in the level
    // checker demands the same order.
    Transform* squad = end ? end->GetChild(0) : nullptr;
    game["squadActive"] = squad ? squad->gameObject().activeSelf() : false;
    const EnemyGroupEndingController* squadController = gm ? gm->enemyEnding.get() : nullptr;
    game["squadEnemies"] = squadController ? Json(squadController->countEnemy) : Json(nullptr);
    std::vector<EnemyController*> trackEnemies;
    World::Current().FindObjectsOfType(trackEnemies);
    // Alive here means present in the world: the number is how many EnemyController components the
    // search returned, with no test of health.
    game["trackEnemiesAlive"] = trackEnemies.size();
    const BossController* bossController = boss ? boss->GetComponent<BossController>() : nullptr;
    game["bossHP"] = bossController ? Json(bossController->currentHP) : Json(nullptr);
    game["bossMaxHP"] = bossController ? Json(bossController->maxHP) : Json(nullptr);
    Json steps = Json::array();
    if (gm) {
        for (const ObjectHandle& handle : gm->listMulties) {
            const GameObject* step = handle.get();
            // Steps whose handle gives no object are skipped, so the list can be shorter than
            // listMulties.
            if (!step) continue;
            const auto* multi = step->GetComponent<MultiController>();
            const TextMesh* label = multi ? multi->textMulti.get() : nullptr;
            const GameObject* ground = multi ? multi->ground.get() : nullptr;
            const auto* slab = ground ? ground->GetComponent<MeshRenderer>() : nullptr;
            steps.push_back(
                {{"name", step->name()},
                 {"label", label ? Json(label->text) : Json(nullptr)},
                 {"material", slab && slab->sharedMaterial() ? Json(slab->sharedMaterial()->name()) : Json(nullptr)},
                 {"position", Position(step->transform().position())}});
        }
    }
    game["bonusSteps"] = steps;
    Json pool = Json::array();
    // A pool entry without a template still appears, with an empty path, so its size is not lost.
    for (const auto& entry : SCR_Pool::Entries()) {
        pool.push_back(
            {{"template", entry.templateRef ? entry.templateRef->path : std::string()}, {"size", entry.list.size()}});
    }
    game["pool"] = pool;
    std::vector<LoadingManager*> loading;
    World::Current().FindObjectsOfType(loading);
    // Only the first loading manager found is reported; with none in the world both loading fields
    // are null.
    const Image* loadingBar = loading.empty() ? nullptr : loading.front()->imageLoading.get();
    game["loadingFill"] = loadingBar ? Json(loadingBar->fillAmount()) : Json(nullptr);
    game["loadingStep"] = loading.empty() ? Json(nullptr) : Json(loading.front()->step());
    // Both helpers add their keys to this same flat object, so a new key must not repeat one used
    // above or in the other helper.
    CrowdFields(game);
    HudFields(game);
    return game;
}

}  // namespace

// Puts together the session's own state and that of the bound singletons. The JSON type keeps
// insertion order, so the sections appear in the file in the order they are assigned here.
Json GameSession::Dump() const {
    Json dump = Json::object();
    dump["database"] = Database::instance ? Database::instance->database.ToJson() : Json(nullptr);
    dump["store"] = StoreEntries(*store_);
    Json console = Json::array();
    for (auto line : Console::Lines()) console.push_back(std::string(line));
    dump["console"] = console;
    Json analytics = Json::array();
    // Without services "analytics" and "toasts" are still written, as empty arrays.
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
    // The seconds are unscaled time, the same measure GameApp::RunFor compares with its limit.
    dump["time"] = {{"frames", world_.time().frameCount}, {"seconds", world_.time().unscaledTime}};
    // This has to come last, when each string is in the tree. By default the JSON library throws
    // on invalid UTF-8 when it serializes, so a single stray byte in a stored text would otherwise
    // cost the whole dump.
    EscapeInvalidUtf8(dump);
    return dump;
}
