// (e) Steering N members after one moving target (circling at 4 units/s), through our NavSystem
// and through DetourCrowd on a flat navmesh, with and without its obstacle avoidance. A frame
// is setting every destination plus the crowd update, as the game does in Update.
#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame_stats.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/scene/world.h"
#include "platform/sys/random.h"

namespace {

using namespace platform;

constexpr float kRadius = 0.15f;  // the member template's
constexpr float kSpeed = 5.0f;
constexpr float kAcceleration = 30.0f;

Vec3 Target(int frame) {
    const float angle = 4.0f / 15.0f * static_cast<float>(frame) * static_cast<float>(bench::kFrame);
    return {15.0f * std::cos(angle), 0.0f, 15.0f * std::sin(angle)};
}

// The disc's radius grows with the square root of n, so the density is the same at every size: 500
// members start within about 8.9 units, 2,000 within about 17.9.
Vec2 Start(RandomState& random, int n) { return random.InsideUnitCircle() * (0.4f * std::sqrt(static_cast<float>(n))); }

struct OursCrowd {
    explicit OursCrowd(int n) : nav(InstallNavigation(world)) {
        // The same seed as in DetourPeer, with one Start draw per member in both, so the two
        // crowds begin at the same points.
        RandomState random(3);
        for (int i = 0; i < n; ++i) {
            GameObject& o = world.CreateObject();
            const Vec2 p = Start(random, n);
            o.transform().SetPosition({p.x, 0.0f, p.y});
            auto& agent = o.AddComponent<NavAgent>();
            agent.speed = kSpeed;
            agent.acceleration = kAcceleration;
            agent.radius = kRadius;
            agents.push_back(&agent);
        }
    }
    // Steps the navigation system alone, not the whole world, so the time covers the same work as
    // DetourPeer::Frame: the destinations, then one update.
    void Frame(Vec3 target) {
        for (NavAgent* a : agents) a->SetDestination(target);
        nav.Step(static_cast<float>(bench::kFrame));
    }
    double MeanDistance(Vec3 target) const {
        double sum = 0.0;
        for (const NavAgent* a : agents) sum += glm::length(a->transform().position() - target);
        return sum / static_cast<double>(agents.size());
    }
    // Must stay declared before nav, whose initialiser installs navigation into this world.
    World world;
    NavSystem& nav;
    std::vector<NavAgent*> agents;
};

// Detour allocates these objects itself, so they go back through its own free functions rather
// than delete.
struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// One square polygon, 200 units a side, centred on the origin: open ground, as the track is.
std::unique_ptr<dtNavMesh, NavMeshDeleter> FlatNavMesh() {
    // Vertices are in grid cells counted from bmin: with cs = 1, an x of 0 lands at -100 and 200
    // at +100.
    const unsigned short verts[] = {0, 0, 0, 0, 0, 200, 200, 0, 200, 200, 0, 0};
    constexpr int kNvp = 6;
    unsigned short polys[2 * kNvp];
    // The first kNvp entries are vertex indices, the rest neighbours. 0xffff marks an unused
    // entry, so the square keeps four corners of six and has no neighbour on any edge.
    for (unsigned short& p : polys) p = 0xffff;
    for (unsigned short i = 0; i < 4; ++i) polys[i] = i;
    // Detour's default filter passes only polygons with some flag set; with 0 here no query would
    // find the ground.
    const unsigned short flags = 1;
    const unsigned char areas = 0;
    dtNavMeshCreateParams params{};
    params.verts = verts;
    params.vertCount = 4;
    params.polys = polys;
    params.polyFlags = &flags;
    params.polyAreas = &areas;
    params.polyCount = 1;
    params.nvp = kNvp;
    params.walkableHeight = 2.0f;
    params.walkableRadius = kRadius;
    params.walkableClimb = 0.5f;
    params.bmin[0] = -100.0f;
    params.bmin[1] = -1.0f;
    params.bmin[2] = -100.0f;
    params.bmax[0] = 100.0f;
    params.bmax[1] = 1.0f;
    params.bmax[2] = 100.0f;
    params.cs = 1.0f;
    params.ch = 0.1f;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return nullptr;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    // With DT_TILE_FREE_DATA the mesh owns the data once init succeeds; after a failure it is
    // still ours to free.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    return mesh;
}

struct DetourPeer {
    DetourPeer(int n, bool avoidance) : mesh(FlatNavMesh()), crowd(dtAllocCrowd()) {
        // An early return leaves ok false, which the benchmark checks before it runs any frame.
        if (!mesh || !crowd->init(n, 0.5f, mesh.get())) return;
        RandomState random(3);
        dtCrowdAgentParams p{};
        p.radius = kRadius;
        p.height = 1.0f;
        p.maxAcceleration = kAcceleration;
        p.maxSpeed = kSpeed;
        p.collisionQueryRange = kRadius * 12.0f;
        p.pathOptimizationRange = kRadius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = 0;
        for (int i = 0; i < n; ++i) {
            const Vec2 s = Start(random, n);
            const float pos[3] = {s.x, 0.0f, s.y};
            // addAgent returns -1 when it has no free slot. Slots fill from 0 up, so the agents
            // are indices 0 to agents - 1, as the loops below expect.
            if (crowd->addAgent(pos, &p) >= 0) ++agents;
        }
        ok = agents == n;
    }
    void Frame(Vec3 target) {
        const float pos[3] = {target.x, target.y, target.z};
        const float extents[3] = {1.0f, 1.0f, 1.0f};
        dtPolyRef ref = 0;
        float nearest[3];
        // A move request needs a polygon and a point on it, so the target is looked up once per
        // frame and shared by all agents.
        crowd->getNavMeshQuery()->findNearestPoly(pos, extents, crowd->getFilter(0), &ref, nearest);
        for (int i = 0; i < agents; ++i) crowd->requestMoveTarget(i, ref, nearest);
        crowd->update(static_cast<float>(bench::kFrame), nullptr);
    }
    double MeanDistance(Vec3 target) const {
        double sum = 0.0;
        for (int i = 0; i < agents; ++i) {
            const float* p = crowd->getAgent(i)->npos;
            sum += glm::length(Vec3(p[0], p[1], p[2]) - target);
        }
        return sum / agents;
    }
    // Declared before crowd so that it is destroyed after it: the crowd keeps a pointer to this
    // mesh.
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int agents = 0;
    bool ok = false;
};

// Works with any type that has Frame(Vec3) and MeanDistance(Vec3). The frame number runs on from
// the warm-up through every iteration, so the target never jumps back.
template <class Crowd>
void RunSteering(benchmark::State& state, Crowd& crowd, int n) {
    int frame = 0;
    for (; frame < bench::kFramesPerSecond; ++frame) crowd.Frame(Target(frame));  // the crowd gathers
    bench::FrameStats stats;
    for (auto _ : state) {
        for (int f = 0; f < bench::kFramesPerSecond; ++f, ++frame) stats.Frame([&] { crowd.Frame(Target(frame)); });
    }
    // frame is already one past the last step, so frame - 1 is the target the crowd last steered
    // for. The distance shows whether the two crowds follow equally well, and doubles as the
    // checksum.
    const double distance = crowd.MeanDistance(Target(frame - 1));
    state.counters["mean_distance"] = distance;
    stats.Publish(state, distance, static_cast<double>(n));
}

void BM_Steering_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OursCrowd crowd(n);
    RunSteering(state, crowd, n);
}

void BM_Steering_DetourCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DetourPeer crowd(n, state.range(1) != 0);
    if (!crowd.ok) {
        state.SkipWithError("DetourCrowd would not take the agents");
        return;
    }
    RunSteering(state, crowd, n);
}

BENCHMARK(BM_Steering_Ours)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Steering_DetourCrowd)
    ->ArgNames({"n", "avoid"})
    ->ArgsProduct({{500, 1000, 2000, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
