// Everything the renderer draws from the atlas, as plain triangles: the UI canvases (images,
// fills, labels) in screen pixels, and 3D labels facing the camera in world units.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/host/desktop/renderer_atlas.h"
#include "platform/host/desktop/renderer_font.h"
#include "platform/host/desktop/renderer_text.h"
#include "platform/host/desktop/screen_overlay.h"
#include "platform/math/types.h"
#include "platform/render/draw_list.h"
#include "platform/render/sprite.h"
#include "platform/ui/font_style.h"
#include "platform/ui/image.h"

namespace platform {

class Canvas;
class GameObject;
class Image;
class Text;
class World;
struct UiFrame;

struct FlatVertex {
    Vec3 position{0.0f};
    Vec2 uv{0.0f};
    std::array<std::uint8_t, 4> colour{255, 255, 255, 255};
};

inline constexpr std::size_t kSpriteShapeCount = EnumNames<SpriteShape>::values.size();

// What flat drawing samples: the atlas, the faces of the UI font (either may be missing),
// and where each sprite shape lies in the atlas.
struct FlatResources {
    Atlas& atlas;
    Font* normal = nullptr;
    Font* bold = nullptr;
    std::array<AtlasUv, kSpriteShapeCount> shapes{};
};

// The part of an image's rect its fill shows, as a fan around its first point, in the rect's
// own unit square (y up). Clears `out`; leaves it empty when nothing shows.
void FillFan(ImageType type, FillMethod method, int origin, bool clockwise, float amount, std::vector<Vec2>& out);

// Keeps its working storage between frames, so a steady scene paints without allocating.
class FlatPainter {
public:
    explicit FlatPainter(FlatResources& resources) : resources_(resources) {}

    // Appends every drawn canvas of `world`: canvases by sortingOrder (ties: the older first),
    // within one in hierarchy order.
    void PaintCanvases(const World& world, std::vector<FlatVertex>& out);
    // Appends the host's own overlay (ads, toasts) in screen pixels, labels in the bold face.
    void PaintOverlay(std::span<const OverlayItem> items, std::vector<FlatVertex>& out);
    // Appends every active TextMesh, upright and turned to face the camera.
    void PaintLabels(const World& world, const CameraView& camera, std::vector<FlatVertex>& out);

private:
    void Walk(const GameObject& object, const UiFrame& parent, bool isRoot, std::vector<FlatVertex>& out);
    void PaintImage(const Image& image, const UiFrame& frame, std::vector<FlatVertex>& out);
    void PaintRounded(const Image& image, const UiFrame& frame, Color colour, std::vector<FlatVertex>& out);
    void PaintText(const Text& text, const UiFrame& frame, std::vector<FlatVertex>& out);
    [[nodiscard]] Font* FontFor(FontStyle style) const;
    [[nodiscard]] const Sprite* SpriteAt(const std::string& path);

    FlatResources& resources_;
    TextLayout layout_;
    std::vector<GlyphQuad> quads_;
    std::vector<Vec2> fan_;
    std::vector<Canvas*> canvases_;
    std::map<std::string, SpriteRef, std::less<>> sprites_;
    float shade_ = 1.0f;  // below 1 inside a button held down
};

[[nodiscard]] std::array<std::uint8_t, 4> PackColour(Color colour);

}  // namespace platform
