// Trigger enters: once per new pair, both sides, the switched-off rule, sweeps, layers.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "platform/physics/geometry.h"
#include "platform/sys/random.h"
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using Log = std::vector<std::string>;

TEST_F(PhysicsTest, EntersOncePerNewPairOnBothSidesAndAgainAfterParting) {
    Sphere("a", {0, 0, 0}, 0.5f);
    auto& b = Sphere("b", {0.8f, 0, 0}, 0.5f, /*trigger=*/false);
    b.gameObject().AddComponent<HitLog>().log = &log;  // every component of the object hears it
    Sphere("solid", {0, 0, 0.8f}, 0.5f, /*trigger=*/false);

    EXPECT_EQ(StepLog(), (Log{"a>b", "b>a", "b>a", "a>solid", "solid>a"}));
    EXPECT_EQ(StepLog(), Log{}) << "a pair that stays overlapping says nothing more";

    b.transform().SetPosition({5, 0, 0});
    EXPECT_EQ(StepLog(), Log{});
    b.transform().SetPosition({0.8f, 0, 0});
    EXPECT_EQ(StepLog(), (Log{"a>b", "b>a", "b>a"}));
}

TEST_F(PhysicsTest, TwoSolidCollidersNeverReport) {
    Sphere("a", {0, 0, 0}, 0.5f, false);
    Sphere("b", {0.5f, 0, 0}, 0.5f, false);
    EXPECT_EQ(StepLog(), Log{});
}

struct SwitchOffCase {
    const char* what;
    std::function<void(GameObject& self, Collider& other)> bulletReacts;
    bool e2SwitchedOnFirst;
    Log expected;
};

class SwitchOffTest : public PhysicsFixture<::testing::TestWithParam<SwitchOffCase>> {};

// A bullet overlapping two enemies at once. Contacts go out in switch-on order, the earlier
// collider of a pair told first.
TEST_P(SwitchOffTest, ColliderSwitchedOffByAnEarlierContactGetsNoMoreInThatStep) {
    const SwitchOffCase& c = GetParam();
    GameObject& e1 = Sphere("e1", {0.3f, 0, 0}, 0.5f, false).gameObject();
    Sphere("e2", {-0.3f, 0, 0}, 0.5f, false);
    Sphere("bullet", {0, 0, 0}, 0.1f).gameObject().GetComponent<HitLog>()->react = c.bulletReacts;
    if (c.e2SwitchedOnFirst) {
        e1.SetActive(false);  // e1 keeps its slot but is now switched on after e2
        e1.SetActive(true);
    }
    EXPECT_EQ(StepLog(), c.expected);
}

const Log kFirstOnly{"e1>bullet", "bullet>e1"};

