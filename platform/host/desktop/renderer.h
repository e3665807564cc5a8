// The GL ES 3.0 renderer of the desktop (and later the web) host.
//
// A frame is captured, then drawn. Capture runs inside World::Step (the render hook) and reads
// the scene: the draw list, the UI canvases and the 3D labels. Draw issues GL only, so the
// host can do it outside any lock the scene needs. Both keep their storage between frames:
// once warmed up a steady scene costs no allocation.
//
// Draw order: opaque meshes (one instanced call per mesh kind and shader, and one more for the
// far form of a kind that has one: a crowd's figures far from the camera), sprites (one
// call), the figures' blob shadows (one call), blended meshes, 3D labels (one call), then the
// UI (one call). Lit meshes take a
// directional sun and sky/ground ambient; Unlit and Transparent show their colour as it is.
// Blended, after everything opaque: Transparent meshes, and Lit ones whose colour has an alpha
// below 1 (still lit; one more call for such a kind). 3D labels are ringed dark and write
// depth, so the nearer of two that overlap reads whole. Everything 3D fades into the
// background colour with distance (fog).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/host/desktop/gl_handles.h"
#include "platform/host/desktop/renderer_atlas.h"
#include "platform/host/desktop/renderer_flat.h"
#include "platform/host/desktop/renderer_font.h"
#include "platform/math/types.h"
#include "platform/render/draw_list.h"

namespace platform {

class World;
struct MeshData;

struct RenderStats {
    int drawCalls = 0;
    std::int64_t triangles = 0;
    double captureMilliseconds = 0.0;
    double drawMilliseconds = 0.0;  // issuing the calls, not waiting for them
};

struct Lighting {
    Vec3 towardsSun = glm::normalize(Vec3(0.3f, 1.0f, -0.5f));
    Vec3 sunColour{0.58f, 0.56f, 0.52f};
    Vec3 skyAmbient{0.46f, 0.48f, 0.55f};
    Vec3 groundAmbient{0.28f, 0.26f, 0.26f};
    float fogStart = 40.0f;  // world units from the camera
    float fogEnd = 125.0f;
};

// Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are: $THRONG_FONT_DIR, else the system's.
[[nodiscard]] std::string DefaultFontDirectory();

class GlRenderer {
public:
    // Needs a current OpenGL ES 3.0 context. A missing font is logged once and its text is
    // left out; a shader the driver rejects throws RenderError.
    explicit GlRenderer(const std::string& fontDirectory = DefaultFontDirectory());
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Reads what `world` shows now, at the bound display's size, with the host's overlay on top.
    void Capture(const World& world, std::span<const OverlayItem> overlay = {});
    // Draws the last capture into the bound framebuffer, `width` × `height` pixels.
    void Draw(int width, int height);

    [[nodiscard]] const RenderStats& stats() const { return stats_; }
    [[nodiscard]] Lighting& lighting() { return lighting_; }
    [[nodiscard]] const DrawList& drawList() const { return drawList_; }
    // True when the scene had no main camera and the stand-in view was drawn.
    [[nodiscard]] bool placeholderView() const { return placeholder_; }

private:
    struct GpuMesh {
        GlVertexArray vertexArray;
        GlBuffer vertices;
        GlBuffer indices;
        GLsizei indexCount = 0;
        std::int64_t triangles = 0;
        bool flat = false;
    };
    // One instanced call: a mesh kind (near or far form), how it is shaded, and its instances.
    struct MeshDraw {
        MeshKind mesh = MeshKind::Cube;
        bool far = false;
        bool lit = true;
        bool blended = false;
        std::span<const Instance> instances;
        std::size_t firstByte = 0;  // in the frame's instance buffer
    };
    struct SpriteGpu {
        Mat4 model;
        Color colour;
        Vec4 uv;  // left, top, right, bottom
    };

    void BuildMeshes();
    void Upload(const MeshData& data, GpuMesh& mesh);
    void PlanShadows();
    void BuildAtlas();
    void PlanMeshDraws();
    void DrawMeshes(bool blended, const Mat4& viewProjection);
    void DrawSprites(const Mat4& viewProjection);
    void DrawFlat(GLint first, GLsizei count, const Mat4& transform, bool depthTest, float outline);
    void UploadAtlas();
    static void Reserve(GLuint buffer, GLenum target, std::size_t bytes, std::size_t& capacity);

    Atlas atlas_;
    std::unique_ptr<Font> normal_;
    std::unique_ptr<Font> bold_;
    FlatResources flatResources_;
    FlatPainter painter_;

    DrawList drawList_;
    // Lit instances whose colour is not opaque, taken out of their batch, per mesh kind.
    std::array<std::vector<Instance>, kMeshKindCount> litBlended_;
    std::vector<Instance> shadows_;  // one blob under each figure
    // Ground cells that already have a shadow this frame (open addressing, stamped by frame),
    // so figures standing on one spot darken it once, not once each.
    struct ShadowCell {
        std::uint64_t key = 0;
        std::uint32_t stamp = 0;
    };
    std::vector<ShadowCell> shadowCells_;
    std::uint32_t shadowStamp_ = 0;
    [[nodiscard]] bool FirstShadowAt(Vec3 ground);
    std::vector<MeshDraw> meshDraws_;  // opaque ones first
    CameraView view_;
    bool placeholder_ = false;
    std::vector<FlatVertex> flat_;  // 3D labels first, then the UI
    std::size_t labelVertices_ = 0;
    std::vector<SpriteGpu> sprites_;
    Vec2 screen_{1.0f};

    GlProgram meshProgram_;
    GlProgram spriteProgram_;
    GlProgram flatProgram_;
    std::array<GpuMesh, kMeshKindCount> meshes_;
    std::array<GpuMesh, kMeshKindCount> farMeshes_;  // only the kinds with a far form
    GlBuffer instanceBuffer_;
    std::size_t instanceCapacity_ = 0;
    GlVertexArray spriteArray_;
    GlBuffer spriteCorners_;
    GlBuffer spriteBuffer_;
    std::size_t spriteCapacity_ = 0;
    GlVertexArray flatArray_;
    GlBuffer flatBuffer_;
    std::size_t flatCapacity_ = 0;
    GlTexture atlasTexture_;

    Lighting lighting_;
    RenderStats stats_;
};

}  // namespace platform
