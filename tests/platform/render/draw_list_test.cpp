// Gathering a frame: what lands in which batch, and what stays out.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/display/display.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"

using namespace platform;

namespace {

// Builds small scenes, runs GatherDrawables over them and inspects the DrawList it fills: mesh
// instances grouped by mesh and shader, sprites, and the main camera's view. World and list are
// shared within a test, and several tests gather into the same list more than once, so each gather
// has to replace the previous contents instead of adding to them.
class DrawListTest : public ::testing::Test {
protected:
    // Adds to the fixture's world unless another one is passed in. The renderer stays owned by
    // that world.
    MeshRenderer& AddMesh(MeshKind mesh, Vec3 position, Color color = kWhite, World* in = nullptr) {
        GameObject& o = (in ? *in : world).CreateObject("mesh");
        o.transform().SetPosition(position);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.SetColor(color);
        return r;
    }
    World world;
    DrawList list;
};

TEST_F(DrawListTest, RenderersLandInTheirMeshAndShaderBatch) {
    AddMesh(MeshKind::Character, {1, 0, 0}, {1, 0, 0, 1});
    AddMesh(MeshKind::Character, {2, 0, 0}, {0, 1, 0, 1});
    MeshRenderer& gate = AddMesh(MeshKind::Gate, {0, 0, 5});
    // material() gives this renderer a material of its own, so changing the shader moves just the
    // gate from the Lit batch to the Transparent one.
    gate.material().SetShader(Shader::Transparent);
    gate.transform().SetLocalScale({2, 1, 1});

    GatherDrawables(world, list);
    const auto& chars = list.batch(MeshKind::Character, Shader::Lit).instances;
    ASSERT_EQ(chars.size(), 2u);
    // Column 3 of a glm matrix holds the translation, so this reads the instance's position.
    EXPECT_EQ(chars[0].model[3], Vec4(1, 0, 0, 1));
    EXPECT_EQ(chars[1].color, Color(0, 1, 0, 1));
    const auto& gates = list.batch(MeshKind::Gate, Shader::Transparent).instances;
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_EQ(gates[0].model, gate.transform().localToWorldMatrix());
    EXPECT_TRUE(list.batch(MeshKind::Gate, Shader::Lit).instances.empty());
    EXPECT_EQ(list.instanceCount(), 3u);

    // Walks all batches, because an instance filed a second time under another mesh or shader
    // would not show in the lookups above.
    std::size_t seen = 0;
    for (const InstanceBatch& b : list.batches()) {
        seen += b.instances.size();
        if (!b.instances.empty()) {
            EXPECT_TRUE(b.mesh == MeshKind::Character || b.mesh == MeshKind::Gate);
        }
    }
    EXPECT_EQ(seen, 3u);
}

TEST_F(DrawListTest, OnlyActiveEnabledRenderersOfThisWorldDraw) {
    AddMesh(MeshKind::Cube, {0, 0, 0});
    AddMesh(MeshKind::Cube, {1, 0, 0}).SetEnabled(false);
    AddMesh(MeshKind::Cube, {2, 0, 0}).gameObject().SetActive(false);
    // This renderer and its object stay switched on themselves; only the parent is off, which must
    // be enough to hide it.
    MeshRenderer& child = AddMesh(MeshKind::Cube, {3, 0, 0});
    GameObject& parent = world.CreateObject("off parent");
    child.transform().SetParent(&parent.transform());
    parent.SetActive(false);
    MeshRenderer& gone = AddMesh(MeshKind::Cube, {4, 0, 0});
    world.DestroyImmediate(gone.gameObject());
    World other;
    AddMesh(MeshKind::Cube, {5, 0, 0}, kWhite, &other);

    GatherDrawables(world, list);
    const auto& cubes = list.batch(MeshKind::Cube, Shader::Lit).instances;
    // Of the six cubes only the one at x = 0 is left. The others are disabled, inactive, under an
    // inactive parent, destroyed, or in another world.
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_EQ(cubes[0].model[3].x, 0.0f);

    parent.SetActive(true);
    GatherDrawables(world, list);
    // The first cube plus the child. Leftovers from the first gather would make it three.
    EXPECT_EQ(list.batch(MeshKind::Cube, Shader::Lit).instances.size(), 2u) << "and again once switched on";
}

TEST_F(DrawListTest, GatheringASteadySceneReusesItsStorage) {
    for (int i = 0; i < 50; ++i) AddMesh(MeshKind::Bullet, {i, 0, 0});
    GatherDrawables(world, list);
    // Kept only to compare addresses: if a later gather reallocated the batch, data() would
    // normally differ. The size check afterwards rules out instances piling up over the frames.
    const Instance* first = list.batch(MeshKind::Bullet, Shader::Lit).instances.data();
    for (int frame = 0; frame < 3; ++frame) GatherDrawables(world, list);
    EXPECT_EQ(list.batch(MeshKind::Bullet, Shader::Lit).instances.data(), first);
    EXPECT_EQ(list.batch(MeshKind::Bullet, Shader::Lit).instances.size(), 50u);
}

TEST_F(DrawListTest, SpritesCarryShapeTintSizeAndFlips) {
    auto splat = std::make_shared<Sprite>();
    splat->color = {1, 0.5f, 1, 1};
    splat->shape = SpriteShape::Splat2;
    splat->size = {2, 3};
    GameObject& o = world.CreateObject("splat");
    o.transform().SetPosition({0, 0.01f, 4});
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = splat;
    r.color = {0.5f, 0.5f, 0.5f, 0.5f};
    r.flipY = true;
    world.CreateObject("no sprite").AddComponent<SpriteRenderer>();

    GatherDrawables(world, list);
    ASSERT_EQ(list.sprites().size(), 1u) << "a renderer without a sprite draws nothing";
    const SpriteInstance& s = list.sprites()[0];
    EXPECT_EQ(s.shape, SpriteShape::Splat2);
    // Sprite colour times renderer tint, channel by channel: green is 0.5 * 0.5 = 0.25, and the
    // others are 1 * 0.5.
    EXPECT_EQ(s.color, Color(0.5f, 0.25f, 0.5f, 0.5f));
    EXPECT_FALSE(s.flipX);
    EXPECT_TRUE(s.flipY);
    const Vec4 corner = s.model * Vec4(1, 1, 0, 1);  // a unit quad's corner, scaled by the size
    EXPECT_FLOAT_EQ(corner.x, 2.0f);
    // The height of 3 scales the corner's y of 1, then the object's 0.01 is added.
    EXPECT_FLOAT_EQ(corner.y, 3.01f);
    EXPECT_FLOAT_EQ(corner.z, 4.0f);
}

TEST_F(DrawListTest, MainCameraViewComesAlong) {
    DisplayState display;
    // The projection depends on the display's aspect, so one must be bound before a camera is
    // gathered. It is a local, hence the unbinding at the end.
    Display::Bind(&display);
    GatherDrawables(world, list);
    // Without a main camera the view stays empty, and gathering still goes through.
    EXPECT_FALSE(list.camera.has_value());

    GameObject& o = world.CreateObject("cam");
    o.SetTag("MainCamera");
    o.transform().SetPosition({0, 10, -5});
    auto& cam = o.AddComponent<Camera>();
    cam.backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    GatherDrawables(world, list);
    ASSERT_TRUE(list.camera.has_value());
    EXPECT_EQ(list.camera->view, cam.viewMatrix());
    EXPECT_EQ(list.camera->projection, cam.projectionMatrix());
    EXPECT_EQ(list.camera->position, Vec3(0, 10, -5));
    EXPECT_EQ(list.camera->background, cam.backgroundColor);
    Display::Bind(nullptr);
}

TEST_F(DrawListTest, LiveParticlesDrawAsParticleInstancesInWorldSpace) {
    GameObject& o = world.CreateObject("fx");
    o.transform().SetPosition({10, 0, 0});
    auto& ps = o.AddComponent<ParticleSystem>();
    const Particle in[] = {{.position = {1, 2, 3}, .size = 0.5f, .color = {1, 0, 0, 1}},
                           {.position = {0, 0, 0}, .size = 2.0f}};
    ps.SetParticles(in);

    GatherDrawables(world, list);
    const auto& local = list.batch(MeshKind::Particle, Shader::Transparent).instances;
    ASSERT_EQ(local.size(), 2u);
    // The emitter's x of 10 plus the particle's 1 gives 11.
    EXPECT_EQ(local[0].model[3], Vec4(11, 2, 3, 1)) << "local space follows the emitter";
    // The particle's size becomes the scale of the matrix, seen here in the first column.
    EXPECT_EQ(local[0].model[0].x, 0.5f);
    EXPECT_EQ(local[0].color, Color(1, 0, 0, 1));

    ps.simulationSpace = SimulationSpace::World;
    GatherDrawables(world, list);
    // In world space the stored position is used as it is, and the emitter's offset of 10 no
    // longer counts.
    EXPECT_EQ(list.batch(MeshKind::Particle, Shader::Transparent).instances[0].model[3], Vec4(1, 2, 3, 1));
}

}  // namespace
