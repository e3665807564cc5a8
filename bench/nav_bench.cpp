// One navigation frame: N agents following one anchor that runs down the track.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/scene/world.h"
#include "platform/sys/random.h"

namespace {

using namespace platform;

void BM_NavFrame(benchmark::State& state) {
    World world;
    NavSystem& nav = InstallNavigation(world);
    std::vector<NavAgent*> agents;
    RandomState random(3);
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& o = world.CreateObject();
        const Vec2 p = random.InsideUnitCircle() * 20.0f;
        o.transform().SetPosition({p.x, 0.0f, p.y});
        auto& agent = o.AddComponent<NavAgent>();
        agent.speed = 6.0f;
        agent.radius = 0.3f;
        agents.push_back(&agent);
    }
    constexpr float kFrame = 1.0f / 60.0f;
    Vec3 anchor{0.0f};
    for (int warm = 0; warm < 120; ++warm) {  // let the crowd gather first
        anchor.z += 4.0f * kFrame;
        for (NavAgent* a : agents) a->SetDestination(anchor);
        nav.Step(kFrame);
    }
    for (auto _ : state) {
        anchor.z += 4.0f * kFrame;
        for (NavAgent* a : agents) a->SetDestination(anchor);
        nav.Step(kFrame);
    }
}
BENCHMARK(BM_NavFrame)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
