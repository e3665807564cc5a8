// PlayerController: the crowd object. It runs down the track once the player presses start,
// keeps the two halves and their count labels, moves members across on a swipe, and hands over
// to the ending at the end point. Its first three children are the left, right and ending
// anchors; every member is a further child.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_singleton.h"

namespace platform {
class Camera;
class TextMesh;
}  // namespace platform

class CharController;

class PlayerController : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<PlayerController, platform::SingletonPolicy::LastWins>;
    static inline PlayerController*& Instance = Singleton::live;

    float moveSpeed = 5.0f;
    std::int32_t charPerJump = 1;
    bool isStart = false;
    bool isEnding = false;
    bool isCelebrate = false;
    platform::Vec2 firstPressPos{0.0f};
    platform::Vec2 secondPressPos{0.0f};
    platform::Vec2 currentSwipe{0.0f};
    float timeTap = 0.0f;
    bool isFirstTap = true;
    bool isSwipeLeft = false;
    bool isSwipeRight = false;
    platform::TemplateRef templateCharacter;
    float radius = 2.0f;
    // The living members, leader first, in the order they joined.
    std::vector<platform::Ref<CharController>> listChars;
    std::int32_t totalCountLeft = 0;
    std::int32_t totalCountRight = 0;
    platform::Ref<platform::TextMesh> textCountLeft;
    platform::Ref<platform::TextMesh> textCountRight;
    std::int32_t currentCountLeft = 0;
    std::int32_t currentCountRight = 0;
    std::vector<platform::Vec3> listEndingPos;
    platform::Ref<platform::Camera> mainCamera;
    std::int32_t totalCountAll = 0;
    // Ceiling on living members: a gate never spawns past it.
    static constexpr std::int32_t kMaxCrowd = 3000;
    std::int32_t maxCrowd = kMaxCrowd;

    void Swipe();
    void JumpToLeft();
    void JumpToRight();
    [[nodiscard]] bool IsMouseOverUI() const;
    [[nodiscard]] bool IsPointerOverUIObject() const;
    void UpdateTextCount();
    platform::Routine CoChangeCount(platform::Ref<platform::TextMesh> text, std::int32_t oldCount,
                                    std::int32_t newCount);
    void PoolCharacter();
    // Applies the gate whose collider (or any component on the gate object) is given.
    void TriggerPortal(platform::Component& other);

    // Set by the first loss of a level: a late kill must not end the level a second time.
    bool isLost = false;

    void ShowEndingFight();
    void ShowEndingBoss();
    void CheckResult();
    // Result checks of the squad fight and of the boss fight, run after every bullet death there.
    void CheckResultFightingNormal();
    void CheckResultFightingBoss();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void RegisterType();

private:
    void JumpBatch(bool toLeft);
    void RemoveFromHalf(bool left, std::int32_t count);
    void RestartCount(const platform::Ref<platform::TextMesh>& text, platform::RoutineHandle& running,
                      std::int32_t& current, std::int32_t target);
    void BuildEndingSlots();
    // The endings (crowd/player_endings.cpp).
    void GatherForEnding(bool boss);
    void FormUp(std::int32_t members, bool boss);
    void Celebrate(bool boss);
    void WinnerWalk();
    void CastleArrival();
    void CompleteLevel();
    // Both lose branches after their interstitial (if any): records, then the lose popup.
    void FinishLose(bool withStatus);

    platform::Vec3 memberScale_{1.0f};                    // the member template's own scale
    mutable std::vector<platform::GameObject*> uiHits_;   // reused by the pointer test
    std::vector<platform::Vec3> walkPath_;                // the winner's walk to the castle
    std::vector<platform::Ref<CharController>> leaving_;  // reused by subtracting gates
    platform::RoutineHandle countRoutineLeft_;            // each label's running count animation
    platform::RoutineHandle countRoutineRight_;
};
