// World values through parent chains, including the cached world matrices going stale.
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "support/expect_near.h"

using namespace platform;

namespace {

using testkit::ExpectNear;

TEST(TransformTest, ChildrenFollowEveryChangeOfTheirAncestors) {
    World world;
    Transform& a = world.CreateObject("a").transform();
    Transform& b = world.CreateObject("b").transform();
    Transform& c = world.CreateObject("c").transform();
    b.SetParent(&a, false);
    c.SetParent(&b, false);
    c.SetLocalPosition({1, 0, 0});
    ExpectNear(c.position(), {1, 0, 0});
    a.SetLocalPosition({0, 0, 10});  // read, then move the root: the grandchild must follow
    ExpectNear(c.position(), {1, 0, 10});
    b.SetLocalEulerAngles({0, 90, 0});  // +x turns to -z under a quarter turn about y
    ExpectNear(c.position(), {0, 0, 9});
    a.SetLocalScale(Vec3(2.0f));
    ExpectNear(c.position(), {0, 0, 8});
    c.SetPosition({5, 5, 5});
    ExpectNear(c.position(), {5, 5, 5});
    ExpectNear(c.InverseTransformPoint(c.position()), {0, 0, 0});
}

// Members are placed in world space under the moving crowd: the parent's inverse is kept
// between them and must go stale with any change above them.
TEST(TransformTest, PlacingChildrenInWorldSpaceFollowsEveryMoveAbove) {
    World world;
    Transform& root = world.CreateObject("root").transform();
    Transform& crowd = world.CreateObject("crowd").transform();
    crowd.SetParent(&root, false);
    std::vector<Transform*> members;
    for (int i = 0; i < 3; ++i) {
        members.push_back(&world.CreateObject("m").transform());
        members.back()->SetParent(&crowd, false);
    }
    struct Move {
        const char* what;
        void (*apply)(Transform& root, Transform& crowd);
    };
    const Move moves[] = {
        {"nothing", [](Transform&, Transform&) {}},
        {"the crowd moves",
         [](Transform&, Transform& c) {
             c.SetLocalPosition({0, 0, 4});
         }},
        {"the root turns",
         [](Transform& r, Transform&) {
             r.SetLocalEulerAngles({0, 90, 0});
         }},
        {"the root grows", [](Transform& r, Transform&) { r.SetLocalScale(Vec3(2.0f)); }},
        {"the crowd turns by a quaternion",
         [](Transform&, Transform& c) {
             c.SetLocalRotation(EulerToQuat({0, 30, 0}));
         }},
    };
    for (const Move& move : moves) {
        move.apply(root, crowd);
        for (int i = 0; i < 3; ++i) {
            const Vec3 want{static_cast<float>(i), 1.0f, 7.0f};
            members[static_cast<std::size_t>(i)]->SetPosition(want);
            SCOPED_TRACE(move.what);
            ExpectNear(members[static_cast<std::size_t>(i)]->position(), want);
            ExpectNear(crowd.InverseTransformPoint(want), members[static_cast<std::size_t>(i)]->localPosition());
        }
    }
    ExpectNear(crowd.eulerAngles(), {0, 120, 0});
}

TEST(TransformTest, ReparentingKeepsOrDropsTheWorldPlacement) {
    World world;
    Transform& parent = world.CreateObject("p").transform();
    Transform& child = world.CreateObject("c").transform();
    parent.SetPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 45, 0});
    child.SetPosition({1, 2, 3});
    child.SetParent(&parent, true);
    ExpectNear(child.position(), {1, 2, 3});
    child.SetParent(nullptr, false);
    ExpectNear(child.position(), child.localPosition());
    child.SetParent(&parent, false);
    ExpectNear(child.position(), parent.TransformPoint(child.localPosition()));
    world.DestroyImmediate(parent.gameObject());
    EXPECT_EQ(world.objectCount(), 0u) << "children go with their parent";
}

TEST(TransformTest, EulerAnglesRoundTripThroughQuaternions) {
    for (Vec3 e : {Vec3(0, 0, 0), Vec3(30, 45, 60), Vec3(350, 10, 200), Vec3(80, 270, 5)}) {
        const Quat q = EulerToQuat(e);
        const Quat back = EulerToQuat(QuatToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
    World world;
    Transform& t = world.CreateObject("t").transform();
    t.LookAt({10, 0, 10});
    EXPECT_NEAR(t.eulerAngles().y, 45.0f, 1e-3f);
    ExpectNear(t.forward(), glm::normalize(Vec3(1, 0, 1)));
}

}  // namespace
