// GameUIManager: the game scene's HUD. Applies the process-wide display and input settings when
// created, shows the start panel with the level map, starts the run, fills the progress bar and
// counts the level's play time; holds the popups the endings open.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_singleton.h"
#include "platform/ui/text.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

class IconLevelController;

class GameUIManager : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<GameUIManager, platform::SingletonPolicy::LastWins>;
    static inline GameUIManager*& Instance = Singleton::live;

    platform::ObjectHandle panelStart;
    platform::ObjectHandle popupWin;
    platform::ObjectHandle popupLose;
    platform::ObjectHandle popupSetting;
    platform::Ref<platform::Image> fillBossHP;
    platform::TransformRef topUI;
    platform::TransformRef tfIconLevel;
    platform::TemplateRef templateIconLevel;
    platform::Ref<IconLevelController> levelCurrent;
    platform::Ref<IconLevelController> levelNext;
    platform::ObjectHandle goLevelMap;
    platform::ObjectHandle goLevelProgress;
    platform::Ref<platform::Image> fillLevelProgress;
    platform::Ref<platform::Button> buttonSetting;
    float durationLevel = 0.0f;

    void InitMainUI();
    void OnClickStartGame();
    void OnClickSetting();
    // Posts the level-start records for shown level `level`.
    void PostLevelStart(std::int32_t level);

    [[nodiscard]] const platform::Text* levelLabel() const { return textLevel.get(); }
    [[nodiscard]] const platform::Text* coinLabel() const { return textCoin.get(); }
    // The level-map badges InitMainUI made, left to right.
    [[nodiscard]] const std::vector<platform::Ref<IconLevelController>>& badges() const { return badges_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void RegisterType();

private:
    platform::Ref<platform::Text> textLevel;
    platform::Ref<platform::Text> textCoin;
    std::vector<platform::Ref<IconLevelController>> badges_;
};
