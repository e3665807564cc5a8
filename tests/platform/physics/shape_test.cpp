// World shapes from transforms, the exact pair tests, and ray casts.
#include <cmath>

#include "platform/physics/geometry.h"
#include "platform/physics/physics_registration.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "support/expect_near.h"
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

using testkit::ExpectNear;

// Checks the geometry beneath the trigger step and ray casts, from the outside in. Collider fields
// and transforms are turned into world shapes, hand-built shapes then go straight to the pair test
// and the ray test, and rays are also cast through a populated world, where masks, range and
// active state matter. The last test builds colliders from a JSON template and reads their fields
// back. Expected values are worked out by hand, so a change in how extent or radius is defined
// shows up here first.
TEST_F(PhysicsTest, WorldShapesFollowScaleRotationAndOffset) {
    auto& sphere = Sphere("s", {1, 2, 3}, 0.5f);
    // A sphere stays a sphere under uneven scale, taking the largest factor: 0.5 * 3 = 1.5.
    sphere.transform().SetLocalScale({1, 3, 2});
    EXPECT_FLOAT_EQ(sphere.worldShape().radius, 1.5f);

    auto& box = Box("b", {0, 0, 0}, {4, 1, 0.2f});
    box.center = {0, 0, 1};
    // World boxes carry no rotation, only half sizes along the world axes. The quarter turn swaps
    // x and z, so size (4, 1, 0.2) gives extent (0.1, 0.5, 2), and the local offset (0, 0, 1)
    // lands on x.
    box.transform().SetEulerAngles({0, 90, 0});
    ExpectNear(box.worldShape().extent, {0.1f, 0.5f, 2.0f});
    ExpectNear(box.worldShape().centre, {1, 0, 0});

    GameObject& parent = world.CreateObject("parent");
    parent.transform().SetLocalScale(Vec3(2.0f));
    auto& lying = Spawn<CapsuleCollider>("lying", {});
    lying.radius = 0.5f;
    lying.height = 4.0f;
    lying.direction = 2;
    // The child takes on the parent's scale of 2, so radius is 1 and height 8. The extent leaves
    // out the cap: 8 / 2 - 1 = 3, along z for direction 2.
    lying.transform().SetParent(&parent.transform(), false);
    EXPECT_FLOAT_EQ(lying.worldShape().radius, 1.0f);
    ExpectNear(lying.worldShape().extent, {0, 0, 3});

    auto& standing = Spawn<CapsuleCollider>("standing", {});
    // Turning about its own long axis leaves the segment as it was; the pitch below swings it from
    // y to z.
    standing.transform().SetEulerAngles({0, 45, 0});
    ExpectNear(standing.worldShape().extent, {0, 0.5f, 0});
    standing.transform().SetEulerAngles({90, 0, 0});
    ExpectNear(standing.worldShape().extent, {0, 0, 0.5f});
}

struct MeetCase {
    const char* what;
    WorldShape a;
    // Motion is the displacement that ended at the shape's centre, so the sweep starts at centre -
    // motion: centre 3 with motion 6 runs from -3 to 3.
    Vec3 motionA;
    WorldShape b;
    Vec3 motionB;
    bool meet;
};

WorldShape S(Vec3 c, float r) { return {ShapeKind::Sphere, c, Vec3(0.0f), r}; }
// e reaches from the centre to one end of the core segment, caps excluded, so the whole length is
// 2 * (|e| + r).
WorldShape C(Vec3 c, Vec3 e, float r) { return {ShapeKind::Capsule, c, e, r}; }
WorldShape B(Vec3 c, Vec3 e) { return {ShapeKind::Box, c, e, 0.0f}; }

TEST(ShapesMetTest, ExactTestsForEveryPairingStillAndMoving) {
    const Vec3 still{0.0f};
    // Exact contact counts as meeting. The corner rows tell a rounded test from a boxy one: (1.5,
    // 1.5) lies 0.707 from the corner (1, 1), beyond radius 0.6 but within 0.75. For crossing
    // paths the time matters: in the row with different moments the centres come no closer than
    // 1.41, while the radii add up to 1.
    const MeetCase cases[] = {
        {"spheres touching", S({0, 0, 0}, 0.5f), still, S({1, 0, 0}, 0.5f), still, true},
        {"spheres apart", S({0, 0, 0}, 0.5f), still, S({1.01f, 0, 0}, 0.5f), still, false},
        {"sphere off a box corner (rounded, not boxy)", S({1.5f, 1.5f, 0}, 0.6f), still, B({}, Vec3(1)), still, false},
        {"sphere on a box corner", B({}, Vec3(1)), still, S({1.5f, 1.5f, 0}, 0.75f), still, true},
        {"sphere beside a capsule's side", S({0.9f, 0.8f, 0}, 0.5f), still, C({}, {0, 1, 0}, 0.5f), still, true},
        {"sphere above a capsule's cap", C({}, {0, 1, 0}, 0.5f), still, S({0.6f, 1.9f, 0}, 0.5f), still, false},
        {"crossed capsules", C({0, 0, 0}, {1, 0, 0}, 0.1f), still, C({0, 0.15f, 0}, {0, 0, 1}, 0.1f), still, true},
        {"capsule over a box", C({0, 1.35f, 0}, {2, 0, 0}, 0.3f), still, B({}, Vec3(1)), still, false},
        {"capsule into a box", B({}, Vec3(1)), still, C({0, 1.25f, 0}, {2, 0, 0}, 0.3f), still, true},
        {"boxes sharing a face", B({}, Vec3(1)), still, B({2, 0, 0}, Vec3(1)), still, true},
        {"boxes apart", B({}, Vec3(1)), still, B({2.1f, 0, 0}, Vec3(1)), still, false},
        {"sphere swept through a sphere", S({3, 0, 0}, 0.1f), {6, 0, 0}, S({}, 0.1f), still, true},
        {"box swept through a box", B({3, 0, 0}, Vec3(0.1f)), {6, 0, 0}, B({}, Vec3(0.1f)), still, true},
        {"side by side at one speed never meet", S({1, 0, 0}, 0.4f), {5, 0, 0}, S({1, 0, 1}, 0.4f), {5, 0, 0}, false},
        {"paths crossing at different moments", S({2, 0, 0}, 0.5f), {4, 0, 0}, S({0, 0, 0}, 0.5f), {0, 0, 4}, false},
        {"paths crossing at one moment", S({2, 0, 0}, 0.5f), {4, 0, 0}, S({0, 0, 2}, 0.5f), {0, 0, 4}, true},
        {"capsule swept sideways over a post",
         C({0, 0, 3}, {2, 0, 0}, 0.05f),
         {0, 0, 6},
         C({}, {0, 1, 0}, 0.05f),
         still,
         true},
    };
    for (const MeetCase& c : cases) {
        EXPECT_EQ(ShapesMet(c.a, c.motionA, c.b, c.motionB), c.meet) << c.what;
        // The answer must not depend on argument order, though mixed kinds may be handled in one
        // order only.
        EXPECT_EQ(ShapesMet(c.b, c.motionB, c.a, c.motionA), c.meet) << c.what << " (reversed)";
    }
}

