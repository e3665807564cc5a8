// Camera projections against the scene's axes: +x right, +y up, the camera looking along +z.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/display/display.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "support/expect_near.h"

using namespace platform;

namespace {

// Projects points through cameras in a small world and checks them against numbers worked out by
// hand for a 1080 by 1920 display. The fixture binds its own display and makes its world current
// before each test, because Camera::aspect() and Camera::main() are static and are handed neither.
// Tests then create cameras through MakeCamera and compare screen points, world points, rays and
// matrices.
constexpr float kEps = 1e-3f;

void ExpectNearEps(Vec3 a, Vec3 b, float eps = kEps) { testkit::ExpectNear(a, b, eps); }

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Display::Bind(&display);
        World::SetCurrent(&world);
    }
    // The bound display is a member of the fixture, so a pointer left behind would dangle once the
    // test is over.
    void TearDown() override { Display::Bind(nullptr); }

    // The world owns the object, so the returned reference lasts only until that object is
    // destroyed. The default tag makes the camera a candidate for Camera::main().
    Camera& MakeCamera(Vec3 position, Vec3 euler = Vec3(0.0f), std::string tag = "MainCamera") {
        GameObject& o = world.CreateObject("cam");
        o.SetTag(std::move(tag));
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }

    DisplayState display{.width = 1080, .height = 1920};
    World world;
};

TEST_F(CameraTest, WorldPointsLandWhereTheSceneAxesSay) {
    Camera& cam = MakeCamera({0, 0, -10});
    const Vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
    // Half of 1080 and half of 1920, since the origin lies straight ahead of an unturned camera.
    EXPECT_NEAR(centre.x, 540.0f, kEps);
    EXPECT_NEAR(centre.y, 960.0f, kEps);
    EXPECT_NEAR(centre.z, 10.0f, kEps) << "z is the depth in front of the camera";

    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 0}).x, 540.0f) << "+x is to the right";
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 0}).y, 960.0f) << "+y is up, with the origin at the bottom";
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -20}).z, 0.0f) << "behind the camera";

    // The vertical field of view spans the screen height: the top edge at depth d is d*tan(30°).
    const float top = 10.0f * std::tan(glm::radians(30.0f));
    // top is about 5.77, which fills the upper 960 pixels. One unit is then about 166 pixels, so
    // rounding is magnified and needs the wider tolerance. The test relies on a default field of
    // view of 60°.
    EXPECT_NEAR(cam.WorldToScreenPoint({0, top, 0}).y, 1920.0f, 0.05f);
}

TEST_F(CameraTest, TurnedCameraKeepsItsOwnRightAndUp) {
    Camera& cam = MakeCamera({3, 2, 1}, {20, 70, 0});
    const Transform& t = cam.transform();
    // Built from the camera's own axes, so it must hit the screen centre at depth 8 whatever the
    // rotation. A mirrored view would still pass that check, hence the steps to the right and up
    // below.
    const Vec3 ahead = t.position() + t.forward() * 8.0f;
    ExpectNearEps(cam.WorldToScreenPoint(ahead), {540, 960, 8});
    EXPECT_GT(cam.WorldToScreenPoint(ahead + t.right()).x, 540.0f);
    EXPECT_GT(cam.WorldToScreenPoint(ahead + t.up()).y, 960.0f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    // x and y are pixels and z is depth in world units. The first and third entries are opposite
    // corners of the screen.
    const Vec3 screens[] = {{0, 0, 0.3f}, {540, 960, 5}, {1080, 1920, 50}, {100, 1500, 12.5f}};
    for (bool ortho : {false, true}) {
        Camera& cam = MakeCamera({-2, 4, 7}, {35, -120, 10});
        cam.orthographic = ortho;
        for (Vec3 s : screens) {
            SCOPED_TRACE(::testing::Message() << (ortho ? "orthographic " : "perspective ") << s.x << "," << s.y);
            ExpectNearEps(cam.WorldToScreenPoint(cam.ScreenToWorldPoint(s)), s, 0.05f);
        }
        ExpectNearEps(cam.ScreenToWorldPoint(cam.WorldToScreenPoint({1, 2, 3})), {1, 2, 3});
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughThePoint) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera& cam = MakeCamera({0, 5, -10}, {25, 10, 0});
        cam.orthographic = ortho;
        const Transform& t = cam.transform();

        const Ray centre = cam.ScreenPointToRay({540, 960});
        ExpectNearEps(centre.origin, t.position() + t.forward() * cam.nearClipPlane);
        ExpectNearEps(centre.direction, t.forward());

        // An off-centre target. Its depth is dropped when the ray is made, so the pixel alone has
        // to lead back to the point.
        const Vec3 target{2, 1, 4};
        const Vec3 s = cam.WorldToScreenPoint(target);
        const Ray ray = cam.ScreenPointToRay({s.x, s.y});
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, kEps);
        // Measured from the ray's own origin, because an orthographic ray does not start from the
        // camera's position.
        const Vec3 toTarget = glm::normalize(target - ray.origin);
        EXPECT_NEAR(glm::dot(toTarget, ray.direction), 1.0f, 1e-5f);
    }
}

TEST_F(CameraTest, ProjectionFollowsTheBoundDisplayAndGlDepthRange) {
    Camera& cam = MakeCamera({0, 0, 0});
    EXPECT_FLOAT_EQ(Camera::aspect(), 1080.0f / 1920.0f);
    // Changes the bound display in place, without binding again: 2400 / 1200 must show up as 2 at
    // the next call.
    display.width = 2400;
    display.height = 1200;
    EXPECT_FLOAT_EQ(Camera::aspect(), 2.0f);

    // The host draws with OpenGL's clip space: near → -1, far → +1.
    for (bool ortho : {false, true}) {
        cam.orthographic = ortho;
        const Mat4 pv = cam.projectionMatrix() * cam.viewMatrix();
        const Vec4 n = pv * Vec4(0, 0, cam.nearClipPlane, 1);
        const Vec4 f = pv * Vec4(0, 0, cam.farClipPlane, 1);
        EXPECT_NEAR(n.z / n.w, -1.0f, kEps);
        EXPECT_NEAR(f.z / f.w, 1.0f, kEps);
    }
    // Landscape, twice as wide: the top edge's height reaches half way to the side.
    cam.orthographic = false;
    const float top = 10.0f * std::tan(glm::radians(30.0f));
    EXPECT_NEAR(cam.WorldToScreenPoint({top, 0, 10}).x, 1800.0f, 0.5f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    MakeCamera({0, 0, 0}, {}, "Untagged");
    EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are not main";

    Camera& off = MakeCamera({1, 0, 0});
    off.SetEnabled(false);
    Camera& hidden = MakeCamera({2, 0, 0});
    hidden.gameObject().SetActive(false);
    Camera& first = MakeCamera({3, 0, 0});
    MakeCamera({4, 0, 0});
    EXPECT_EQ(Camera::main(), &first);

    {
        World other;
        GameObject& o = other.CreateObject("elsewhere");
        o.SetTag("MainCamera");
        Camera& there = o.AddComponent<Camera>();
        EXPECT_EQ(Camera::MainIn(other), &there);
        EXPECT_EQ(Camera::main(), &first) << "another world's camera is not this world's main";
    }
    hidden.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &first) << "re-activated later, so it comes after";
    // The camera at x = 4 is now ahead of the re-activated one at x = 2, so it takes over.
    world.DestroyImmediate(first.gameObject());
    EXPECT_EQ(Camera::main()->transform().position().x, 4.0f);
}

}  // namespace
