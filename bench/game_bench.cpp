// Whole game frames (World::Step) built from the game's own templates and components:
// (a) the run with 2,000 members shooting among 300 track enemies, (b) a multiplying gate that
// adds 1,000 members in one frame, (c) the squad fight, 500 members against 68 squad enemies.
// Each iteration is one simulated second at 60 Hz, after warm-up. The harness (top-ups,
// respawns) runs between frames, outside the timed part.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "combat/enemy_group_ending_controller.h"
#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "crowd/char_controller.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "frame_stats.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/display/display.h"
#include "platform/host/platform_components.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/date_time.h"
#include "platform/sys/random.h"
#include "support/fixture_scenes.h"
#include "support/test_engine.h"

namespace {

using namespace platform;

using testkit::InlineTemplate;

// A level with the game's manager, sound, crowd object and saved record, as the game scene
// holds them; the end point lies far away so the run never ends.
class Level {
    // First, so that the world and the bound services outlive everything below.
    TestEngine engine_;

public:
    Level() {
        RegisterPlatformComponents(ComponentRegistry::Instance());
        RegisterGameComponents();
        InstallPlatformSystems(world);
        Random::Seed(11);
        SCR_Pool::Flush();
        GameManager::layoutOverride = testkit::EndPointLayout(100000, false);
        const Template scene = testkit::LevelScene("Prefabs/3D/Character");
        auto roots = SceneBuilder::BuildScene(world, scene);
        world.ActivateTree(roots);
        player = roots[testkit::kPlayerRoot]->GetComponent<PlayerController>();
        PlayerController::Instance = player;
        Step();
        player->totalCountLeft = 0;
        player->totalCountRight = 0;
        member_ = Resources::Load("Prefabs/3D/Character");
        bullet_ = Resources::Load("Prefabs/3D/Shoot/Bullet");
    }
    ~Level() {
        world.DestroyAll();
        SCR_Pool::Flush();
        GameManager::layoutOverride = nullptr;
        PlayerController::Instance = nullptr;
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    void Step() {
        static_assert(TestEngine::kFrame == bench::kFrame);
        engine_.Frames(1);
    }

    // A member from the pool near its half's anchor, counted as a gate would count it.
    CharController& AddMember(bool left, float spread) {
        GameObject* o = SCR_Pool::GetFreeObject(member_);
        Transform& crowd = player->transform();
        o->transform().SetParent(&crowd, true);
        const Vec2 p = Random::InsideUnitCircle() * spread;
        o->transform().SetPosition(crowd.position() + Vec3{(left ? -1.0f : 1.0f) + p.x, 0.0f, p.y});
        auto* c = o->GetComponent<CharController>();
        c->isLeft = left;
        player->listChars.emplace_back(c);
        (left ? player->totalCountLeft : player->totalCountRight) += 1;
        return *c;
    }
    // Keeps the crowd at `size`, members shooting as they do on the track.
    int TopUp(int size, bool shoot) {
        int added = 0;
        const float spread = 0.012f * std::sqrt(static_cast<float>(size)) * 10.0f;
        while (static_cast<int>(player->listChars.size()) < size) {
            CharController& c = AddMember(added % 2 == 0, spread);
            if (shoot) c.ShootBullet();
            ++added;
        }
        return added;
    }
    int LiveFromPool(const TemplateRef& t) {
        int n = 0;
        for (const ObjectHandle& h : SCR_Pool::GetObjectList(t)) n += h && h->activeSelf() ? 1 : 0;
        return n;
    }
    int LiveBullets() { return LiveFromPool(bullet_); }

    World& world = engine_.world;
    PlayerController* player = nullptr;

private:
    TemplateRef member_, bullet_;
};

// (a) The run: the crowd runs at its own speed, every member fires forward; enemies stand
// ahead and those shot are placed ahead again.
// With `layers`, the game's own layer matrix keeps apart the layers nothing reacts to (the
// members, their bullets, the halves' markers); without it every pair is tested.
class BulletAndMemberLayers {
public:
    explicit BulletAndMemberLayers(bool on) {
        if (on) Instantiate(Resources::Load("Prefabs/Physics Layers"));
    }
};

constexpr int kRunWarmUpSeconds = 5;

void BM_RunFrame(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const int enemyCount = static_cast<int>(state.range(1));
    Level level;
    BulletAndMemberLayers layers(state.range(2) != 0);
    level.player->isStart = true;
    level.TopUp(members, true);
    std::vector<GameObject*> enemies;
    const TemplateRef enemy = Resources::Load("Prefabs/3D/Enemy");
    auto place = [&](GameObject& e) {
        const float z = level.player->transform().position().z;
        e.transform().SetPosition({Random::Range(-4.0f, 4.0f), 0.0f, z + Random::Range(14.0f, 30.0f)});
    };
    for (int i = 0; i < enemyCount; ++i) {
        GameObject& e = Instantiate(enemy);
        place(e);
        enemies.push_back(&e);
    }
    long kills = 0, memberDeaths = 0;
    auto harness = [&] {
        for (GameObject* e : enemies) {
            if (e->activeSelf()) continue;
            ++kills;
            place(*e);
            e->SetActive(true);
        }
        memberDeaths += level.TopUp(members, true);
    };
    // Warm-up: the bullet pool grows to its steady size (two lifetimes), the blood bursts to a
    // second of deaths once kills run at their steady rate, the decals to their cap, and every
    // buffer with them.
    for (int second = 0; second < kRunWarmUpSeconds; ++second) {
        for (int f = 0; f < bench::kFramesPerSecond; ++f) {
            level.Step();
            harness();
        }
    }
    kills = memberDeaths = 0;
    bench::FrameStats stats;
    int bullets = 0;
    for (auto _ : state) {
        for (int f = 0; f < bench::kFramesPerSecond; ++f) {
            stats.Frame([&] { level.Step(); });
            harness();
        }
        state.PauseTiming();
        bullets = level.LiveBullets();
        state.ResumeTiming();
    }
    state.counters["bullets"] = bullets;
    state.counters["kills_per_s"] = static_cast<double>(kills) / static_cast<double>(state.iterations());
    stats.Publish(state, static_cast<double>(kills * 1000 + memberDeaths), members);
}
// The rows from 250 to 8,000 members show how the frame grows with the crowd (us_per_obj: per member).
BENCHMARK(BM_RunFrame)
    ->ArgNames({"members", "enemies", "layers"})
    ->Args({2000, 300, 0})
    ->Args({2000, 300, 1})
    ->Args({250, 300, 1})
    ->Args({500, 300, 1})
    ->Args({1000, 300, 1})
    ->Args({4000, 300, 1})
    ->Args({8000, 300, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// (b) A multiplying gate (x2) reached by a half of 1,000: 1,000 members join in one frame. Cold:
// the pool holds none free, so every member is created; warm: 1,000 wait switched off.
void BM_GateAdds1000(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    constexpr int kHalf = 1000;
    bench::FrameStats stats;
    double gateUs = 0.0, checksum = 0.0;
    std::size_t gateAllocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>();
        level->player->isStart = true;
        if (warm) {
            level->TopUp(2 * kHalf, false);
            for (int i = kHalf; i < 2 * kHalf; ++i)
                level->player->listChars[static_cast<std::size_t>(i)]->gameObject().SetActive(false);
            level->player->listChars.resize(kHalf);
            level->player->totalCountRight = 0;
            for (int i = 0; i < kHalf; ++i) {
                auto* c = level->player->listChars[static_cast<std::size_t>(i)].get();
                c->isLeft = true;
            }
            level->player->totalCountLeft = kHalf;
        } else {
            for (int i = 0; i < kHalf; ++i) level->AddMember(true, 3.0f);
        }
        for (int f = 0; f < 30; ++f) level->Step();
        GameObject& gate = Instantiate(InlineTemplate("Bench Gate", R"({"name": "Gate Pair", "children": [
            {"name": "Gate", "tag": "Portal", "position": [-1.5, 0, 0],
             "components": [{"type": "PortalController", "typeCalculate": "Multiply", "totalCount": 2}]}]})"));
        gate.transform().SetPosition(level->player->transform().position() + Vec3{0.0f, 0.0f, 2.0f});
        PortalController* portal = gate.transform().GetChild(0)->gameObject().GetComponent<PortalController>();
        state.ResumeTiming();
        const std::size_t before = alloc_count::Allocations();
        const auto start = std::chrono::steady_clock::now();
        stats.Frame([&] {
            level->player->TriggerPortal(*portal);
            level->Step();
        });
        gateUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        gateAllocations += alloc_count::Allocations() - before;
        for (int f = 1; f < bench::kFramesPerSecond; ++f) stats.Frame([&] { level->Step(); });
        checksum += static_cast<double>(level->player->listChars.size() +
                                        10 * static_cast<std::size_t>(level->player->totalCountLeft));
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["gate_frame_us"] = gateUs / n;
    state.counters["gate_allocs"] = static_cast<double>(gateAllocations) / n;
    stats.Publish(state, checksum / n);
}
BENCHMARK(BM_GateAdds1000)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) The squad fight: every member aims at random squad enemies (AimingTargetRandom), the squad
// fires back (StartFire), bullets on both sides hit through the trigger physics. Each iteration
// starts a fresh squad and tops the crowd up again (untimed), then lets 0.2 s of turning pass.
constexpr int kFightWarmUps = 6;

void BM_SquadFight(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const int squadSize = static_cast<int>(state.range(1));
    Level level;
    const TemplateRef squadTemplate = InlineTemplate(
        "Bench Squad", R"({"name": "Squad", "components": [{"type": "EnemyGroupEndingController", "countEnemy": )" +
                           std::to_string(squadSize) + "}]}");
    GameObject* squad = nullptr;
    long enemyDeaths = 0, memberDeaths = 0;
    auto start = [&] {
        if (squad) level.world.Destroy(*squad);
        squad = &Instantiate(squadTemplate);
        squad->transform().SetPosition(level.player->transform().position() + Vec3{0.0f, 0.0f, 5.0f});
        level.player->isEnding = true;
        level.TopUp(members, false);
        for (const auto& c : level.player->listChars) {
            if (CharController* m = c.get()) {
                m->isFighting = true;
                m->AimingTargetRandom();
            }
        }
        squad->GetComponent<EnemyGroupEndingController>()->StartFire();
        for (int f = 0; f < 12; ++f) level.Step();
    };
    auto fightSecond = [&](bench::FrameStats* stats) {
        const std::size_t crowdBefore = level.player->listChars.size();
        const auto* group = squad->GetComponent<EnemyGroupEndingController>();
        const std::size_t squadBefore = group->listEnemyEnding.size();
        for (int f = 0; f < bench::kFramesPerSecond; ++f) {
            if (stats) stats->Frame([&] { level.Step(); });
            else level.Step();
        }
        memberDeaths += static_cast<long>(crowdBefore - level.player->listChars.size());
        enemyDeaths += static_cast<long>(squadBefore - group->listEnemyEnding.size());
    };
    // Warm-up: fights until the bullet pool holds what two overlapping fights need and the
    // decals reach their cap.
    for (int warm = 0; warm < kFightWarmUps; ++warm) {
        start();
        fightSecond(nullptr);
    }
    enemyDeaths = memberDeaths = 0;
    bench::FrameStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        start();
        state.ResumeTiming();
        fightSecond(&stats);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["squad_deaths_per_s"] = static_cast<double>(enemyDeaths) / n;
    state.counters["member_deaths_per_s"] = static_cast<double>(memberDeaths) / n;
    stats.Publish(state, static_cast<double>(enemyDeaths * 1000 + memberDeaths) / n);
}
BENCHMARK(BM_SquadFight)->Args({500, 68})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