INSTANTIATE_TEST_SUITE_P(
    Physics, SwitchOffTest,
    ::testing::Values(
        SwitchOffCase{"nothing switched off", nullptr, false, Log{"e1>bullet", "bullet>e1", "e2>bullet", "bullet>e2"}},
        SwitchOffCase{"bullet deactivates itself", [](GameObject& self, Collider&) { self.SetActive(false); }, false,
                      kFirstOnly},
        SwitchOffCase{"bullet disables its collider",
                      [](GameObject& self, Collider&) { self.GetComponent<Collider>()->SetEnabled(false); }, false,
                      kFirstOnly},
        SwitchOffCase{"member cancels the enemy and itself",
                      [](GameObject& self, Collider& other) {
                          other.gameObject().SetActive(false);
                          self.SetActive(false);
                      },
                      false, kFirstOnly},
        SwitchOffCase{"switched off and on again counts as off",
                      [](GameObject& self, Collider&) {
                          self.SetActive(false);
                          self.SetActive(true);
                      },
                      false, kFirstOnly},
        SwitchOffCase{"order follows switch-on, not creation",
                      [](GameObject& self, Collider&) { self.SetActive(false); }, true, Log{"e2>bullet", "bullet>e2"}}),
    [](const auto& test) {
        std::string name = test.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST_F(PhysicsTest, HandlerThatDestroysTheOtherObjectAtOnceEndsTheContact) {
    auto& bullet = Sphere("bullet", {0, 0, 0}, 0.1f);  // switched on first: told first
    Sphere("enemy", {0.2f, 0, 0}, 0.5f);
    bullet.gameObject().GetComponent<HitLog>()->react = [this](GameObject&, Collider& other) {
        world.DestroyImmediate(other.gameObject());
    };
    bullet.gameObject().AddComponent<HitLog>().log = &log;
    EXPECT_EQ(StepLog(), Log{"bullet>enemy"});
    EXPECT_EQ(physics.colliderCount(), 1u);
}

// Past a few dozen contacts in a step the order comes from a radix sort over the serials:
// still switch-on order, with serials apart in more than their lowest bytes.
TEST_F(PhysicsTest, ManyContactsInOneStepGoOutInSwitchOnOrder) {
    std::map<std::string, int> on;  // when the test last switched each object on
    int next = 0;
    std::vector<GameObject*> targets, bullets;
    for (int i = 0; i < 100; ++i) {
        targets.push_back(
            &Sphere("t" + std::to_string(i), {3.0f * static_cast<float>(i), 0, 0}, 0.5f, false).gameObject());
        on[targets.back()->name()] = next++;
    }
    for (int i = 0; i < 100; ++i) {
        bullets.push_back(&Sphere("b" + std::to_string(i), {3.0f * static_cast<float>(i), 0, 0}, 0.1f).gameObject());
        on[bullets.back()->name()] = next++;
    }
    GameObject& spare = Sphere("spare", {-50, 0, 0}, 0.1f).gameObject();
    for (int k = 0; k < 70'000; ++k) {  // past 2^16 switch-ons
        spare.SetActive(false);
        spare.SetActive(true);
    }
    auto again = [&](GameObject& o) {
        o.SetActive(false);
        o.SetActive(true);
        on[o.name()] = next++;
    };
    for (int i = 99; i >= 0; --i) again(*targets[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 100; i += 2) again(*bullets[static_cast<std::size_t>(i)]);

    std::vector<std::tuple<int, int, std::string, std::string>> pairs;
    for (int i = 0; i < 100; ++i) {
        std::string a = "t" + std::to_string(i), b = "b" + std::to_string(i);
        if (on[a] > on[b]) std::swap(a, b);
        pairs.emplace_back(on[a], on[b], a, b);
    }
    std::sort(pairs.begin(), pairs.end());
    Log expected;
    for (const auto& [first, second, a, b] : pairs) {
        expected.push_back(a + ">" + b);
        expected.push_back(b + ">" + a);
    }
    EXPECT_EQ(StepLog(), expected);
}

// Objects with no component that hears triggers are passed over, but one that gains a
// listener from the first side's handler still hears the contact.
TEST_F(PhysicsTest, AListenerAddedByTheFirstSideHearsTheSameContact) {
    auto& bullet = Sphere("bullet", {0, 0, 0}, 0.1f);  // switched on first: told first
    GameObject& wall = world.CreateObject("wall");
    wall.AddComponent<SphereCollider>().radius = 0.5f;
    bullet.gameObject().GetComponent<HitLog>()->react = [this](GameObject&, Collider& other) {
        other.gameObject().AddComponent<HitLog>().log = &log;
    };
    EXPECT_EQ(StepLog(), (Log{"bullet>wall", "wall>bullet"}));
}

struct FlyCase {
    const char* what;
    std::function<Collider&(PhysicsTest&)> spawnMover;
    Vec3 start;
    Vec3 perStep;
    int expectedHits;
};

// Movers cross a wall 0.2 thick at z = 10 (x in -2..2) at 60 units/s: 1.2 per step, so no
// step ever ends with them inside it.
TEST_F(PhysicsTest, FastMoversDoNotTunnelThroughAThinWall) {
    const FlyCase cases[] = {
        {"bullet",
         [](PhysicsTest& t) -> Collider& { return t.Sphere("mover", {}, 0.1f); },
         {0, 0, 3.3f},
         {0, 0, 1.2f},
         1},
        {"bullet past the wall's end",
         [](PhysicsTest& t) -> Collider& { return t.Sphere("mover", {}, 0.1f); },
         {2.15f, 0, 3.3f},
         {0, 0, 1.2f},
         0},
        {"bullet on a slant",
         [](PhysicsTest& t) -> Collider& { return t.Sphere("mover", {}, 0.1f); },
         {-3.0f, 0, 3.3f},
         {0.5f, 0, 1.2f},
         1},
        {"capsule along its path",
         [](PhysicsTest& t) -> Collider& {
             auto& c = t.Spawn<CapsuleCollider>("mover", {});
             c.radius = 0.1f;
             c.height = 0.4f;
             c.direction = 2;
             return c;
         },
         {0, 0, 3.3f},
         {0, 0, 1.2f},
         1},
        {"capsule sideways",
         [](PhysicsTest& t) -> Collider& {
             auto& c = t.Spawn<CapsuleCollider>("mover", {});
             c.radius = 0.05f;
             c.height = 1.0f;
             c.direction = 0;
             return c;
         },
         {0, 0, 3.3f},
         {0, 0, 1.2f},
         1},
        {"small box",
         [](PhysicsTest& t) -> Collider& { return t.Box("mover", {}, Vec3(0.1f)); },
         {0, 0, 3.3f},
         {0, 0, 1.2f},
         1},
    };
    for (const FlyCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& wall = Box("wall", {0, 0, 10}, {4, 2, 0.2f}, false).gameObject();
        GameObject& mover = c.spawnMover(*this).gameObject();
        int hits = 0;
        for (int i = 0; i < 10; ++i) {
            mover.transform().SetPosition(c.start + c.perStep * static_cast<float>(i));
            const Log step = StepLog();
            hits += static_cast<int>(std::count(step.begin(), step.end(), "mover>wall"));
        }
        EXPECT_EQ(hits, c.expectedHits);
        world.DestroyImmediate(wall);
        world.DestroyImmediate(mover);
    }
}

TEST_F(PhysicsTest, AWallSweepingOverAStillBulletMeetsIt) {
    auto& wall = Box("wall", {0, 0, 9.3f}, {4, 2, 0.2f}, true);
    Sphere("bullet", {0, 0, 10}, 0.1f, false);
    EXPECT_EQ(StepLog(), Log{});
    wall.transform().SetPosition({0, 0, 10.7f});
    EXPECT_EQ(StepLog(), (Log{"wall>bullet", "bullet>wall"}));
}

TEST_F(PhysicsTest, ColliderSwitchedOnElsewhereDoesNotSweepFromItsOldPlace) {
    Box("wall", {0, 0, 10}, {20, 2, 0.2f}, false);
    auto& pooled = Sphere("pooled", {0, 0, 5}, 0.1f);
    auto& teleported = Sphere("teleported", {3, 0, 5}, 0.1f);
    EXPECT_EQ(StepLog(), Log{});

    pooled.gameObject().SetActive(false);
    pooled.transform().SetPosition({0, 0, 15});
    pooled.gameObject().SetActive(true);
    // Moving an active collider is a move, however far: it sweeps.
    teleported.transform().SetPosition({3, 0, 15});
    EXPECT_EQ(StepLog(), (Log{"wall>teleported", "teleported>wall"}));

    pooled.transform().SetPosition({0, 0, 5});
    EXPECT_EQ(StepLog(), (Log{"wall>pooled", "pooled>wall"})) << "from the next step it sweeps again";
}

TEST_F(PhysicsTest, LayerMatrixIgnoresPairsBothWays) {
    physics.IgnoreLayerCollision(8, 9);
    Physics::IgnoreLayerCollision(10, 10);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 10));
    struct Case {
        int a, b;
        bool meet;
    };
    const Case cases[] = {{8, 9, false}, {9, 8, false}, {10, 10, false}, {8, 8, true}, {8, 10, true}, {9, 9, true}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const float x = 10.0f * static_cast<float>(i);  // each pair far from the others
        Sphere("a" + std::to_string(i), {x, 0, 0}, 0.5f, true, cases[i].a);
        Sphere("b" + std::to_string(i), {x + 0.5f, 0, 0}, 0.5f, true, cases[i].b);
    }
    const Log hits = StepLog();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string a = "a" + std::to_string(i);
        const bool met = std::count(hits.begin(), hits.end(), a + ">b" + std::to_string(i)) == 1;
        EXPECT_EQ(met, cases[i].meet) << "layers " << cases[i].a << " and " << cases[i].b;
    }

    physics.IgnoreLayerCollision(9, 8, false);
    world.CreateObject("later");  // nothing moved: only the pair let back in is new
    EXPECT_EQ(StepLog(), (Log{"a0>b0", "b0>a0", "a1>b1", "b1>a1"}));
}

