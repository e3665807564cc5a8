/*
 * Shows the won level's reward and pays it once. Start wires both buttons and calls Open, which
 * works out totalReward, sets the needle sweeping and prepares the plain button's label to fade
 * in. While isNeedle holds, LateUpdate turns the needle's position into the amount in
 * textRewardAds. Both ways of claiming stop the needle and end in PayAndLoad, which sets isPaid_,
 * adds and saves the coins and loads the game scene; isPaid_ then turns away whichever claim comes
 * second.
 */
#include "ui/popup_win.h"

#include "core/database.h"
#include "core/game_manager.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/load_context.h"
#include "platform/scene/scene_manager.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services/ads_manager.h"
#include "services/tracker.h"
#include "ui/sound_controller.h"
#include "ui/utility.h"

using namespace platform;
using Analytics::ML_EVENT_TYPE;
using Analytics::Tracker;

namespace {
constexpr std::int32_t kCoinsPerLevel = 50;
constexpr float kNeedleEnd = 320.0f;
// Seconds for one leg; with the yoyo loop, out and back take 3 s.
constexpr float kNeedleLeg = 1.5f;
constexpr float kLabelDelay = 3.0f;
constexpr float kLabelFade = 0.5f;
constexpr int kGameScene = 1;

// The label is the Text on the button's first child; the result is null when the button, the child
// or the Text is absent.
Text* ButtonLabel(const Button* button) {
    if (!button) return nullptr;
    Transform* child = button->transform().GetChild(0);
    return child ? child->gameObject().GetComponent<Text>() : nullptr;
}

void LoadGameScene() {
    try {
        (void)SceneManager::LoadSceneAsync(kGameScene);
    } catch (const LoadError& e) {
        Console::Log(std::string("cannot load the game scene: ") + e.what());
    }
}
}  // namespace

// Zones are tested left to right, so each test needs only its right edge. Edges up to -28 belong
// to the zone on their left, the later ones to the zone on their right: -28 gives 4, 35.9 gives 5
// and 36 gives 4.
std::int32_t PopupWin::MultiplierAt(float x) {
    if (x <= -198.0f) return 2;
    if (x <= -98.0f) return 3;
    if (x <= -28.0f) return 4;
    if (x < 36.0f) return 5;
    if (x < 106.0f) return 4;
    if (x < 207.0f) return 3;
    return 2;
}

void PopupWin::Start() {
    const Ref<PopupWin> self(this);
    if (Button* next = buttonNext.get()) {
        next->onClick.AddListener([self] {
            if (PopupWin* p = self.get()) p->OnClickNext();
        });
    }
    if (Button* ads = buttonWatchAds.get()) {
        ads->onClick.AddListener([self] {
            if (PopupWin* p = self.get()) p->OnClickRewarAds();
        });
    }
    Open();
}

// Must read the same coordinate that SetNeedleX writes, or the tween and the multiplier would
// disagree. Without a needle it gives 0, which lies in the x5 zone.
float PopupWin::NeedleX() const {
    const GameObject* needle = goNeedle.get();
    if (!needle) return 0.0f;
    if (const auto* rect = needle->GetComponent<RectTransform>()) return rect->anchoredPosition.x;
    return needle->transform().localPosition().x;
}

void PopupWin::SetNeedleX(float x) {
    GameObject* needle = goNeedle.get();
    if (!needle) return;
    if (auto* rect = needle->GetComponent<RectTransform>()) {
        rect->anchoredPosition.x = x;
        return;
    }
    Vec3 p = needle->transform().localPosition();
    p.x = x;
    needle->transform().SetLocalPosition(p);
}

