// The step keeps shapes and bounds between steps: what it reads again, and the cells it
// computes four at a time, must give what reading everything every step gives.
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "platform/physics/geometry.h"
#include "platform/physics/trigger_grid.h"
#include "platform/sys/random.h"
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using Log = std::vector<std::string>;

TEST(TriggerGridTest, SpanOfGivesTheCellOfEachCoordinate) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f,     -0.0f,    1e-7f,    -1e-7f,   1.5f,     -1.5f,    2.0f,    -2.0f,
                            -2.0001f, 3.9999f,  65532.5f, 65533.0f, 65534.0f, 65535.5f, 65536.f, -65532.f,
                            -65533.f, -65534.f, -65535.f, 1e9f,     -1e9f,    kInf,     -kInf,   kNan};
    for (const float cell : {2.0f, 0.3f}) {
        TriggerGrid grid;
        grid.SetCellSize(cell);
        for (const float a : values) {
            for (const float b : {values[4], values[7], values[23], a}) {
                const TriggerGrid::Span s = grid.SpanOf({a, 0, b}, {b, 0, a});
                EXPECT_EQ(s.x0, grid.Cell(a)) << a << " at cell " << cell;
                EXPECT_EQ(s.z0, grid.Cell(b)) << b << " at cell " << cell;
                EXPECT_EQ(s.x1, grid.Cell(b)) << b << " at cell " << cell;
                EXPECT_EQ(s.z1, grid.Cell(a)) << a << " at cell " << cell;
            }
            if (std::isfinite(a) && std::abs(a / cell) < 30000.0f) {
                EXPECT_EQ(grid.Cell(a), static_cast<std::int32_t>(std::floor(a * (1.0f / cell)))) << a;
            }
        }
    }
}

// The step bounds a swept shape three lanes at once; it must give SweptBounds' very bits,
// signed zeros included, and NaN where it gives NaN (a wrong operand order in a min or max
// changes both). A NaN's sign is left to the compiler, which may swap an addition's operands.
TEST(TriggerGridTest, SweepGivesSweptBoundsBitForBit) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 0.25f, -1.5f, 3.0f, 1e9f, -kInf, kInf, kNan, -kNan};
    TriggerGrid grid;
    grid.SetCellSize(0.7f);
    auto same = [](Vec3 a, Vec3 b) {
        for (int k = 0; k < 3; ++k) {
            if (std::isnan(a[k]) != std::isnan(b[k])) return false;
            if (!std::isnan(a[k]) && std::memcmp(&a[k], &b[k], sizeof(float)) != 0) return false;
        }
        return true;
    };
    RandomState random(3);
    auto pick = [&] { return values[random.Range(0, static_cast<int>(std::size(values)))]; };
    for (int i = 0; i < 5000; ++i) {
        WorldShape shape{ShapeKind::Capsule, {pick(), pick(), pick()}, {pick(), pick(), pick()}, pick()};
        const Vec3 motion{pick(), pick(), pick()};
        Vec3 lo, hi;
        SweptBounds(shape, motion, lo, hi);
        TriggerGrid::Bounds box;
        const TriggerGrid::Span s = grid.Sweep(shape.centre, shape.extent, shape.radius, motion, box);
        const TriggerGrid::Span expected = grid.SpanOf(lo, hi);
        ASSERT_TRUE(same(box.lo, lo) && same(box.hi, hi)) << i;
        ASSERT_EQ(std::memcmp(&s, &expected, sizeof s), 0) << i;
    }
}

// A parent moving its child is a move of the child's collider, however often it happens
// between steps, and whether or not anything has read the child since.
TEST_F(PhysicsTest, AParentsMoveReachesTheStepThroughItsChild) {
    Box("gate", {0, 0, 10}, {4, 2, 0.5f});
    GameObject& crowd = world.CreateObject("crowd");
    auto& member = Sphere("member", {0, 0, 0}, 0.3f, false);
    member.transform().SetParent(&crowd.transform());
    EXPECT_EQ(StepLog(), Log{});

    crowd.transform().SetPosition({0, 0, 4});
    crowd.transform().SetPosition({0, 0, 10});
    EXPECT_EQ(StepLog(), (Log{"gate>member", "member>gate"}));
    EXPECT_EQ(StepLog(), Log{}) << "still inside";
    crowd.transform().SetPosition({30, 0, 10});
    EXPECT_EQ(StepLog(), Log{});
    crowd.transform().SetPosition({0, 0, 10});
    EXPECT_EQ(StepLog(), (Log{"gate>member", "member>gate"}));
}

// A collider that swept over another and then stands still must not meet it again, also when
// a collider that moved with it was switched off meanwhile: the step counts those to know
// whether anything is left to settle, and one that did not move must not count.
TEST_F(PhysicsTest, ASweepEndsWhenTheColliderStopsWhileOthersSwitchOff) {
    Box("wall", {0, 0, 10}, {20, 2, 0.2f}, false);
    auto& runner = Sphere("runner", {0, 0, 5}, 0.1f);
    auto& bullet = Sphere("bullet", {3, 0, 5}, 0.1f);
    auto& standing = Sphere("standing", {-3, 0, 0}, 0.1f);
    EXPECT_EQ(StepLog(), Log{});
    runner.transform().SetPosition({0, 0, 15});
    bullet.transform().SetPosition({3, 0, 6});
    EXPECT_EQ(StepLog(), (Log{"wall>runner", "runner>wall"}));
    bullet.gameObject().SetActive(false);
    standing.gameObject().SetActive(false);
    EXPECT_EQ(StepLog(), Log{}) << "the runner stands beyond the wall";
}

