// PopupWin: pays the won level's coins. A needle sweeps over the x2..x5 bar; the plain button
// pays 50 x the level just won, a rewarded ad pays that times the zone under the needle when the
// reward arrives. Either way the game scene loads afresh for the next level.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/tween/tween.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

class PopupWin : public platform::Component {
public:
    platform::Ref<platform::Button> buttonWatchAds;
    platform::Ref<platform::Button> buttonNext;
    platform::Ref<platform::Text> textReward;
    std::int32_t totalReward = 0;
    platform::ObjectHandle goNeedle;
    platform::Ref<platform::Text> textRewardAds;

    // The multiplier of the bar's zone at needle x.
    [[nodiscard]] static std::int32_t MultiplierAt(float needleX);

    void Open();
    void OnClickNext();
    void OnClickRewarAds();
    // What the rewarded ad pays back: the reward under the needle now.
    void OnRewarded();

    [[nodiscard]] float NeedleX() const;
    [[nodiscard]] bool paid() const { return isPaid_; }

    void Start() override;
    void LateUpdate() override;

    static void RegisterType();

private:
    void SetNeedleX(float x);
    void StopNeedle();
    void PayAndLoad(std::int32_t coins);

    bool isNeedle = true;
    bool isPaid_ = false;
    platform::Tween needleTween_;
    std::int32_t shownAds_ = -1;  // the amount textRewardAds shows, so steady frames format nothing
};
