// Steering agents: arriving, keeping apart, following a moving anchor, switching off; the
// relaxation pass in waves against the pass taken one pair at a time, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_registration.h"
#include "platform/nav/nav_system.h"
#include "platform/nav/relaxation.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/sys/random.h"
#include "support/frame_time.h"
#include "support/same_bits.h"

using namespace platform;

namespace {

// Distance on the ground plane; height is left out because agents keep theirs.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavTest : public ::testing::Test {
protected:
    // The list holds plain pointers to components the world owns, so a test that destroys an agent
    // must also take it out of agents.
    NavAgent& Agent(Vec3 at, float speed = 4.0f) {
        GameObject& o = world.CreateObject("agent");
        o.transform().SetPosition(at);
        auto& agent = o.AddComponent<NavAgent>();
        agent.speed = speed;
        agent.acceleration = 8.0f;
        agents.push_back(&agent);
        return agent;
    }
    // Calls eachFrame before the step, so it sees where the previous frame left the agents and can
    // set destinations for this one.
    void Run(double seconds, const std::function<void()>& eachFrame = {}) {
        // Rounded, since a quotient a hair under a whole number would lose a frame if it were
        // simply cut.
        for (int frames = static_cast<int>(std::lround(seconds / kFrame)); frames > 0; --frames) {
            if (eachFrame) eachFrame();
            world.Step(kFrame);
        }
    }
    // With fewer than two agents there is no pair, and the result is the largest float.
    [[nodiscard]] float ClosestPair() const {
        float closest = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < agents.size(); ++i) {
            for (std::size_t j = i + 1; j < agents.size(); ++j) {
                closest = std::min(closest, Flat(agents[i]->transform().position(), agents[j]->transform().position()));
            }
        }
        return closest;
    }
    [[nodiscard]] float FarthestFrom(Vec3 anchor) const {
        float farthest = 0.0f;
        for (const NavAgent* a : agents) farthest = std::max(farthest, Flat(a->transform().position(), anchor));
        return farthest;
    }

    World world;
    // Must stay below world: members are built in the order they are declared, and this one needs
    // the finished world.
    NavSystem& nav = InstallNavigation(world);
    std::vector<NavAgent*> agents;
};

TEST_F(NavTest, ArrivesWithoutOvershootingAtItsTopSpeedAndFacesTheWayItWent) {
    struct Case {
        float stoppingDistance;
        float expectedGap;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{2.0f, 2.0f}}) {
        SCOPED_TRACE(c.stoppingDistance);
        NavAgent& agent = Agent({0, 1, 0});
        agent.stoppingDistance = c.stoppingDistance;
        // The flat way is sqrt(10² + 5²), about 11.2. At speed 4 and acceleration 8, speeding up
        // and braking take half a second and one unit each, so about 3.3 s in all, well inside the
        // 6 s run. The target's y of 7 differs from the agent's 1 to show that height is not
        // followed.
        const Vec3 target{10, 7, 5};
        agent.SetDestination(target);
        float fastest = 0.0f;
        float nearest = std::numeric_limits<float>::max();
        Run(6.0, [&] {
            fastest = std::max(fastest, glm::length(agent.velocity()));
            nearest = std::min(nearest, Flat(agent.transform().position(), target));
        });
        const Vec3 at = agent.transform().position();
        EXPECT_NEAR(Flat(at, target), c.expectedGap, 0.05f);
        EXPECT_GT(nearest, c.expectedGap - 0.05f) << "braked in time";
        EXPECT_FLOAT_EQ(at.y, 1.0f) << "height is kept";
        EXPECT_LT(glm::length(agent.velocity()), 0.05f);
        EXPECT_LE(fastest, agent.speed + 1e-3f);
        EXPECT_NEAR(agent.remainingDistance(), c.expectedGap, 0.05f);
        // Yaw 0 looks along +z, hence atan2(x, z): atan2(10, 5) is about 63.4 degrees, 57.2958
        // being the degrees in a radian.
        EXPECT_NEAR(agent.transform().eulerAngles().y, std::atan2(10.0f, 5.0f) * 57.2958f, 0.5f);
        // The next case must start alone, or this agent would push the new one; the pointer to it
        // goes too.
        world.DestroyImmediate(agent.gameObject());
        agents.clear();
    }
}