TEST_F(PhysicsTest, RaycastFindsTheFirstHitOnTheMask) {
    auto& sphere = Sphere("sphere", {5, 0, 0}, 0.5f, true, 1);
    Box("box", {10, 0, 0}, Vec3(1), false, 2);
    auto& capsule = Spawn<CapsuleCollider>("capsule", {15, 0, 0}, false, 3);
    capsule.direction = 0;  // lying along the ray: its cap comes first

    RaycastHit hit;
    // Distance is in world units, not multiples of the direction's length: 4.5 here, not 2.25.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, 100, hit));  // direction need not be unit
    EXPECT_EQ(hit.collider, &sphere);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    ExpectNear(hit.point, {4.5f, 0, 0});
    ExpectNear(hit.normal, {-1, 0, 0});

    // The mask has one bit per layer; clearing bit 1 hides the sphere, leaving the box face at 10
    // - 0.5.
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100, hit, ~(1 << 1)));
    EXPECT_EQ(hit.collider->gameObject().name(), "box");
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100, hit, 1 << 3));
    EXPECT_FLOAT_EQ(hit.distance, 14.0f);
    // The range stops just short of the sphere's surface at 4.5.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 4.4f, hit));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {-1, 0, 0}, 100, hit));

    ASSERT_TRUE(physics.Raycast({5, 0, 0}, {1, 0, 0}, 100, hit)) << "a ray from inside skips that shape";
    EXPECT_EQ(hit.collider->gameObject().name(), "box");

    std::vector<RaycastHit> all;
    Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, &sphere);
    EXPECT_EQ(all[2].collider, &capsule);

    sphere.gameObject().SetActive(false);
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "box") << "switched-off colliders are not hit";
}

TEST(RayShapeTest, CapsuleSideAndCaps) {
    // The straight side spans y from -1 to 1 and the caps reach 1.5, which is why the ray at 1.6
    // misses.
    const WorldShape upright = C({}, {0, 1, 0}, 0.5f);
    struct Case {
        Vec3 origin, direction;
        float distance;  // < 0: miss
    };
    const Case cases[] = {
        {{-3, 0.5f, 0}, {1, 0, 0}, 2.5f},   // side
        {{0, 5, 0}, {0, -1, 0}, 3.5f},      // straight down onto the top cap
        {{-3, 1.3f, 0}, {1, 0, 0}, 2.6f},   // top cap off its centre: x = -sqrt(0.25 - 0.09)
        {{-3, 1.6f, 0}, {1, 0, 0}, -1.0f},  // just above
        {{0, 0.5f, 0}, {1, 0, 0}, -1.0f},   // from inside
    };
    for (const Case& c : cases) {
        const auto hit = RayShape(upright, c.origin, c.direction);
        ASSERT_EQ(hit.has_value(), c.distance >= 0);
        // Rows that expect a miss have no distance to compare.
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        }
    }
}

TEST(PhysicsRegistrationTest, TemplatesSetEveryColliderField) {
    // Registration comes before the build, which has to find the component types by the names in
    // the JSON.
    RegisterPhysicsComponents(ComponentRegistry::Instance());
    World world;
    Template t{"t", "t.json", Json::parse(R"({"name": "Gate", "components": [
        {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 0.5]},
        {"type": "SphereCollider", "radius": 0.25},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 2}]})")};
    GameObject& o = SceneBuilder::BuildTemplate(world, t, nullptr);
    world.ActivateTree({&o});
    const auto* box = o.GetComponent<BoxCollider>();
    // Stops the test on null, before the pointer is read below.
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->center, Vec3(0, 1, 0));
    EXPECT_EQ(box->size, Vec3(4, 2, 0.5f));
    EXPECT_FLOAT_EQ(o.GetComponent<SphereCollider>()->radius, 0.25f);
    const auto* capsule = o.GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->height, 1.8f);
    EXPECT_EQ(capsule->direction, 2);
    EXPECT_EQ(PhysicsWorld::Of(world).colliderCount(), 3u);
}

}  // namespace
}  // namespace physics_test
