// Materials and sprites as resources, and how renderers share or copy them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/audio/temp_dir.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_components.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"

using namespace platform;
using platform::testing::TempDir;

namespace {

// A resource folder of the test's own; the caches are dropped with it.
class RenderAssets {
public:
    // The old root is saved in the initialiser list, before the body replaces it, so the
    // destructor can put it back.
    RenderAssets() : previousRoot_(Resources::Root()) { Resources::SetRoot(dir_.path().string()); }
    // Loaded assets are cached by path, and tests reuse the same paths for files in different
    // folders. Without clearing, a later test could be handed an asset read from an earlier
    // folder. The root is restored before the members, and with them the folder, are destroyed.
    ~RenderAssets() {
        Materials::ClearCache();
        Sprites::ClearCache();
        Resources::SetRoot(previousRoot_);
    }
    // A copy would clear the caches and reset the root a second time, possibly while the first
    // object was still in use.
    RenderAssets(const RenderAssets&) = delete;
    RenderAssets& operator=(const RenderAssets&) = delete;

    // Writes assets/<path>.json.
    void Write(const std::string& path, const std::string& json) const {
        const auto file = dir_.path() / (path + ".json");
        // Paths such as Materials/Bonus/Bonus 1 contain folders that do not exist yet, and opening
        // the stream would not create them.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file can be loaded straight away.
        std::ofstream(file) << json;
    }

private:
    TempDir dir_;
    std::string previousRoot_;
};

// Gives the tests a field holding a list of sprites, to check how paths, nulls and errors inside
// an array are handled.
struct SpriteList : Component {
    std::vector<SpriteRef> sprites;
};

class MaterialTest : public ::testing::Test {
protected:
    // Templates name components by their registered type, so registration has to come before the
    // first Build. It runs before each test on one shared registry, which therefore has to accept
    // the same names again.
    void SetUp() override {
        RegisterRenderComponents(ComponentRegistry::Instance());
        ComponentRegistry::Instance().Register<SpriteList>("SpriteList").Field("sprites", &SpriteList::sprites);
        assets.Write("Materials/Bonus/Bonus 1", R"({"name": "Bonus One", "color": "#ff8800", "shader": "Unlit"})");
        assets.Write("Materials/Plain", R"({"color": [0, 0, 1]})");
        assets.Write("Sprites/Splat", R"({"name": "Splat", "color": "#00ff00", "shape": "splat1", "size": [2, 3]})");
        assets.Write("Sprites/Dot", R"({"shape": "circle"})");
    }

    // Builds one object from JSON text. Content that parses but does not fit the components comes
    // out as a LoadError.
    GameObject& Build(const std::string& json) {
        Template t{"t", "t.json", Json::parse(json)};
        return Instantiate(t);
    }

    // Declared before the world so that it is destroyed after it: renderers release their
    // materials and sprites before the caches are cleared.
    RenderAssets assets;
    World world;
};

TEST_F(MaterialTest, LoadsOnceAndSharesOneObjectPerPath) {
    const MaterialRef bonus = Materials::Load("Materials/Bonus/Bonus 1");
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->name(), "Bonus One");
    // Hex 88 is 136, so green is 136 / 255. A colour without an alpha part gets alpha 1.
    EXPECT_EQ(bonus->color(), Color(1.0f, 136.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(bonus->shader(), Shader::Unlit);
    EXPECT_EQ(bonus->path(), "Materials/Bonus/Bonus 1");
    // Compares pointers, so an equal but separately loaded material would fail.
    EXPECT_EQ(Materials::Load("Materials/Bonus/Bonus 1"), bonus);

    const MaterialRef plain = Materials::Load("Materials/Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name(), "Plain") << "the name defaults to the last step of the path";
    EXPECT_EQ(plain->shader(), Shader::Lit);

    const SpriteRef splat = Sprites::Load("Sprites/Splat");
    ASSERT_NE(splat, nullptr);
    EXPECT_EQ(splat->shape, SpriteShape::Splat1);
    EXPECT_EQ(splat->size, Vec2(2, 3));
    EXPECT_EQ(Sprites::Load("Sprites/Dot")->name, "Dot");
}

TEST_F(MaterialTest, BrokenAssetsFailWithFileAndPlace) {
    assets.Write("Materials/BadColor", R"({"color": "orange"})");
    assets.Write("Materials/BadShader", R"({"shader": "Toon"})");
    assets.Write("Materials/Extra", R"({"colour": "#ffffff"})");
    assets.Write("Materials/NotJson", R"({"color": )");
    assets.Write("Sprites/BadShape", R"({"shape": "blob"})");
    struct Case {
        bool sprite;
        const char* path;
        const char* mentions;
    };
    // Each entry gives a fragment the error must contain. Where a field is at fault, that includes
    // its place in the JSON, such as /color.
    const Case cases[] = {
        {false, "Materials/Missing", "no material 'Materials/Missing'"},
        {false, "Materials/BadColor", "BadColor.json: /color: expected a colour"},
        {false, "Materials/BadShader", "/shader: unknown value 'Toon'"},
        {false, "Materials/Extra", "unknown field 'colour'"},
        {false, "Materials/NotJson", "not valid JSON"},
        {true, "Sprites/BadShape", "/shape: unknown value 'blob'"},
        {true, "Sprites/Missing", "no sprite 'Sprites/Missing'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Fresh for each case, so a message from the previous one cannot satisfy the check.
        std::string error;
        const bool loaded =
            c.sprite ? Sprites::TryLoad(c.path, error) != nullptr : Materials::TryLoad(c.path, error) != nullptr;
        // TryLoad reports failure by returning null and filling in the error text.
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(MaterialTest, EachRendererRecolouredGetsItsOwnCopy) {
    const std::string slab = R"({"name": "Slab", "components": [
        {"type": "MeshRenderer", "mesh": "Step", "material": "Materials/Bonus/Bonus 1"}]})";
    auto& a = *Build(slab).GetComponent<MeshRenderer>();
    auto& b = *Build(slab).GetComponent<MeshRenderer>();
    const MaterialRef shared = a.sharedMaterial();
    ASSERT_NE(shared, nullptr);
    // Two separate builds of the same path end up with the one cached material.
    EXPECT_EQ(b.sharedMaterial(), shared);
    EXPECT_EQ(a.mesh, MeshKind::Step);
    EXPECT_FALSE(a.hasOwnMaterial()) << "no copy until someone asks for one";

    // The first call to material() makes the copy. Later calls return that same copy, so the black
    // set here is still there on the next lines.
    a.material().SetColor(kBlack);
    EXPECT_EQ(a.color(), kBlack);
    EXPECT_EQ(a.material().name(), "Bonus One");
    EXPECT_EQ(a.shader(), Shader::Unlit) << "the copy keeps the asset's shader";
    // Neither the other renderer nor the asset may pick up the black.
    EXPECT_EQ(b.color(), shared->color());
    EXPECT_EQ(shared->color(), Color(1.0f, 136.0f / 255.0f, 0.0f, 1.0f));

    a.SetSharedMaterial(Materials::Load("Materials/Plain"));
    // Assigning a shared material drops the private copy along with its black, so the colour is
    // the blue of the new asset.
    EXPECT_FALSE(a.hasOwnMaterial());
    EXPECT_EQ(a.color(), Color(0, 0, 1, 1));
}

TEST_F(MaterialTest, SceneColourOverridesTheMaterialInEitherOrder) {
    // The same two fields in both orders. If the colour were written into the material as it is
    // read, the second body would lose its red when the material arrives.
    const char* bodies[] = {
        R"({"components": [{"type": "MeshRenderer", "material": "Materials/Plain", "color": "#ff0000"}]})",
        R"({"components": [{"type": "MeshRenderer", "color": "#ff0000", "material": "Materials/Plain"}]})",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        auto& r = *Build(body).GetComponent<MeshRenderer>();
        EXPECT_EQ(r.color(), Color(1, 0, 0, 1));
        // An override is held by the renderer and costs no copy; the call to material() on the
        // next line is what creates one.
        EXPECT_FALSE(r.hasOwnMaterial());
        EXPECT_EQ(r.material().color(), Color(1, 0, 0, 1)) << "the copy starts from the override";
        EXPECT_EQ(r.material().name(), "Plain");
    }
}

TEST_F(MaterialTest, TemplatesNameAssetsByPathAndRejectUnknownOnes) {
    GameObject& o = Build(R"({"components": [
        {"type": "SpriteRenderer", "sprite": "Sprites/Splat", "flipX": true, "color": "#808080"},
        {"type": "SpriteList", "sprites": ["Sprites/Splat", "Sprites/Dot", null]}]})");
    // Pointer equality: the template must go through the same cache as a direct load.
    EXPECT_EQ(o.GetComponent<SpriteRenderer>()->sprite, Sprites::Load("Sprites/Splat"));
    EXPECT_TRUE(o.GetComponent<SpriteRenderer>()->flipX);
    const auto& list = o.GetComponent<SpriteList>()->sprites;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->shape, SpriteShape::Circle);
    // A null in the list keeps its position as an empty reference and is not skipped.
    EXPECT_EQ(list[2], nullptr);

    struct Case {
        const char* component;
        const char* mentions;
    };
    // Errors inside a list carry the index as well: /sprites/1 is the second entry.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "Cubee"})", "/mesh: unknown mesh 'Cubee' (known: Cube, Sphere,"},
        {R"({"type": "MeshRenderer", "material": "Materials/Nope"})", "/material: no material 'Materials/Nope'"},
        {R"({"type": "SpriteRenderer", "sprite": 3})", "/sprite: expected the resource path of a sprite"},
        {R"({"type": "SpriteList", "sprites": ["Sprites/Dot", "Sprites/Nope"]})", "/sprites/1: no sprite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        try {
            Build(std::string(R"({"components": [)") + c.component + "]}");
            // Reached only if Build did not throw, which would mean a bad component was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST_F(MaterialTest, EnabledFieldSwitchesARendererOff) {
    GameObject& o = Build(R"({"components": [{"type": "MeshRenderer", "enabled": false}]})");
    EXPECT_FALSE(o.GetComponent<MeshRenderer>()->enabled());
    // Being flagged as disabled is not enough: a renderer built that way must also be absent from
    // the list of enabled ones.
    EXPECT_TRUE(Renderer::Enabled().empty());
}

}  // namespace