TEST_F(NavTest, FiftyAgentsSentToOneAnchorGatherAsALooseCluster) {
    // Five rows of ten, 1.2 apart: agent 23 starts at x -2.4, z 17.4.
    for (int i = 0; i < 50; ++i)
        Agent({-6.0f + 1.2f * static_cast<float>(i % 10), 0, 15.0f + 1.2f * static_cast<float>(i / 10)});
    const Vec3 anchor{0, 0, 0};
    for (NavAgent* a : agents) a->SetDestination(anchor);
    Run(12.0);
    EXPECT_GE(ClosestPair(), 0.9f) << "two radii is the aim; one is the least";
    EXPECT_LE(FarthestFrom(anchor), 6.0f);
    float fastest = 0.0f;
    for (const NavAgent* a : agents) fastest = std::max(fastest, glm::length(a->velocity()));
    EXPECT_LT(fastest, 0.5f) << "settled";
}

TEST_F(NavTest, ClusterKeepsUpWithAMovingAnchor) {
    for (int i = 0; i < 50; ++i)
        Agent({-3.0f + 0.8f * static_cast<float>(i % 8), 0, -0.8f * static_cast<float>(i / 8)}, 5.0f);
    Vec3 anchor{0, 0, 0};
    float worstClosest = std::numeric_limits<float>::max();
    float farthestMidway = 0.0f;
    int frame = 0;
    Run(10.0, [&] {
        // The anchor moves at 3 units a second and the agents can do 5, so they have speed to
        // spare for catching up.
        anchor.z += 3.0f * static_cast<float>(kFrame);
        for (NavAgent* a : agents) a->SetDestination(anchor);
        // Agents start 0.8 apart and not yet moving; the first 120 frames are left out to let the
        // crowd sort itself out.
        if (++frame > 120) worstClosest = std::min(worstClosest, ClosestPair());
        // A mark to compare the end with: a steady lag behind the anchor is fine, one that keeps
        // growing after frame 300 is not.
        if (frame == 300) farthestMidway = FarthestFrom(anchor);
    });
    EXPECT_LE(FarthestFrom(anchor), 10.0f) << "a comet behind the anchor, not a trail";
    EXPECT_LE(FarthestFrom(anchor), farthestMidway + 0.5f) << "not falling behind";
    EXPECT_GE(worstClosest, 0.5f);
    Vec3 mean(0.0f);
    for (const NavAgent* a : agents) mean += a->velocity() / 50.0f;
    EXPECT_NEAR(mean.z, 3.0f, 0.3f) << "moving with the anchor";
}