// Colliders on one object share its transform's watch, held by whichever was read last: a
// move must reach every one of them, also once one has switched off and on again.
TEST_F(PhysicsTest, EveryColliderOnAMovingObjectIsReadAgain) {
    Box("left gate", {-5, 0, 10}, {1, 2, 0.5f}, false);
    Box("right gate", {5, 0, 10}, {1, 2, 0.5f}, false);
    auto& body = Sphere("runner", {-5, 0, 0}, 0.3f);
    auto& arm = body.gameObject().AddComponent<SphereCollider>();
    arm.isTrigger = true;
    arm.radius = 0.3f;
    arm.center = {10, 0, 0};
    const Log both{"left gate>runner", "runner>left gate", "right gate>runner", "runner>right gate"};
    EXPECT_EQ(StepLog(), Log{});
    Transform& t = body.transform();
    t.SetPosition({-5, 0, 10});
    EXPECT_EQ(StepLog(), both);
    t.SetPosition({-5, 0, 0});
    EXPECT_EQ(StepLog(), Log{});

    body.SetEnabled(false);
    t.SetPosition({-5, 0, 10});
    EXPECT_EQ(StepLog(), (Log{"right gate>runner", "runner>right gate"})) << "the arm alone";
    t.SetPosition({-5, 0, 0});
    EXPECT_EQ(StepLog(), Log{});

    body.SetEnabled(true);
    EXPECT_EQ(StepLog(), Log{});
    t.SetPosition({-5, 0, 10});
    EXPECT_EQ(StepLog(), both);
}

// Scaled, turned and offset shapes, some under moving parents, against a brute force over
// worldShape(): the step's own read of a shape must be the same shape.
TEST_F(PhysicsTest, ShapesReadByTheStepAreTheShapesTheCollidersGive) {
    physics.SetCellSize(1.5f);
    RandomState random(11);
    std::vector<GameObject*> parents;
    for (int i = 0; i < 4; ++i) {
        GameObject& p = world.CreateObject("parent" + std::to_string(i));
        p.transform().SetPosition({random.Range(-3.0f, 3.0f), 0, random.Range(-3.0f, 3.0f)});
        p.transform().SetEulerAngles({0, random.Range(0.0f, 360.0f), 0});
        p.transform().SetLocalScale(Vec3(random.Range(0.5f, 1.5f)));
        parents.push_back(&p);
    }
    std::vector<Collider*> colliders;
    for (int i = 0; i < 200; ++i) {
        const std::string name = std::to_string(i);
        const Vec3 at{random.Range(-12.0f, 12.0f), random.Range(-1.0f, 1.0f), random.Range(-12.0f, 12.0f)};
        const bool trigger = random.Value() < 0.6f;
        Collider* c = nullptr;
        switch (random.Range(0, 3)) {
            case 0: c = &Sphere(name, at, random.Range(0.1f, 1.5f), trigger); break;
            case 1:
                c = &Box(name, at, {random.Range(0.2f, 2.5f), random.Range(0.2f, 2.5f), random.Range(0.2f, 2.5f)},
                         trigger);
                break;
            default: {
                auto& capsule = Spawn<CapsuleCollider>(name, at, trigger);
                capsule.radius = random.Range(0.1f, 0.5f);
                capsule.height = random.Range(0.2f, 3.0f);
                capsule.direction = random.Range(0, 3);
                c = &capsule;
            }
        }
        Transform& t = c->transform();
        switch (random.Range(0, 4)) {
            case 0:
                t.SetLocalScale({random.Range(-2.0f, 2.0f), random.Range(0.5f, 2.0f), random.Range(-2.0f, 2.0f)});
                break;
            case 1: t.SetEulerAngles({0, random.Range(0.0f, 360.0f), 0}); break;
            case 2: t.SetEulerAngles({random.Range(0.0f, 90.0f), random.Range(0.0f, 360.0f), 0}); break;
            default: break;
        }
        if (random.Value() < 0.3f) c->center = {random.Range(-0.5f, 0.5f), 0, random.Range(-0.5f, 0.5f)};
        if (random.Value() < 0.25f) t.SetParent(&parents[static_cast<std::size_t>(random.Range(0, 4))]->transform());
        colliders.push_back(c);
    }
    world.Step(kStep);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<WorldShape> before;
        for (Collider* c : colliders) before.push_back(c->worldShape());
        for (GameObject* p : parents)
            p->transform().Translate({random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f)});
        for (Collider* c : colliders) {
            if (random.Value() < 0.5f)
                c->transform().Translate({random.Range(-2.0f, 2.0f), 0, random.Range(-2.0f, 2.0f)});
        }
        std::set<std::pair<std::string, std::string>> expected;
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            for (std::size_t j = i + 1; j < colliders.size(); ++j) {
                if (!colliders[i]->isTrigger && !colliders[j]->isTrigger) continue;
                const WorldShape a = colliders[i]->worldShape();
                const WorldShape b = colliders[j]->worldShape();
                const bool metBefore = ShapesMet(before[i], {}, before[j], {});
                const bool met = ShapesMet(a, a.centre - before[i].centre, b, b.centre - before[j].centre);
                if (met && !metBefore)
                    expected.emplace(colliders[i]->gameObject().name(), colliders[j]->gameObject().name());
            }
        }
        std::set<std::pair<std::string, std::string>> found;
        for (const std::string& line : StepLog()) {
            const auto cut = line.find('>');
            std::string a = line.substr(0, cut), b = line.substr(cut + 1);
            if (std::stoi(a) < std::stoi(b)) found.emplace(a, b);
        }
        EXPECT_GT(expected.size(), 5u) << "the scene should be busy enough to mean something";
        EXPECT_EQ(found, expected);
    }
}

}  // namespace
}  // namespace physics_test
