/*
 * Draws a scene with OpenGL ES in two stages. Capture turns the world into CPU-side lists: planned
 * mesh draws, sprites, and flat triangles for labels, canvases and the overlay. Draw uploads those
 * lists and issues the calls without reading the world: opaque meshes, sprites, blended meshes,
 * labels, then the screen-space UI. The constructor builds the programs, the meshes and one atlas
 * shared by sprite shapes and glyphs, which Draw refreshes from its dirty rows. Planned draws hold
 * spans into the captured lists, so those must stay unchanged until Draw is done.
 */
#include "platform/host/desktop/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/display/display.h"
#include "platform/host/desktop/renderer_meshes.h"
#include "platform/host/desktop/renderer_shaders.h"
#include "platform/host/desktop/renderer_shapes.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kAtlasSize = 1024;
constexpr int kShapeTexels = 64;
constexpr float kShapeSpread = 6.0f;
// How far out the dark ring around 3D labels reaches, in the glyphs' distance (about 2 texels).
constexpr float kLabelOutline = 0.2f;

// Attribute slots of the mesh program (see the shader).
constexpr GLuint kInstanceModel = 3;
// The model matrix takes slots 3 to 6, one for each column, which puts the colour at 7.
constexpr GLuint kInstanceColour = 7;

// The stand-in view while a scene has no main camera: behind the start, looking down the track.
constexpr Color kPlaceholderSky{0.55f, 0.74f, 0.92f, 1.0f};
constexpr Color kPlaceholderGround{0.36f, 0.62f, 0.34f, 1.0f};
constexpr Color kPlaceholderTrack{0.86f, 0.80f, 0.66f, 1.0f};

constexpr Color kShadowColour{0.0f, 0.0f, 0.0f, 0.4f};
// Where a round quad starts to fade, as a fraction of its width from the centre: particles are
// discs with a soft rim, shadows soft all the way.
constexpr float kParticleFade = 0.3f;
constexpr float kShadowFade = 0.15f;

// A font that does not load is logged and stays null, and the renderer carries on without it.
std::unique_ptr<Font> LoadFont(const std::string& directory, const char* name) {
    std::string error;
    auto font = Font::Load(directory + "/" + name, error);
    if (!font) Console::Log("renderer: " + error + "; its text is not drawn");
    return font;
}

void SetVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }

// Points the instance slots of the bound vertex array at firstByte in the bound array buffer, so a
// draw can start partway through the shared instance buffer. It relies on the model matrix being
// the first member of Instance: for a draw starting at byte 800, column 2 is read from byte 832.
void InstanceAttributes(std::size_t firstByte) {
    constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribPointer(kInstanceModel + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(firstByte + column * sizeof(Vec4)));
    }
    glVertexAttribPointer(kInstanceColour, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(firstByte + offsetof(Instance, color)));
}

}  // namespace

std::string DefaultFontDirectory() {
    // A variable that is set but empty counts as unset, and the directory compiled in through the
    // macro is used.
    if (const char* dir = std::getenv("THRONG_FONT_DIR"); dir && *dir) return dir;
    return THRONG_FONT_DIR;
}