TEST_F(NavTest, SwitchedOffAgentsStandStillAndPushNoOneWhileStoppedOnesMakeWay) {
    NavAgent& off = Agent({0, 0, 0});
    // Close enough to off to be pushed if off took up room. It has no destination, so a push is
    // the one thing that could move it, and its position can be compared exactly.
    NavAgent& crowded = Agent({0, 0, 0.3f});
    NavAgent& stopped = Agent({5, 0, 0});
    NavAgent& walker = Agent({5, 0, -4});
    off.SetDestination({20, 0, 0});
    off.SetEnabled(false);
    stopped.SetDestination({5, 0, 10});
    stopped.isStopped = true;
    walker.SetDestination({5, 0, 4});  // straight through the stopped one
    Run(3.0);
    EXPECT_EQ(off.transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(crowded.transform().position(), Vec3(0, 0, 0.3f)) << "a switched-off agent takes no room";
    EXPECT_GT(Flat(stopped.transform().position(), Vec3(5, 0, 0)), 0.1f) << "pushed aside";
    // It started 10 from its destination; had it walked there for 3 seconds it would be far closer
    // than 6.
    EXPECT_GT(Flat(stopped.transform().position(), stopped.destination()), 6.0f) << "but it does not walk";
    EXPECT_GE(Flat(stopped.transform().position(), walker.transform().position()), 0.9f);

    // No new destination is given: the one set before switching off is still there, and the agent
    // goes on to it.
    off.SetEnabled(true);
    Run(1.0);
    EXPECT_GT(off.transform().position().x, 1.0f);
    EXPECT_EQ(nav.agentCount(), 4u);
}

TEST_F(NavTest, ACrowdSteersToTheSameBitsWhetherItsCellsAreAGridOrHashed) {
    // A packed crowd of two sizes lies in one small grid of cells; one lone agent far off makes
    // that grid too big, and the cells are hashed instead. The crowd must not tell the two apart,
    // whether its agents were made row by row or in an order unrelated to where they stand.
    for (const int stride : {1, 37}) {
        SCOPED_TRACE(stride);
        World grid, far;
        InstallNavigation(grid);
        InstallNavigation(far);
        std::vector<NavAgent*> ours, theirs;
        for (World* w : {&grid, &far}) {
            for (int i = 0; i < 120; ++i) {
                // 37 and 120 share no factor, so each place is still filled exactly once, in a
                // jumbled order. With stride 37, agent 4 takes place 148 % 120 = 28, which is
                // column 4 of row 2.
                const int at = i * stride % 120;
                GameObject& o = w->CreateObject("agent");
                o.transform().SetPosition(
                    {0.11f * static_cast<float>(at % 12), 0, 0.13f * static_cast<float>(at / 12)});
                auto& agent = o.AddComponent<NavAgent>();
                // Size goes by the order of making, not by place. Both worlds use the same order,
                // so ours[i] and theirs[i] are the same agent in each.
                agent.radius = i % 3 == 0 ? 0.25f : 0.15f;
                agent.SetDestination({1, 0, 20});
                (w == &grid ? ours : theirs).push_back(&agent);
            }
        }
        GameObject& lone = far.CreateObject("lone");
        lone.transform().SetPosition({5000, 0, 0});
        lone.AddComponent<NavAgent>().radius = 0.25f;  // cells of the same size
        for (int frame = 0; frame < 120; ++frame) {
            grid.Step(kFrame);
            far.Step(kFrame);
        }
        for (std::size_t i = 0; i < ours.size(); ++i) {
            // Compared exactly, not within a tolerance: adding up the same pushes in another order
            // could change the last bits, and that would show here.
            ASSERT_EQ(ours[i]->transform().position(), theirs[i]->transform().position()) << "agent " << i;
            ASSERT_EQ(ours[i]->velocity(), theirs[i]->velocity()) << "agent " << i;
        }
    }
    // The worlds made in the loop are destroyed by now, so the fixture's own is made current
    // again.
    World::SetCurrent(&world);
}

TEST_F(NavTest, WarpMovesAtOnceAndAtRest) {
    NavAgent& agent = Agent({0, 0, 0});
    agent.SetDestination({0, 0, 50});
    Run(1.0);
    ASSERT_GT(glm::length(agent.velocity()), 1.0f);
    agent.Warp({3, 2, 1});
    EXPECT_EQ(agent.transform().position(), Vec3(3, 2, 1));
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));
    world.Step(kFrame);
    // Starting from rest, one step gains at most 8 * kFrame of speed and so covers at most 8 *
    // kFrame * kFrame.
    EXPECT_LT(Flat(agent.transform().position(), {3, 2, 1}), 8.0f * kFrame * kFrame + 1e-4f) << "starts from rest";
}

TEST(NavRegistrationTest, TemplatesSetEveryAgentField) {
    // Comes before the build, which has to find the component by the type name in the JSON.
    RegisterNavComponents(ComponentRegistry::Instance());
    World world;
    Template t{"t", "t.json", Json::parse(R"({"name": "Member", "components": [{"type": "NavAgent",
        "speed": 6, "acceleration": 20, "angularSpeed": 720, "stoppingDistance": 0.5, "radius": 0.3,
        "isStopped": true, "updateRotation": false}]})")};
    GameObject& o = SceneBuilder::BuildTemplate(world, t, nullptr);
    world.ActivateTree({&o});
    const auto* agent = o.GetComponent<NavAgent>();
    ASSERT_TRUE(agent);
    EXPECT_FLOAT_EQ(agent->speed, 6.0f);
    EXPECT_FLOAT_EQ(agent->acceleration, 20.0f);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 720.0f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.5f);
    EXPECT_FLOAT_EQ(agent->radius, 0.3f);
    EXPECT_TRUE(agent->isStopped);
    EXPECT_FALSE(agent->updateRotation);
    EXPECT_EQ(NavSystem::Of(world).agentCount(), 1u);
}

}  // namespace

