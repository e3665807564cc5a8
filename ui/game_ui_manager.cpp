/*
 * Runs the level screen: it fills in the level badges, labels and coin count, starts a run on a
 * click and shows how far the run has got. InitMainUI reads the database when Start calls it,
 * while Update polls the run view each frame and does nothing until a run has started. Scene
 * references are checked before use, so a missing one just skips its step.
 */
#include "ui/game_ui_manager.h"

#include <locale>
#include <optional>
#include <string>

#include "core/database.h"
#include "core/game_manager.h"
#include "platform/display/display.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/sys/numeric.h"
#include "platform/time/time.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services/analytics_records.h"
#include "services/tracker.h"
#include "ui/icon_level_controller.h"
#include "ui/run_view.h"
#include "ui/sound_controller.h"
#include "ui/utility.h"

using namespace platform;

namespace {
void SetActive(const ObjectHandle& handle, bool active) {
    if (GameObject* o = handle.get()) o->SetActive(active);
}

// One above the stored level, so a stored 0 shows as 1, which is also the result without a
// database. The saturating add keeps the largest stored value from wrapping to a negative one.
std::int32_t ShownLevel() {
    return SaturatingAdd(Database::instance ? Database::instance->database.currentLevel : 0, 1);
}

// Badges are centred on the current level, so the five sit at -260, -130, 0, 130 and 260.
constexpr float kBadgeSpacing = 130.0f;

// True for shown levels 3, 6, 9 and so on. It also holds for 0, but InitMainUI blanks badges at or
// below 0.
bool IsBossLevel(std::int64_t shown) { return shown % 3 == 0; }
}  // namespace

void GameUIManager::Awake() {
    QualitySettings::SetVSyncCount(0);
    Application::SetTargetFrameRate(Screen::currentRefreshRate());
    Input::SetMultiTouchEnabled(false);
    // Number text and parsing use "." whatever the device's language.
    std::locale::global(std::locale::classic());
}

void GameUIManager::Start() {
    Singleton::Claim(*this);
    InitMainUI();
    if (Button* button = buttonSetting.get()) {
        // The listener holds a Ref and looks it up at each click, because the button may outlive
        // this component.
        const Ref<GameUIManager> self(this);
        button->onClick.AddListener([self] {
            if (GameUIManager* ui = self.get()) ui->OnClickSetting();
        });
    }
}

void GameUIManager::OnDestroy() { Singleton::Release(*this); }

void GameUIManager::InitMainUI() {
    const std::int32_t n = ShownLevel();
    badges_.clear();
    if (templateIconLevel && tfIconLevel) {
        // Counts in 64 bits because the shown level can be the largest 32-bit value, where adding
        // 2 would overflow. For level 1 the range is -1 to 3.
        for (std::int64_t k = static_cast<std::int64_t>(n) - 2; k <= static_cast<std::int64_t>(n) + 2; ++k) {
            GameObject& badge = Instantiate(templateIconLevel, tfIconLevel.get());
            IconLevelController* icon = badge.GetComponent<IconLevelController>();
            if (!icon) continue;
            if (RectTransform* rect = badge.GetComponent<RectTransform>()) {
                rect->anchoredPosition.x = static_cast<float>(k - n) * kBadgeSpacing;
            }
            badges_.emplace_back(icon);
            if (Text* label = icon->textLevel.get()) label->text = std::to_string(k);
            // For level 3, badges 1 and 2 are marked as passed, 3 as both boss and current, and 4
            // and 5 as neither passed nor current.
            SetActive(icon->goPassed, k < n);
            SetActive(icon->goBossLevel, IsBossLevel(k));
            SetActive(icon->goCurrentLevel, k == n);
            // No level is shown below 1, so at levels 1 and 2 the leftmost badges have no level to
            // show. They are blanked by turning off their image and children, while the badge
            // object itself stays active.
            if (k <= 0) {
                if (Image* image = badge.GetComponent<Image>()) image->SetEnabled(false);
                for (int c = 0; c < badge.transform().childCount(); ++c)
                    badge.transform().GetChild(c)->gameObject().SetActive(false);
            }
        }
    }
    if (IconLevelController* current = levelCurrent.get()) {
        if (Text* label = current->textLevel.get()) label->text = std::to_string(n);
        SetActive(current->goBossLevel, IsBossLevel(n));
    }
    if (IconLevelController* next = levelNext.get()) {
        // Widened before adding, for the same reason as the badge loop.
        const std::int64_t shown = static_cast<std::int64_t>(n) + 1;
        if (Text* label = next->textLevel.get()) label->text = std::to_string(shown);
        SetActive(next->goBossLevel, IsBossLevel(shown));
    }
    if (Text* label = textLevel.get()) label->text = "Level " + std::to_string(n);
    if (Text* label = textCoin.get()) {
        label->text = Utility::Convert(Database::instance ? Database::instance->database.currentCoin : 0);
    }
}

