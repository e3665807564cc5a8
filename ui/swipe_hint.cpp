/*
 * Decides in Start whether the hint is wanted, then moves the hand along a sine each frame until
 * something puts the hint away. Update tests for a swipe before the end of the run, because only a
 * swipe writes kSeenKey. It learns of the run through runView, which may report no crowd at all.
 */
#include "ui/swipe_hint.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "core/database.h"
#include "platform/scene/component_registry.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "ui/game_ui_manager.h"
#include "ui/run_view.h"

using namespace platform;

namespace {
constexpr std::int32_t kFirstLevel = 0;

bool Shown(const ObjectHandle& o) {
    const GameObject* object = o.get();
    return object && object->activeInHierarchy();
}

// Past the run there is nothing to steer: the hint steps aside, unseen, for the next try.
bool RunOver() {
    const std::optional<RunState> run = runView.state();
    const GameUIManager* ui = GameUIManager::Instance;
    // With no crowd, run is empty and only the popups can make this true; a missing UI manager or
    // popup counts as not shown.
    return (run && (run->isEnding || run->isLost)) || (ui && (Shown(ui->popupWin) || Shown(ui->popupLose)));
}

RectTransform* HandRect(const ObjectHandle& hand) {
    GameObject* o = hand.get();
    return o ? o->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

void SwipeHint::Start() {
    const bool firstLevel = Database::instance && Database::instance->database.currentLevel == kFirstLevel;
    if (!firstLevel || Prefs::GetInt(kSeenKey) != 0) {
        gameObject().SetActive(false);
        return;
    }
    // Sweeps are measured from this x, so the hand should be placed at the middle of its path.
    if (RectTransform* rect = HandRect(goHand)) startX_ = rect->anchoredPosition.x;
}

void SwipeHint::Update() {
    if (const std::optional<RunState> run = runView.state(); run && run->isSwiping) {
        Prefs::SetInt(kSeenKey, 1);
        Hide();
        return;
    }
    if (RunOver()) {
        Hide();
        return;
    }
    // Real time: the hint keeps moving whatever the game's time scale.
    time_ += static_cast<float>(Time::unscaledDeltaTime());
    if (RectTransform* rect = HandRect(goHand)) {
        // With the default 1.6 s sweep, 0.4 s gives a phase of pi/2 and puts the hand at startX_ +
        // 220; the 0.1 floor keeps the divisor above zero.
        const float phase = 2.0f * std::numbers::pi_v<float> * time_ / std::max(secondsPerSweep, 0.1f);
        rect->anchoredPosition.x = startX_ + distance * std::sin(phase);
    }
}

void SwipeHint::Hide() { gameObject().SetActive(false); }

void SwipeHint::RegisterType() {
    ComponentRegistry::Instance()
        .Register<SwipeHint>("SwipeHint")
        .Field("goHand", &SwipeHint::goHand)
        .Field("distance", &SwipeHint::distance)
        .Field("secondsPerSweep", &SwipeHint::secondsPerSweep);
}