namespace {

// The pass as it is defined: pair by pair, each seeing what the ones before it moved.
void RelaxOneByOne(const std::vector<NavPair>& pairs, const std::vector<float>& radius, std::vector<Vec2>& next) {
    for (const NavPair& pair : pairs) {
        const Vec2 d = next[pair.a] - next[pair.b];
        const float distance = std::sqrt(glm::dot(d, d));
        const float least = radius[pair.a] + radius[pair.b];
        // A NaN distance fails this comparison, so the pair is not skipped and the NaN passes to
        // both agents. Turning the test into !(distance < least) would stop that and change the
        // result the waves are held to.
        if (distance >= least) continue;
        // Each agent takes half of the overlap. Radii 0.25 and 0.15 with 0.30 between them overlap
        // by 0.10, so along a unit direction each moves 0.05. At distance zero d has no direction
        // to offer, and the indices are passed along as well.
        const Vec2 fix = NavApart(d, distance, pair.a, pair.b) * (0.5f * (least - distance));
        next[pair.a] += fix;
        next[pair.b] -= fix;
    }
}

// radius and next are indexed by agent, and pairs holds indices into both. The order of pairs is
// part of the input, since each pair sees what earlier ones moved.
struct RelaxCrowd {
    std::vector<float> radius;
    std::vector<Vec2> next;
    std::vector<NavPair> pairs;
};

// A packed crowd with every pair within reach, each agent's pairs in a scrambled order, some
// agents on the very same spot, on signed zeros, and one lost to a NaN.
RelaxCrowd PackedForRelaxing(int agents, float spread, std::uint32_t seed) {
    RandomState random(seed);
    RelaxCrowd c;
    for (int i = 0; i < agents; ++i) {
        c.radius.push_back(i % 4 == 0 ? 0.25f : 0.15f);
        c.next.push_back(random.InsideUnitCircle() * spread);
    }
    // Two agents on one spot here, three on the next line: their distance is zero and the
    // direction cannot come from d.
    c.next[1] = c.next[0];
    c.next[7] = c.next[3] = c.next[5];
    // Signed zeros in pairs too far apart to move, which must keep their sign.
    c.next[9] = {-0.0f, 50.0f};
    // 0.45 from agent 9. The square, about 0.20, is under 0.5, so the pair is listed, but the
    // radii add up to just 0.30, so it must not move. Even adding a fix of +0 would turn agent 9's
    // -0 into +0. Agents 12 and 13 do the same on the other axis, with radii adding up to 0.40.
    c.next[10] = {0.45f, 50.0f};
    c.next[12] = {50.0f, -0.0f};
    c.next[13] = {50.0f, 0.45f};
    c.next[11] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    for (int a = 0; a < agents; ++a) {
        const int start = random.Range(0, agents);
        // Goes once round from a random start and keeps b above a, so a pair is listed at most
        // once. With 16 agents, a = 4 and start 10, b runs 10 to 15 and then 5 to 9.
        for (int s = 0; s < agents; ++s) {
            const int b = (start + s) % agents;
            if (b <= a) continue;
            const Vec2 d = c.next[a] - c.next[b];
            // 0.5 is a squared distance, a reach of about 0.71, beyond the largest sum of radii,
            // 0.50. Pairs that do not touch yet are listed too, as earlier pairs may push them
            // together. Written with ! so that a NaN distance is left out.
            if (!(glm::dot(d, d) < 0.5f)) continue;
            c.pairs.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
        }
    }
    // The NaN is near no one; a pair with it halfway through spreads it from there on.
    c.pairs.insert(c.pairs.begin() + static_cast<std::ptrdiff_t>(c.pairs.size() / 2), NavPair{2, 11});
    return c;
}

}  // namespace

TEST(RelaxationTest, WavesGiveTheBitsOfThePairsOneByOne) {
    struct RelaxCase {
        // Has to be at least 14, because PackedForRelaxing places agents by index up to 13.
        int agents;
        float spread;
    };
    Relaxation relaxation;  // one for all, as the steering keeps it from frame to frame
    for (const RelaxCase& test :
         {RelaxCase{16, 0.1f}, RelaxCase{60, 0.6f}, RelaxCase{400, 2.0f}, RelaxCase{1500, 3.0f}}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(::testing::Message() << test.agents << " agents, seed " << seed);
            RelaxCrowd crowd = PackedForRelaxing(test.agents, test.spread, seed);
            // Copied before Run, which moves crowd.next in place; both ways have to start from the
            // same positions.
            std::vector<Vec2> expected = crowd.next;
            RelaxOneByOne(crowd.pairs, crowd.radius, expected);
            // Three passes, as frames follow one another: the pairs move on from where the last left them.
            for (int pass = 0; pass < 3; ++pass) {
                // Pass 0 was already worked out above. Later passes reuse the same pairs on the
                // moved positions, so the two sides stay in step.
                if (pass > 0) RelaxOneByOne(crowd.pairs, crowd.radius, expected);
                relaxation.Run(crowd.pairs, crowd.radius, crowd.next);
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    // Compares bits because == would not do: a NaN is unequal to itself, and -0
                    // equals +0.
                    ASSERT_TRUE(testkit::SameBits(crowd.next[i], expected[i])) << "agent " << i << ", pass " << pass;
                }
            }
        }
    }
}
