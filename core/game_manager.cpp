#include "core/game_manager.h"

#include <algorithm>
#include <string>

#include "core/bullet_system.h"
#include "core/database.h"
#include "core/death_effects.h"
#include "core/scr_pool.h"
#include "platform/nav/nav_system.h"
#include "platform/render/renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"
#include "platform/tween/tween.h"

using namespace platform;

TemplateRef GameManager::layoutOverride;
bool GameManager::warmPools = true;

namespace {
constexpr int kLayouts = 12;
const Vec3 kCastleOffset{0.0f, 0.0f, 15.0f};
const Vec3 kBossOffset{0.0f, 0.0f, 8.0f};
constexpr float kStairsAhead = 6.0f;
constexpr int kStairSteps = 42;

// Pooled instances made at load, so a level's play builds none: the most any of the twelve
// layouts took with the bot playing (members 108, bullets 207, enemy bullets 77, red bursts 109,
// blue bursts 82), with room to spare. A crowd past them still gets more. Decals are warmed to
// the whole ring (`maxSplatters`), which never holds more: a long fight builds none either.
constexpr int kWarmMembers = 160;
constexpr int kWarmBullets = 320;
constexpr int kWarmEnemyBullets = 120;
constexpr int kWarmBursts = 160;
// Routines and tweens alive at once, set aside with the pools: the most routines any layout had
// with the bot was 471; an ending runs a tween or two per member.
constexpr std::size_t kWarmRoutines = 1024;
constexpr std::size_t kWarmTweens = 512;
constexpr std::size_t kWarmAgents = 512;  // the warmed members and a layout's enemies

std::size_t ComponentsIn(const GameObject& object) {
    std::size_t n = object.components().size();
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) n += ComponentsIn(t.GetChild(i)->gameObject());
    return n;
}

void WarmPools(const GameManager& gm) {
    // In the order play first asks for them, as the dump lists the buckets.
    SCR_Pool::Warm(Resources::Load("Prefabs/3D/Shoot/Bullet"), kWarmBullets);
    if (GameManager::crowdMember) SCR_Pool::Warm(GameManager::crowdMember(), kWarmMembers);
    SCR_Pool::Warm(gm.fx_blood_red, kWarmBursts);
    SCR_Pool::Warm(Resources::Load("Prefabs/3D/Shoot/Bullet Enemy"), kWarmEnemyBullets);
    SCR_Pool::Warm(gm.fx_splatter, std::max(gm.maxSplatters, 0));
    SCR_Pool::Warm(gm.fx_blood_blue, kWarmBursts);
    // Its two hooks are the only ones of their kinds, so installing it before the first shot
    // moves nothing in the frame.
    BulletSystem::Of(World::Current()).Reserve(kWarmBullets + kWarmEnemyBullets);
    // The warmed instances' components join the update lists as the pool hands them out.
    std::size_t held = 0;
    for (const PoolEntry& entry : SCR_Pool::Entries()) {
        for (const ObjectHandle& instance : entry.list) {
            if (const GameObject* o = instance.get()) held += ComponentsIn(*o);
        }
    }
    World::Current().ReserveComponents(held);
    Renderer::Reserve(held);
    death_effects::ReserveSplatters(gm.maxSplatters);
    // Every burst and decal is parented to the effects' parent when first shown.
    if (Transform* fx = gm.tfFX.get()) {
        fx->ReserveChildren(
            static_cast<std::size_t>(fx->childCount() + 2 * kWarmBursts + std::max(gm.maxSplatters, 0)));
    }
    World::Current().ReserveRoutines(kWarmRoutines);
    World::Current().tweens().Reserve(kWarmTweens);
    // Only where steering already runs: installing it here would move its place in the frame.
    if (NavSystem* nav = NavSystem::Find(World::Current())) nav->Reserve(kWarmAgents);
}
}  // namespace

int GameManager::LayoutFor(int currentLevel) {
    // Euclidean remainder: a negative level from a damaged save still names a real layout.
    const int r = currentLevel % kLayouts;
    return (r < 0 ? r + kLayouts : r) + 1;
}