void GameUIManager::Update() {
    const std::optional<RunState> run = runView.state();
    // Returning here also keeps durationLevel from counting before the run starts.
    if (!run || !run->isStart) return;
    if (!run->isEnding) {
        const Transform* end = GameManager::Instance ? GameManager::Instance->pointEnd.get() : nullptr;
        // Progress is the run's z over the end point's z, so 30 out of 120 fills a quarter. It
        // stops moving once the run is ending.
        Image* fill = fillLevelProgress.get();
        // An end point at z = 0 gives an infinite or NaN fraction, which the fill clamps.
        if (end && fill) fill->SetFillAmount(run->z / end->position().z);
    }
    // Sits outside the check above, so the time keeps counting through the ending.
    durationLevel += Time::deltaTime();
}

// Starts the run first, then swaps the start panel and level map for the progress bar. The
// settings button is hidden too, so the popup can't be opened from it during the run.
void GameUIManager::OnClickStartGame() {
    runView.start();
    SetActive(panelStart, false);
    SetActive(goLevelMap, false);
    SetActive(goLevelProgress, true);
    if (Button* button = buttonSetting.get()) button->gameObject().SetActive(false);
    PostLevelStart(ShownLevel());
}

// Logs two events for one start, a general level status and a dedicated level start, both with the
// shown level as text.
void GameUIManager::PostLevelStart(std::int32_t level) {
    using namespace Analytics;
    Feature_LEVEL_STATUS status;
    status.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_start;
    status.use_help = Feature_LEVEL_STATUS::USE_HELP::NONE;
    status.level = std::to_string(level);
    Tracker::LogEvent(status);
    FEATURE_LEVEL_START start;
    start.level = std::to_string(level);
    Tracker::LogEvent(start);
}

void GameUIManager::OnClickSetting() {
    SetActive(popupSetting, true);
    // The popup opens even without a sound controller; only the click sound is skipped.
    if (SoundController* sound = SoundController::Instance) sound->PlaySoundByClip(sound->sound_button_click);
}

// The registered names are plain strings, so renaming a member in C++ doesn't change the name it
// is registered under.
void GameUIManager::RegisterType() {
    ComponentRegistry::Instance()
        .Register<GameUIManager>("GameUIManager")
        .Field("panelStart", &GameUIManager::panelStart)
        .Field("popupWin", &GameUIManager::popupWin)
        .Field("popupLose", &GameUIManager::popupLose)
        .Field("popupSetting", &GameUIManager::popupSetting)
        .Field("fillBossHP", &GameUIManager::fillBossHP)
        .Field("topUI", &GameUIManager::topUI)
        .Field("tfIconLevel", &GameUIManager::tfIconLevel)
        .Field("templateIconLevel", &GameUIManager::templateIconLevel)
        .Field("levelCurrent", &GameUIManager::levelCurrent)
        .Field("levelNext", &GameUIManager::levelNext)
        .Field("goLevelMap", &GameUIManager::goLevelMap)
        .Field("goLevelProgress", &GameUIManager::goLevelProgress)
        .Field("textLevel", &GameUIManager::textLevel)
        .Field("textCoin", &GameUIManager::textCoin)
        .Field("fillLevelProgress", &GameUIManager::fillLevelProgress)
        .Field("buttonSetting", &GameUIManager::buttonSetting)
        .Method("InitMainUI", &GameUIManager::InitMainUI)
        .Method("OnClickStartGame", &GameUIManager::OnClickStartGame)
        .Method("OnClickSetting", &GameUIManager::OnClickSetting);
}
