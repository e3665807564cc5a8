// GameManager: the per-level hub of the game scene. Flushes the pool, places the layout for the
// saved level, finds the end point and sets up the castle with the boss or the squad; runs the
// game's delayed actions, which die with the scene.
#pragma once

#include <functional>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_singleton.h"
#include "platform/time/callback.h"

class EnemyGroupEndingController;
namespace platform {
template <class T>
class TypeBuilder;
}  // namespace platform

class GameManager : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<GameManager, platform::SingletonPolicy::LastWins>;
    static inline GameManager*& Instance = Singleton::live;

    platform::TransformRef tfFX;
    platform::TemplateRef fx_blood_red;
    platform::TemplateRef fx_blood_blue;
    platform::TemplateRef fx_splatter;
    std::vector<platform::SpriteRef> arSplatters;
    platform::TransformRef pointEnd;
    platform::TransformRef tfMulti;
    std::vector<platform::ObjectHandle> listMulties;
    platform::TransformRef tfPlayerStop;
    platform::Ref<EnemyGroupEndingController> enemyEnding;
    std::vector<platform::TransformRef> arCastlePos;
    platform::ObjectHandle goCastle;
    platform::ObjectHandle goBoss;

    // The layout placed by LoadMap (1 to 12), for reports and the dump.
    int layoutNumber = 0;
    // Splatter decals kept on the ground at once; past it the oldest is placed again.
    int maxSplatters = 400;
    // A level file played instead of the twelve (a designer's draft, a test fixture).
    static platform::TemplateRef layoutOverride;
    // Sets up stair step `index` (its multiplier and colour); installed by combat/, which owns
    // the steps.
    static inline void (*loadStairStep)(platform::GameObject& step, int index) = nullptr;
    // Whether LoadMap fills the pools ahead of play; off, every pooled instance is one play made.
    static bool warmPools;
    // The crowd's member template, for the warming; installed by crowd/, which owns the crowd.
    static inline platform::TemplateRef (*crowdMember)() = nullptr;

    void LoadMap();
    void InitBonusMap();
    void DelayDoFunction(float delay, platform::Callback action);
    platform::Routine CoWaitDoFunction(float delay, platform::Callback action);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Every field but enemyEnding, whose type lives in combat/: RegisterGameComponents adds it.
    static platform::TypeBuilder<GameManager> RegisterType();
    [[nodiscard]] static int LayoutFor(int currentLevel);
};