void PopupWin::Open() {
    const std::int32_t level = Database::instance ? Database::instance->database.currentLevel : 0;
    // Level 18 gives 50 x 18 = 900; without a database the level counts as 0, and so does the
    // reward.
    totalReward = SaturatingMul(kCoinsPerLevel, level);
    if (Text* label = textReward.get()) label->text = "+" + Utility::Convert(totalReward);
    if (GameObject* needle = goNeedle.get()) {
        const Ref<PopupWin> self(this);
        // Linear easing keeps the needle's time over a zone proportional to the zone's width; -1
        // keeps it sweeping until it is killed.
        needleTween_ = Tweens::Float(
                           needle->handle(), [self] { return self ? self->NeedleX() : 0.0f; },
                           [self](float x) {
                               if (PopupWin* p = self.get()) p->SetNeedleX(x);
                           },
                           kNeedleEnd, kNeedleLeg)
                           .SetEase(Ease::Linear)
                           .SetLoops(-1, LoopType::Yoyo);
    }
    if (Text* label = ButtonLabel(buttonNext.get())) {
        label->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
        if (GameManager* gm = GameManager::Instance) {
            // The wait runs on GameManager and may outlast the label, so the callback holds a Ref
            // and checks it again before fading.
            const Ref<Text> ref(label);
            gm->StartCoroutine(gm->CoWaitDoFunction(kLabelDelay, [ref] {
                Text* l = ref.get();
                if (!l) return;
                Tweens::ColorTo(
                    l->gameObject().handle(), [ref] { return ref ? ref->color : kWhite; },
                    [ref](Color c) {
                        if (Text* t = ref.get()) t->color = c;
                    },
                    Color{1.0f, 1.0f, 1.0f, 1.0f}, kLabelFade);
            }));
        }
    }
    if (SoundController* sound = SoundController::Instance) sound->PlaySoundByClip(sound->sound_battle_win);
    if (level == 18) Tracker::LogEventML(ML_EVENT_TYPE::fs_pass_lv18);
    else if (level == 15) Tracker::LogEventML(ML_EVENT_TYPE::fs_pass_lv15);
    else if (level == 5) Tracker::LogEventML(ML_EVENT_TYPE::fs_pass_lv5);
}

// After the tweens, so the label matches the needle drawn this frame.
void PopupWin::LateUpdate() {
    if (!isNeedle) return;
    const std::int32_t amount = SaturatingMul(totalReward, MultiplierAt(NeedleX()));
    // shownAds_ starts at -1, so a first amount of 0 still gets written.
    if (amount == shownAds_) return;
    shownAds_ = amount;
    if (Text* label = textRewardAds.get()) label->text = Utility::Convert(amount);
}

void PopupWin::StopNeedle() {
    needleTween_.Kill(false);
    isNeedle = false;
}

void PopupWin::PayAndLoad(std::int32_t coins) {
    // Marked before anything else, and the coins are saved before the load begins, so the new
    // total is stored by the time the scene changes.
    isPaid_ = true;
    if (Database* db = Database::instance) {
        db->database.currentCoin = SaturatingAdd(db->database.currentCoin, coins);
        db->SaveData();
    }
    LoadGameScene();
}

void PopupWin::OnClickNext() {
    if (isPaid_) return;
    StopNeedle();
    PayAndLoad(totalReward);
}

// Leaves isPaid_ false and the needle moving: the zone is fixed only when the reward arrives, and
// until then the plain button can still pay.
void PopupWin::OnClickRewarAds() {
    if (isPaid_) return;
    AdsManager* ads = AdsManager::instance;
    if (!ads) return;
    const Ref<PopupWin> self(this);
    ads->ShowRewardVideo(
        [self] {
            if (PopupWin* p = self.get()) p->OnRewarded();
        },
        "Get Multi Coin", self);
}

void PopupWin::OnRewarded() {
    // A reward that arrives after the plain reward was taken pays nothing more.
    if (isPaid_) return;
    isNeedle = false;
    // NeedleX is read after this, so the kill must leave the needle where it stands.
    needleTween_.Kill(false);
    // With 900 and the needle at -50, the x4 zone makes it 3600.
    totalReward = SaturatingMul(totalReward, MultiplierAt(NeedleX()));
    PayAndLoad(totalReward);
}

void PopupWin::RegisterType() {
    ComponentRegistry::Instance()
        .Register<PopupWin>("PopupWin")
        .Field("buttonWatchAds", &PopupWin::buttonWatchAds)
        .Field("buttonNext", &PopupWin::buttonNext)
        .Field("textReward", &PopupWin::textReward)
        .Field("totalReward", &PopupWin::totalReward)
        .Field("goNeedle", &PopupWin::goNeedle)
        .Field("textRewardAds", &PopupWin::textRewardAds)
        .Method("OnClickNext", &PopupWin::OnClickNext)
        .Method("OnClickRewarAds", &PopupWin::OnClickRewarAds);
}