TEST_F(PhysicsTest, CollidersSpanningManyCellsOrFarOutMeetOncePerPair) {
    physics.SetCellSize(1.0f);
    Box("ground", {0, -0.5f, 0}, {1000, 1, 1000}, false);  // too big for the grid
    Box("slab", {0, -0.5f, 0}, {500, 1, 500}, true);
    Sphere("big1", {-3, 1, -3}, 3.0f, true);
    Sphere("big2", {-1, 1, -1.5f}, 3.0f, false);
    Sphere("far1", {1e6f, 5, -1e6f}, 0.5f, true);
    Sphere("far2", {1e6f + 0.5f, 5, -1e6f}, 0.5f, true);
    Sphere("farther", {2e6f, 5, -1e6f}, 0.5f, true);
    Log hits = StepLog();
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (Log{"big1>big2", "big1>ground", "big1>slab", "big2>big1", "big2>slab", "far1>far2", "far2>far1",
                         "ground>big1", "ground>slab", "slab>big1", "slab>big2", "slab>ground"}));
}

// The grid tests a column's first entries four at once, reading on past the column's run:
// whatever lies there (here the next column's entry, which the body also meets) must count
// only from its own cell, or the pair comes out twice.
TEST_F(PhysicsTest, EntriesPastAColumnsRunAreLeftToTheirOwnColumn) {
    physics.SetCellSize(1.0f);
    for (int layer : {8, 12}) physics.IgnoreLayerCollision(layer, layer);
    Box("far", {0.5f, 0.5f, 5.5f}, {0.5f, 0.5f, 0.5f}, true, 12);   // cell (0, 5): the grid starts at column 0
    Box("next", {1.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true, 12);  // cell (1, 0)
    Box("wide", {1.0f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.5f}, true, 8);   // columns 0 and 1, row 0
    Sphere("away1", {-30, 0.5f, -30}, 0.2f, true, 8);               // the more bodies, so layer 8 looks in
    Sphere("away2", {30, 0.5f, -30}, 0.2f, true, 8);
    Log hits = StepLog();
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (Log{"next>wide", "wide>next"}));
}