void GameManager::Awake() {
    SCR_Pool::Flush();
    death_effects::ForgetSplatters();
}

void GameManager::Start() {
    Singleton::Claim(*this);
    LoadMap();
}

void GameManager::OnDestroy() { Singleton::Release(*this); }

void GameManager::LoadMap() {
    const int level = Database::instance ? Database::instance->database.currentLevel : 0;
    const int n = LayoutFor(level);
    layoutNumber = n;
    const TemplateRef layout =
        layoutOverride ? layoutOverride : Resources::Load("Prefabs/Levels/Level " + std::to_string(n));
    if (!layout || !SCR_Pool::GetFreeObject(layout)) return;

    GameObject* end = FindWithTag("PointEnd");
    if (!end) {
        Console::Log("level " + std::to_string(n) + " has no end point");
        return;
    }
    pointEnd = TransformRef(&end->transform());
    const Vec3 endPosition = end->transform().position();
    if (GameObject* castle = goCastle.get()) {
        castle->transform().SetPosition(endPosition + kCastleOffset);
        // Its effects wake only when the crowd arrives; their storage is made now.
        static std::vector<Component*> parts;
        parts.clear();
        castle->GetComponentsInChildren(parts, true);
        for (Component* part : parts) part->Preallocate();
    }

    GameObject* boss = FindWithTag("Boss");
    goBoss = boss ? boss->handle() : ObjectHandle{};
    if (boss) boss->transform().SetPosition(endPosition + kBossOffset);
    else Console::Log("level " + std::to_string(n) + " has no boss");

    Transform* squad = end->transform().GetChild(0);
    const bool bossLevel = n % 3 == 0;
    if (boss) boss->SetActive(bossLevel);
    if (squad) squad->gameObject().SetActive(!bossLevel);
    if (warmPools) WarmPools(*this);
}

void GameManager::InitBonusMap() {
    Transform* end = pointEnd.get();
    Transform* stairs = tfMulti.get();
    const TemplateRef step = Resources::Load("Prefabs/3D/Multi");
    if (!end || !stairs || !step) return;
    stairs->SetPosition({0.0f, 0.0f, end->position().z + kStairsAhead});
    for (int i = 0; i < kStairSteps; ++i) {
        GameObject& instance = Instantiate(step, stairs);
        instance.SetName("Multi " + std::to_string(i));
        const Transform* slab = instance.transform().GetChild(0);
        const Vec3 size = slab ? slab->localScale() : Vec3{0.0f};
        const auto n = static_cast<float>(i);
        instance.transform().SetLocalPosition({0.0f, size.y * n, size.z * n});
        if (loadStairStep) loadStairStep(instance, i);
        listMulties.push_back(instance.handle());
    }
}

void GameManager::DelayDoFunction(float delay, Callback action) {
    StartCoroutine(CoWaitDoFunction(delay, std::move(action)));
}

Routine GameManager::CoWaitDoFunction(float delay, Callback action) {
    co_await WaitForSeconds{delay};
    if (action) action();
}

TypeBuilder<GameManager> GameManager::RegisterType() {
    return ComponentRegistry::Instance()
        .Register<GameManager>("GameManager")
        .Field("tfFX", &GameManager::tfFX)
        .Field("fx_blood_red", &GameManager::fx_blood_red)
        .Field("fx_blood_blue", &GameManager::fx_blood_blue)
        .Field("fx_splatter", &GameManager::fx_splatter)
        .Field("arSplatters", &GameManager::arSplatters)
        .Field("maxSplatters", &GameManager::maxSplatters)
        .Field("pointEnd", &GameManager::pointEnd)
        .Field("tfMulti", &GameManager::tfMulti)
        .Field("listMulties", &GameManager::listMulties)
        .Field("tfPlayerStop", &GameManager::tfPlayerStop)
        .Field("arCastlePos", &GameManager::arCastlePos)
        .Field("goCastle", &GameManager::goCastle)
        .Field("goBoss", &GameManager::goBoss)
        .Method("LoadMap", &GameManager::LoadMap)
        .Method("InitBonusMap", &GameManager::InitBonusMap);
}
