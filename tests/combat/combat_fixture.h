// A small level for combat tests: the game's templates and registrations, physics, a
// GameManager on a tiny layout (end point at z 50), a SoundController with one death sound, and a
// crowd object with its three anchors, and the saved record. Fixed frame time and seed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_components.h"
#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "crowd/char_controller.h"
#include "crowd/player_controller.h"
#include "platform/host/platform_components.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_builder.h"
#include "platform/sys/random.h"
#include "support/expect_near.h"
#include "support/fixture_scenes.h"
#include "support/test_engine.h"
#include "ui/sound_controller.h"

namespace combat_test {

using namespace platform;

inline constexpr double kDt = 0.01;

using testkit::InlineTemplate;

class CombatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformComponents(ComponentRegistry::Instance());
        RegisterGameComponents();
        InstallPlatformSystems(engine.world);
        Random::Seed(7);
        GameManager::layoutOverride = testkit::EndPointLayout(50, true);
        // The tests count the instances play made.
        GameManager::warmPools = false;
        const Template scene = testkit::LevelScene();
        roots = SceneBuilder::BuildScene(engine.world, scene);
        engine.world.ActivateTree(roots);
        gm = roots[testkit::kGameManagerRoot]->GetComponent<GameManager>();
        player = roots[testkit::kPlayerRoot]->GetComponent<PlayerController>();
        PlayerController::Instance = player;
        Step(1);  // starts: the manager places the layout
        player->totalCountLeft = 0;
        player->totalCountRight = 0;
    }
    void TearDown() override {
        GameManager::layoutOverride = nullptr;
        GameManager::warmPools = true;
        SCR_Pool::Flush();
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.world.Step(kDt);
            engine.clock.Advance(kDt);
            engine.mixer.Advance(kDt);
        }
    }
    void Seconds(double s) { Step(static_cast<int>(s / kDt + 0.5)); }

    // A crowd member from the pool, under the crowd object, counted in its half.
    CharController& Member(Vec3 at, bool left = true) {
        GameObject* o = SCR_Pool::GetFreeObject(Resources::Load("Prefabs/3D/Character"));
        o->transform().SetParent(&player->transform(), true);
        o->transform().SetPosition(at);
        auto* c = o->GetComponent<CharController>();
        c->isLeft = left;
        player->listChars.emplace_back(c);
        (left ? player->totalCountLeft : player->totalCountRight) += 1;
        return *c;
    }
    // An object built from a template at a world position.
    GameObject& Spawn(const std::string& path, Vec3 at) {
        GameObject& o = Instantiate(Resources::Load(path));
        o.transform().SetPosition(at);
        return o;
    }
    GameObject& SpawnInline(const std::string& json, Vec3 at) {
        GameObject& o = Instantiate(InlineTemplate("inline", json));
        o.transform().SetPosition(at);
        return o;
    }
    // Switched-on instances the pool holds for a template.
    int ActiveFromPool(const std::string& path) {
        int n = 0;
        for (const ObjectHandle& h : SCR_Pool::GetObjectList(Resources::Load(path))) {
            if (h && h->activeSelf()) ++n;
        }
        return n;
    }
    std::vector<GameObject*> PoolObjects(const std::string& path) {
        std::vector<GameObject*> out;
        for (const ObjectHandle& h : SCR_Pool::GetObjectList(Resources::Load(path))) {
            if (h) out.push_back(h.get());
        }
        return out;
    }
    const AudioSource* EffectPlayer() const { return SoundController::Instance->soundPlayer(); }

    TestEngine engine;
    std::vector<GameObject*> roots;
    GameManager* gm = nullptr;
    PlayerController* player = nullptr;
};

using testkit::ExpectNear;

}  // namespace combat_test