struct GridCase {
    bool farApart;
    bool layered;  // the game's kind of matrix: crowd and bullets meet only the targets
};

class GridTest : public PhysicsFixture<::testing::TestWithParam<GridCase>> {};

// Against a brute-force check of every pair with the same exact tests: the grid (dense, or
// hashed when two groups lie far apart), and the once-per-pair rule must neither lose nor
// repeat a contact. With the layer matrix only the targets are in the grid and the others
// look into it, so the once-per-pair rule must hold across the two as well.
TEST_P(GridTest, FindsExactlyThePairsABruteForceFinds) {
    const bool farApart = GetParam().farApart;
    const bool layered = GetParam().layered;
    constexpr int kLayers[] = {0, 8, 10, 12};
    if (layered) {
        physics.IgnoreLayerCollision(8, 8);
        physics.IgnoreLayerCollision(10, 10);
        physics.IgnoreLayerCollision(8, 10);
        physics.IgnoreLayerCollision(12, 12);
    }
    physics.SetCellSize(1.5f);
    RandomState random(7);
    std::vector<Collider*> colliders;
    std::vector<Vec3> first;
    for (int i = 0; i < 300; ++i) {
        const std::string name = std::to_string(i);
        Vec3 at{random.Range(-15.0f, 15.0f), random.Range(-1.0f, 1.0f), random.Range(-15.0f, 15.0f)};
        if (farApart && i % 2 == 1) at.x += 5000.0f;
        const bool trigger = random.Value() < 0.7f;
        Collider* c = nullptr;
        switch (random.Range(0, 3)) {
            case 0: c = &Sphere(name, at, random.Range(0.1f, 2.0f), trigger); break;
            case 1:
                c = &Box(name, at, {random.Range(0.1f, 3.0f), random.Range(0.1f, 3.0f), random.Range(0.1f, 3.0f)},
                         trigger);
                break;
            default: {
                auto& capsule = Spawn<CapsuleCollider>(name, at, trigger);
                capsule.radius = random.Range(0.1f, 0.6f);
                capsule.height = random.Range(0.2f, 3.0f);
                capsule.direction = random.Range(0, 3);
                c = &capsule;
            }
        }
        if (layered) c->gameObject().SetLayer(kLayers[random.Range(0, 4)]);
        colliders.push_back(c);
        first.push_back(at);
    }
    world.Step(kStep);
    std::vector<WorldShape> before;
    for (Collider* c : colliders) before.push_back(c->worldShape());
    for (Collider* c : colliders) {
        const float speed = random.Value() < 0.5f ? 0.0f : 3.0f;
        c->transform().Translate({random.Range(-speed, speed), 0, random.Range(-speed, speed)});
    }

    std::set<std::pair<std::string, std::string>> expected;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        for (std::size_t j = i + 1; j < colliders.size(); ++j) {
            if (!colliders[i]->isTrigger && !colliders[j]->isTrigger) continue;
            if (physics.GetIgnoreLayerCollision(colliders[i]->gameObject().layer(), colliders[j]->gameObject().layer()))
                continue;
            const WorldShape a = colliders[i]->worldShape();
            const WorldShape b = colliders[j]->worldShape();
            const bool metBefore = ShapesMet(before[i], {}, before[j], {});
            const bool met = ShapesMet(a, a.centre - before[i].centre, b, b.centre - before[j].centre);
            if (met && !metBefore) {
                expected.emplace(colliders[i]->gameObject().name(), colliders[j]->gameObject().name());
            }
        }
    }
    std::multiset<std::pair<std::string, std::string>> found;
    for (const std::string& line : StepLog()) {
        const auto cut = line.find('>');
        std::string a = line.substr(0, cut), b = line.substr(cut + 1);
        if (std::stoi(a) < std::stoi(b)) found.emplace(a, b);  // one side of each contact
    }
    EXPECT_GT(expected.size(), farApart ? 10u : 20u) << "the scene should be busy enough to mean something";
    using PairSet = std::multiset<std::pair<std::string, std::string>>;
    EXPECT_EQ(found, PairSet(expected.begin(), expected.end()));
}

INSTANTIATE_TEST_SUITE_P(Physics, GridTest,
                         ::testing::Values(GridCase{false, false}, GridCase{true, false}, GridCase{false, true},
                                           GridCase{true, true}),
                         [](const auto& test) {
                             return std::string(test.param.farApart ? "HashedCells" : "DenseGrid") +
                                    (test.param.layered ? "WithTargetLayers" : "");
                         });

}  // namespace
}  // namespace physics_test