// Needs a current context. The flat resources take the atlas and the font pointers, and the
// painter takes the resources, so the members must be declared in that order: C++ initialises by
// declaration, not by this list.
GlRenderer::GlRenderer(const std::string& fontDirectory)
    : atlas_(kAtlasSize, kAtlasSize),
      normal_(LoadFont(fontDirectory, "DejaVuSans.ttf")),
      bold_(LoadFont(fontDirectory, "DejaVuSans-Bold.ttf")),
      flatResources_{atlas_, normal_.get(), bold_.get(), {}},
      painter_(flatResources_) {
    meshProgram_ = BuildProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
    spriteProgram_ = BuildProgram("sprite", shaders::kSpriteVertex, shaders::kDistanceFragment);
    flatProgram_ = BuildProgram("flat", shaders::kFlatVertex, shaders::kDistanceFragment);
    // Must exist before BuildMeshes, because Upload records this buffer in each mesh's vertex
    // array.
    instanceBuffer_ = MakeBuffer();
    BuildMeshes();
    BuildAtlas();

    spriteArray_ = MakeVertexArray();
    spriteCorners_ = MakeBuffer();
    spriteBuffer_ = MakeBuffer();
    glBindVertexArray(spriteArray_.get());
    // A unit square as two triangles, centred on the origin; sprites are drawn as instances of it.
    constexpr std::array<Vec2, 6> corners{
        {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    glBindBuffer(GL_ARRAY_BUFFER, spriteCorners_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_.get());
    // Six Vec4 slots cover one SpriteGpu: four matrix columns, the colour and the atlas rectangle,
    // which starts at byte 80. The divisor of 1 makes them advance once per sprite instead of once
    // per corner.
    for (GLuint slot = 1; slot <= 6; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteGpu),
                              reinterpret_cast<const void*>((slot - 1) * sizeof(Vec4)));
    }

    flatArray_ = MakeVertexArray();
    flatBuffer_ = MakeBuffer();
    glBindVertexArray(flatArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, flatBuffer_.get());
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<const void*>(offsetof(FlatVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<const void*>(offsetof(FlatVertex, uv)));
    // Four colour bytes, normalised on the way in: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FlatVertex),
                          reinterpret_cast<const void*>(offsetof(FlatVertex, colour)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::BuildMeshes() {
    for (std::size_t k = 0; k < kMeshKindCount; ++k) {
        const auto kind = static_cast<MeshKind>(k);
        Upload(BuildMesh(kind), meshes_[k]);
        if (HasFarForm(kind)) Upload(BuildFarMesh(kind), farMeshes_[k]);
    }
    // Unbound so that a later index buffer binding cannot land in the last mesh's vertex array.
    glBindVertexArray(0);
}

void GlRenderer::Upload(const MeshData& data, GpuMesh& mesh) {
    mesh.vertexArray = MakeVertexArray();
    mesh.vertices = MakeBuffer();
    mesh.indices = MakeBuffer();
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    mesh.triangles = static_cast<std::int64_t>(data.triangleCount());
    mesh.flat = data.flat;
    glBindVertexArray(mesh.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so the array has to be bound first,
    // and drawing need not bind the indices again. Indices are 16 bits wide, which limits a mesh
    // to 65536 vertices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, paint)));
    // An attribute pointer remembers the array buffer bound when it is set. The mesh slots above
    // keep the vertex buffer, and the slots below take the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    for (GLuint slot = kInstanceModel; slot <= kInstanceColour; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
    }
    InstanceAttributes(0);
}

// Fills the atlas on the CPU, shapes before glyphs, then uploads it whole. A shape without room is
// an error, since sprites look up their region by shape; a glyph's result is ignored here.
void GlRenderer::BuildAtlas() {
    for (std::size_t s = 0; s < kSpriteShapeCount; ++s) {
        const auto region = atlas_.Allocate(kShapeTexels, kShapeTexels);
        if (!region) throw RenderError("the atlas has no room for the sprite shapes");
        atlas_.Write(*region, RasteriseShape(static_cast<SpriteShape>(s), kShapeTexels, kShapeSpread));
        flatResources_.shapes[s] = atlas_.UvOf(*region);
    }
    // The characters most text uses, so the first frames do not rasterise them one by one.
    for (Font* font : {normal_.get(), bold_.get()}) {
        if (!font) continue;
        for (char32_t c = 32; c < 127; ++c) static_cast<void>(font->GlyphFor(c, atlas_));
    }
    atlasTexture_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.get());
    // Texels are single bytes in rows without padding, while OpenGL assumes rows aligned to four
    // bytes unless told otherwise.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width(), atlas_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.texels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Gutters are two texels wide: deeper levels would mix neighbours.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
    glGenerateMipmap(GL_TEXTURE_2D);
    // The full upload has just covered these rows; taking them now keeps the first Draw from
    // sending them again.
    static_cast<void>(atlas_.TakeDirtyRows());
}

void GlRenderer::Capture(const World& world, std::span<const OverlayItem> overlay) {
    const auto start = Clock::now();
    // At least 1 by 1, because the placeholder camera divides by the height.
    screen_ = {static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
    GatherDrawables(world, drawList_);
    placeholder_ = !drawList_.camera;
    if (placeholder_) {
        const Vec3 eye{0.0f, 9.0f, -14.0f};
        view_.view = glm::lookAtLH(eye, Vec3(0.0f, 0.0f, 14.0f), Vec3(0.0f, 1.0f, 0.0f));
        view_.projection = glm::perspectiveLH_NO(glm::radians(60.0f), screen_.x / screen_.y, 0.3f, 1000.0f);
        view_.position = eye;
        view_.background = kPlaceholderSky;
        const Mat4 ground = glm::scale(glm::translate(Mat4(1.0f), {0.0f, 0.0f, 120.0f}), {80.0f, 1.0f, 300.0f});
        // Raised by 0.02 so the track shows above the ground plane instead of fighting it for
        // depth.
        const Mat4 track = glm::scale(glm::translate(Mat4(1.0f), {0.0f, 0.02f, 120.0f}), {10.0f, 1.0f, 300.0f});
        drawList_.Add(MeshKind::Plane, Shader::Lit, ground, kPlaceholderGround);
        drawList_.Add(MeshKind::Plane, Shader::Lit, track, kPlaceholderTrack);
    } else {
        view_ = *drawList_.camera;
    }
    // Comes after the last change to the draw list, placeholder planes included: the planned draws
    // keep spans into its batches, and a later Add could move the instances.
    PlanMeshDraws();
    flat_.clear();
    painter_.PaintLabels(world, view_, flat_);
    // Splits flat_ in two: labels before this index are in world space, canvases and the overlay
    // after it are in pixels. Draw gives each part its own transform. The overlay is painted last
    // so that it covers the canvases.
    labelVertices_ = flat_.size();
    painter_.PaintCanvases(world, flat_);
    painter_.PaintOverlay(overlay, flat_);

    sprites_.clear();
    for (const SpriteInstance& s : drawList_.sprites()) {
        const AtlasUv& uv = flatResources_.shapes[static_cast<std::size_t>(s.shape)];
        Vec4 rect{uv.min.x, uv.min.y, uv.max.x, uv.max.y};
        // Mirroring swaps texture edges and leaves the geometry alone: u running from 0.1 to 0.2
        // then runs from 0.2 to 0.1.
        if (s.flipX) std::swap(rect.x, rect.z);
        if (s.flipY) std::swap(rect.y, rect.w);
        sprites_.push_back({s.model, s.color, rect});
    }
    stats_.captureMilliseconds = MillisecondsSince(start);
}

// Says whether this frame has no shadow yet in the same ground cell, and claims the cell if so.
// Stacked blended shadows would otherwise darken one spot. The table uses linear probing and
// treats an entry with an older stamp as empty, so it needs no clearing between frames. Figures
// close together but on either side of a cell edge still get a shadow each.
bool GlRenderer::FirstShadowAt(Vec3 ground) {
    constexpr float kCell = 0.08f;  // well under a crowd's spacing: only figures on one spot share
    const auto cx = static_cast<std::int64_t>(std::floor(ground.x / kCell));
    const auto cz = static_cast<std::int64_t>(std::floor(ground.z / kCell));
    // Packs x into the upper half and z into the lower. Ground x 1.0 and z -0.1 give cells 12 and
    // -2; masking z keeps its sign bits out of the x half.
    const std::uint64_t key = (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(cz & 0xFFFFFFFF);
    // Works as a wrap-around only because the table size, 8192, is a power of two.
    const std::size_t mask = shadowCells_.size() - 1;
    // The multiplication spreads neighbouring cells over the table. The shift keeps the top 24
    // bits, of which the mask uses 13.
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    for (std::size_t probe = 0; probe < 16; ++probe, at = (at + 1) & mask) {
        ShadowCell& cell = shadowCells_[at];
        if (cell.stamp != shadowStamp_) {
            cell = {key, shadowStamp_};
            return true;
        }
        if (cell.key == key) return false;
    }
    return true;  // a crowded table: better a darker spot than a missing shadow
}

void GlRenderer::PlanShadows() {
    shadows_.clear();
    if (shadowCells_.empty()) shadowCells_.resize(8192);
    // A new stamp empties the whole table in one step. When the counter wraps to 0, old entries
    // could match again, so they are all reset and counting restarts at 1; 0 is never a current
    // stamp.
    if (++shadowStamp_ == 0) {
        for (ShadowCell& cell : shadowCells_) cell.stamp = 0;
        shadowStamp_ = 1;
    }
    for (const InstanceBatch& b : drawList_.batches()) {
        const auto footprint = ShadowFootprint(b.mesh);
        if (!footprint) continue;
        for (const Instance& i : b.instances) {
            // Flat on the ground under the feet, turned with the figure but never tilted.
            Vec3 across = Vec3(i.model[0]) * (2.0f * footprint->halfSize.x);
            // The matrix columns carry the figure's scale, so its shadow grows with it. Doubling
            // turns half sizes into full ones: a half size of 0.3 on an unscaled figure gives an
            // axis 0.6 long.
            Vec3 along = Vec3(i.model[2]) * (2.0f * footprint->halfSize.y);
            across.y = 0.0f;
            along.y = 0.0f;
            Mat4 model(1.0f);
            model[0] = Vec4(across, 0.0f);
            model[1] = Vec4(along, 0.0f);
            model[2] = Vec4(0.0f, 1.0f, 0.0f, 0.0f);
            // Placed at the footprint's centre in the world and lifted by 0.005, to keep it from
            // sinking into the ground.
            model[3] = i.model * Vec4(footprint->centre, 1.0f) + Vec4(0.0f, 0.005f, 0.0f, 0.0f);
            if (FirstShadowAt(Vec3(model[3]))) shadows_.push_back({model, kShadowColour});
        }
    }
}

// Turns the batches into an ordered list of instanced draws, each with its byte range in the
// shared instance buffer. Opaque draws come first, then shadows, see-through Lit instances and the
// Transparent batches. DrawMeshes walks this list once for each pass, so the order here is the
// order on screen.
void GlRenderer::PlanMeshDraws() {
    // Runs before see-through instances are taken out of the Lit batches, so those figures still
    // cast a shadow.
    PlanShadows();
    for (std::size_t k = 0; k < kMeshKindCount; ++k) {
        auto& lit = drawList_.batch(static_cast<MeshKind>(k), Shader::Lit).instances;
        auto& blendedOnes = litBlended_[k];
        blendedOnes.clear();
        for (const Instance& i : lit) {
            // Copied out here and erased below: left in the opaque batch, a see-through instance
            // would be drawn solid and write depth.
            if (i.color.a < 1.0f) blendedOnes.push_back(i);
        }
        if (!blendedOnes.empty()) std::erase_if(lit, [](const Instance& i) { return i.color.a < 1.0f; });
    }
    meshDraws_.clear();
    // Running byte offset: draws of 800 and 400 bytes start at 0 and 800, and the next one starts
    // at 1200.
    std::size_t at = 0;
    auto plan = [&](MeshKind mesh, bool far, bool isLit, bool blended, std::span<const Instance> instances) {
        if (instances.empty()) return;
        // A far form without any indices means the kind is not drawn at all beyond the far
        // distance.
        if (far && farMeshes_[static_cast<std::size_t>(mesh)].indexCount == 0) return;
        meshDraws_.push_back({mesh, far, isLit, blended, instances, at});
        at += instances.size_bytes();
    };
    // Compared with squared lengths, which saves a square root for each instance.
    const float farSquared = kFarDistance * kFarDistance;
    for (std::size_t s = 0; s < kShaderCount; ++s) {
        const auto shader = static_cast<Shader>(s);
        // These blend, so they are planned at the very end, over everything opaque.
        if (shader == Shader::Transparent) continue;
        for (std::size_t k = 0; k < kMeshKindCount; ++k) {
            const auto mesh = static_cast<MeshKind>(k);
            auto& instances = drawList_.batch(mesh, shader).instances;
            const bool isLit = shader == Shader::Lit;
            if (!HasFarForm(mesh)) {
                plan(mesh, false, isLit, false, instances);
                continue;
            }
            // Near ones first; the order within an opaque batch does not matter, so this is a
            // pass over the batch in place, not a sort.
            const auto split = std::partition(instances.begin(), instances.end(), [&](const Instance& i) {
                const Vec3 d = Vec3(i.model[3]) - view_.position;
                return glm::dot(d, d) < farSquared;
            });
            const auto nearCount = static_cast<std::size_t>(split - instances.begin());
            const std::span<const Instance> all(instances);
            plan(mesh, false, isLit, false, all.first(nearCount));
            plan(mesh, true, isLit, false, all.subspan(nearCount));
        }
    }
    plan(MeshKind::Shadow, false, false, true, shadows_);
    // See-through instances use the full mesh at any distance and keep their batch order; nothing
    // sorts them by depth here.
    for (std::size_t k = 0; k < kMeshKindCount; ++k) plan(static_cast<MeshKind>(k), false, true, true, litBlended_[k]);
    for (const InstanceBatch& b : drawList_.batches()) {
        if (b.shader == Shader::Transparent) plan(b.mesh, false, false, true, b.instances);
    }
}

// Leaves the buffer bound to the target, which callers rely on for the upload that follows. The
// old contents are gone afterwards. Capacity at least doubles when it grows, so 1200 bytes asked
// of 1000 gives 2000, and a slowly growing scene seldom needs a new size.
void GlRenderer::Reserve(GLuint buffer, GLenum target, std::size_t bytes, std::size_t& capacity) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Respecifying the store each frame lets the driver hand out fresh memory, not wait.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

void GlRenderer::UploadAtlas() {
    const auto rows = atlas_.TakeDirtyRows();
    if (!rows) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The range excludes its end: rows 100 to 164 send 64 rows, starting 102400 bytes into a
    // 1024-wide atlas.
    const auto [begin, end] = *rows;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, begin, atlas_.width(), end - begin, GL_RED, GL_UNSIGNED_BYTE,
                    atlas_.texels().data() + static_cast<std::size_t>(begin * atlas_.width()));
    // Only the top level was written, so the smaller ones are rebuilt; otherwise distant text and
    // shapes would show old texels.
    glGenerateMipmap(GL_TEXTURE_2D);
}

void GlRenderer::Draw(int width, int height) {
    const auto start = Clock::now();
    stats_.drawCalls = 0;
    stats_.triangles = 0;
    UploadAtlas();

    glViewport(0, 0, width, height);
    // glClear obeys the depth mask, so with writes off the old depth values would survive.
    glDepthMask(GL_TRUE);
    glClearColor(view_.background.r, view_.background.g, view_.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Every draw's instances go into one buffer at once.
    if (!meshDraws_.empty()) {
        // Offsets only grow through the list, so the end of the last draw is the size of all of
        // them.
        const MeshDraw& last = meshDraws_.back();
        Reserve(instanceBuffer_.get(), GL_ARRAY_BUFFER, last.firstByte + last.instances.size_bytes(),
                instanceCapacity_);
        for (const MeshDraw& d : meshDraws_) {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(d.firstByte),
                            static_cast<GLsizeiptr>(d.instances.size_bytes()), d.instances.data());
        }
    }

    const Mat4 viewProjection = view_.projection * view_.view;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Outward-wound triangles show clockwise in the scene's left-handed frame.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawMeshes(false, viewProjection);

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha takes a source factor of one so an opaque target stays opaque: 0.4 over 1.0 gives 0.4
    // + 0.6 = 1.0, where weighting by source alpha would give 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are still hidden by nearer opaque ones, but without depth writes they do not
    // cut holes in each other.
    glDepthMask(GL_FALSE);
    DrawSprites(viewProjection);
    DrawMeshes(true, viewProjection);

    if (!flat_.empty()) {
        // DrawFlat draws from whichever vertex array is bound, so this has to come before both
        // calls.
        glBindVertexArray(flatArray_.get());
        Reserve(flatBuffer_.get(), GL_ARRAY_BUFFER, flat_.size() * sizeof(FlatVertex), flatCapacity_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(flat_.size() * sizeof(FlatVertex)), flat_.data());
        // Labels write depth, so where two overlap the nearer one reads whole, outline and all.
        glDepthMask(GL_TRUE);
        DrawFlat(0, static_cast<GLsizei>(labelVertices_), viewProjection, true, kLabelOutline);
        glDepthMask(GL_FALSE);
        // Pixels, origin at the bottom-left, as the UI lays out.
        const Mat4 pixels = glm::ortho(0.0f, screen_.x, 0.0f, screen_.y, -1.0f, 1.0f);
        DrawFlat(static_cast<GLint>(labelVertices_), static_cast<GLsizei>(flat_.size() - labelVertices_), pixels, false,
                 0.0f);
    }
    // Depth writes go back on and the vertex array is unbound, so later GL code does not inherit
    // this pass's state.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    stats_.drawMilliseconds = MillisecondsSince(start);
}

// Draws one pass of the planned list, opaque or blended. Blending, culling and depth writes are
// the caller's to set; only the polygon offset is switched here.
void GlRenderer::DrawMeshes(bool blended, const Mat4& viewProjection) {
    glUseProgram(meshProgram_.get());
    const GLuint p = meshProgram_.get();
    // The rows of the view rotation are the camera's axes in world space. GLM stores columns, so a
    // row is picked out across three of them.
    const Vec3 right{view_.view[0][0], view_.view[1][0], view_.view[2][0]};
    const Vec3 up{view_.view[0][1], view_.view[1][1], view_.view[2][1]};
    glUniformMatrix4fv(glGetUniformLocation(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    SetVec3(glGetUniformLocation(p, "uCameraPosition"), view_.position);
    SetVec3(glGetUniformLocation(p, "uCameraRight"), right);
    SetVec3(glGetUniformLocation(p, "uCameraUp"), up);
    SetVec3(glGetUniformLocation(p, "uTowardsSun"), glm::normalize(lighting_.towardsSun));
    SetVec3(glGetUniformLocation(p, "uSunColour"), lighting_.sunColour);
    SetVec3(glGetUniformLocation(p, "uSkyAmbient"), lighting_.skyAmbient);
    SetVec3(glGetUniformLocation(p, "uGroundAmbient"), lighting_.groundAmbient);
    // Fog uses the clear colour, so meshes fade into the backdrop rather than into a visible band.
    SetVec3(glGetUniformLocation(p, "uFogColour"), Vec3(view_.background));
    glUniform2f(glGetUniformLocation(p, "uFog"), lighting_.fogStart, lighting_.fogEnd);
    const GLint billboard = glGetUniformLocation(p, "uBillboard");
    const GLint lit = glGetUniformLocation(p, "uLit");
    const GLint flat = glGetUniformLocation(p, "uFlat");
    const GLint fade = glGetUniformLocation(p, "uRoundFade");

    for (const MeshDraw& d : meshDraws_) {
        if (d.blended != blended) continue;
        const bool particle = d.mesh == MeshKind::Particle;
        const bool shadow = d.mesh == MeshKind::Shadow;
        const GpuMesh& mesh = (d.far ? farMeshes_ : meshes_)[static_cast<std::size_t>(d.mesh)];
        glUniform1i(billboard, particle ? 1 : 0);
        glUniform1f(fade, particle ? kParticleFade : shadow ? kShadowFade : -1.0f);
        glUniform1i(lit, d.lit ? 1 : 0);
        glUniform1i(flat, mesh.flat ? 1 : 0);
        // Shadows lie on the ground, like decals.
        if (shadow) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -4.0f);
        }
        glBindVertexArray(mesh.vertexArray.get());
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
        // Moves the mesh's instance slots to this draw's byte range; otherwise they would still
        // point at the range used last.
        InstanceAttributes(d.firstByte);
        const auto count = static_cast<GLsizei>(d.instances.size());
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
        // Switched off at once, or the next mesh would be pulled forward too.
        if (shadow) glDisable(GL_POLYGON_OFFSET_FILL);
        ++stats_.drawCalls;
        stats_.triangles += mesh.triangles * count;
    }
}

// Draws all sprites in one instanced call. It expects blending on and depth writes off, as Draw
// leaves them.
void GlRenderer::DrawSprites(const Mat4& viewProjection) {
    if (sprites_.empty()) return;
    glUseProgram(spriteProgram_.get());
    glUniformMatrix4fv(glGetUniformLocation(spriteProgram_.get(), "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform1i(glGetUniformLocation(spriteProgram_.get(), "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.get());
    glBindVertexArray(spriteArray_.get());
    // Replacing the store keeps the buffer's name, so the slots recorded in the vertex array stay
    // valid even when it grows.
    Reserve(spriteBuffer_.get(), GL_ARRAY_BUFFER, sprites_.size() * sizeof(SpriteGpu), spriteCapacity_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sprites_.size() * sizeof(SpriteGpu)), sprites_.data());
    // Decals lie on the ground: pull them towards the camera so they win the depth test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(sprites_.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<std::int64_t>(sprites_.size());
}

// Draws a run of vertices from the bound flat array with one transform. A count of zero, as when a
// scene has no labels, issues no call and leaves the statistics alone.
void GlRenderer::DrawFlat(GLint first, GLsizei count, const Mat4& transform, bool depthTest, float outline) {
    if (count <= 0) return;
    glUseProgram(flatProgram_.get());
    glUniform1f(glGetUniformLocation(flatProgram_.get(), "uOutline"), outline);
    glUniformMatrix4fv(glGetUniformLocation(flatProgram_.get(), "uTransform"), 1, GL_FALSE, glm::value_ptr(transform));
    glUniform1i(glGetUniformLocation(flatProgram_.get(), "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_.get());
    // Labels stand in the world and can be hidden by it. The UI ignores depth, so what was painted
    // later lies on top.
    if (depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, first, count);
    ++stats_.drawCalls;
    // There are no indices here, so three vertices make one triangle.
    stats_.triangles += count / 3;
}

}  // namespace platform
