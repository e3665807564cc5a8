/*
 * Turns canvases, overlay boxes and 3D labels into plain triangle lists, appended to the caller's
 * vector in the order they should cover each other. PaintCanvases sorts the root canvases and Walk
 * descends each one, passing a frame down by value and the pressed-button darkening through
 * shade_, while images and text add their vertices. Canvas and overlay positions come out in
 * screen pixels with z at 0, but labels come out in world space, so the two need different
 * transforms when drawn. The fan, glyph and canvas lists are scratch storage shared between calls
 * and are refilled at each use.
 */
#include "platform/host/desktop/renderer_flat.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/handle.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"

namespace platform {

namespace {

// Stands in for a label's fontSize when that is zero or negative.
constexpr float kDefaultLabelSize = 13.0f;
// A button held down sinks a little into the screen: smaller about its centre, and darker.
constexpr float kPressedScale = 0.94f;
constexpr float kPressedShade = 0.8f;

bool HeldDown(const GameObject& object) {
    const auto* button = object.GetComponent<Button>();
    return button && button->isPressed();
}

// Where a ray from the centre of the unit square at this angle meets its border. Dividing by the
// larger component pushes the point out to the edge: 0° gives (1, 0.5) and 45° gives (1, 1). For a
// unit direction that component is at least about 0.707, so the division never meets zero.
Vec2 OnSquare(float degrees) {
    const float a = glm::radians(degrees);
    const Vec2 d{std::cos(a), std::sin(a)};
    return Vec2(0.5f) + 0.5f * d / std::max(std::abs(d.x), std::abs(d.y));
}

void Quad(std::vector<Vec2>& out, Vec2 lo, Vec2 hi) { out.insert(out.end(), {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}); }

// The frame takes a local point into canvas units; pixelsPerUnit comes last and so scales the
// offset as well.
Vec2 ToScreen(const UiFrame& frame, Vec2 local) { return (frame.offset + frame.scale * local) * frame.pixelsPerUnit; }

void PushQuad(std::vector<FlatVertex>& out, const std::array<Vec3, 4>& corners, const AtlasUv& uv,
              std::array<std::uint8_t, 4> colour) {
    // Corners run lower-left, lower-right, upper-right, upper-left; uv.min is the top-left.
    const FlatVertex a{corners[0], {uv.min.x, uv.max.y}, colour};
    const FlatVertex b{corners[1], {uv.max.x, uv.max.y}, colour};
    const FlatVertex c{corners[2], {uv.max.x, uv.min.y}, colour};
    const FlatVertex d{corners[3], {uv.min.x, uv.min.y}, colour};
    out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace

std::array<std::uint8_t, 4> PackColour(Color colour) {
    std::array<std::uint8_t, 4> out{};
    for (int i = 0; i < 4; ++i) {
        // NaN is caught first because clamp would let it through and lround has no defined result
        // for it. In range, 0.5 becomes 127.5 and rounds to 128.
        const float v = std::isnan(colour[i]) ? 0.0f : std::clamp(colour[i], 0.0f, 1.0f);
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
    }
    return out;
}

// Leaves in `out` the filled part of the unit square, y up, as points to be drawn as a triangle
// fan from the first. Nothing filled gives an empty list. Past half a turn the radial outline is
// no longer convex, but the fan still holds because its hub is the centre.
void FillFan(ImageType type, FillMethod method, int origin, bool clockwise, float amount, std::vector<Vec2>& out) {
    out.clear();
    amount = ClampFillAmount(amount);
    if (type != ImageType::Filled || amount >= 1.0f) {
        Quad(out, Vec2(0.0f), Vec2(1.0f));
        return;
    }
    if (amount <= 0.0f) return;
    switch (method) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the far side: an amount of 0.25 covers x from 0.75 to 1. Other
            // origins fill from the left, or from the bottom in the vertical case.
            if (origin == 1) Quad(out, {1.0f - amount, 0.0f}, Vec2(1.0f));
            else Quad(out, Vec2(0.0f), {amount, 1.0f});
            return;
        case FillMethod::Vertical:
            if (origin == 1) Quad(out, {0.0f, 1.0f - amount}, Vec2(1.0f));
            else Quad(out, Vec2(0.0f), {1.0f, amount});
            return;
        case FillMethod::Radial360: {
            static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
            const float start = kStart[std::clamp(origin, 0, 3)];
            const float direction = clockwise ? -1.0f : 1.0f;  // y is up: clockwise turns negative
            const float end = start + direction * amount * 360.0f;
            out.push_back(Vec2(0.5f));
            out.push_back(OnSquare(start));
            // The square's corners sit at 45° + k·90°; take those the sweep passes.
            const float steps = (start - 45.0f) / 90.0f;
            // First corner strictly beyond the start in the sweep's direction. From the bottom
            // (-90°) steps is -1.5, which gives -135° clockwise and -45° the other way.
            float corner = 45.0f + 90.0f * (clockwise ? std::ceil(steps) - 1.0f : std::floor(steps) + 1.0f);
            // Half a turn clockwise from the bottom ends at -270° and passes -135° and -225°, so
            // the fan has five points. The strict test keeps a corner that coincides with the end
            // from being added twice.
            while (direction * (end - corner) > 0.0f) {
                out.push_back(OnSquare(corner));
                corner += direction * 90.0f;
            }
            out.push_back(OnSquare(end));
            return;
        }
    }
}

// Falls back to whichever face is loaded, so the result is null only when neither is; callers then
// leave the text out.
Font* FlatPainter::FontFor(FontStyle style) const {
    Font* preferred = style == FontStyle::Bold ? resources_.bold : resources_.normal;
    return preferred ? preferred : (resources_.normal ? resources_.normal : resources_.bold);
}

const Sprite* FlatPainter::SpriteAt(const std::string& path) {
    auto it = sprites_.find(path);
    // A path that fails to load is remembered too, so its console line is written once.
    if (it == sprites_.end()) it = sprites_.emplace(path, Sprites::Load(path)).first;
    // Null for a path that failed, in which case PaintImage draws the image in its own colour
    // without a shape.
    return it->second.get();
}

void FlatPainter::PaintCanvases(const World& world, std::vector<FlatVertex>& out) {
    // The canvases keep their own list, as hit tests read it: no search of the scene.
    canvases_.clear();
    for (Canvas* c : Canvas::Active(world)) {
        // Nested canvases are left to Walk, which meets them under their root and paints them in
        // hierarchy order.
        if (c->isRootCanvas()) canvases_.push_back(c);
    }
    // Insertion sort: stable (the one switched on first stays below on ties, as hit tests
    // rank them) and, unlike std::stable_sort, it needs no buffer; there are only a few.
    for (std::size_t i = 1; i < canvases_.size(); ++i) {
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    }
    for (const Canvas* canvas : canvases_) Walk(canvas->gameObject(), ScreenFrame(canvas->scaleFactor()), true, out);
}

// Depth first: an object paints before its children, and earlier siblings before later ones, so
// later vertices cover earlier ones. An inactive object ends its whole subtree. One without a
// RectTransform paints nothing itself but passes its parent's frame on to its children.
void FlatPainter::Walk(const GameObject& object, const UiFrame& parent, bool isRoot, std::vector<FlatVertex>& out) {
    if (!object.activeInHierarchy()) return;
    if (!isRoot) {
        if (const auto* nested = object.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    }
    UiFrame frame = parent;
    // shade_ is a member, so the change a pressed button makes must be undone on the way out or it
    // would darken the siblings that follow. Pressed buttons inside one another multiply: 0.8 ×
    // 0.8 = 0.64.
    const float outerShade = shade_;
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        if (!isRoot) frame = rect->FrameWithin(parent);
        if (HeldDown(object)) {
            // Shrinks about the rect's centre, children with it.
            frame.offset += frame.scale * frame.local.center() * (1.0f - kPressedScale);
            // Must follow the offset, which needs the old scale to hold the centre still. With
            // scale 1 and the centre at 100, the offset grows by 6 and the centre lands at 6 + 94
            // = 100.
            frame.scale *= kPressedScale;
            shade_ *= kPressedShade;
        }
        // Components paint in the order the object holds them, so a text after an image lies on
        // top of it.
        for (const auto& component : object.components()) {
            if (!IsComponentAlive(&object, component.get()) || !component->enabled()) continue;
            if (const auto* image = dynamic_cast<const Image*>(component.get())) PaintImage(*image, frame, out);
            else if (const auto* text = dynamic_cast<const Text*>(component.get())) PaintText(*text, frame, out);
        }
    }
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i)->gameObject(), frame, false, out);
    shade_ = outerShade;
}

void FlatPainter::PaintImage(const Image& image, const UiFrame& frame, std::vector<FlatVertex>& out) {
    Color colour = image.color;
    const AtlasUv* shape = nullptr;
    if (!image.sprite.empty()) {
        if (const Sprite* sprite = SpriteAt(image.sprite)) {
            colour *= sprite->color;
            shape = &resources_.shapes[static_cast<std::size_t>(sprite->shape)];
        }
    }
    if (colour.a <= 0.0f) return;
    // Only the colour channels darken; alpha stays, so a pressed image does not turn more
    // transparent.
    colour = Color(Vec3(colour) * shade_, colour.a);
    // Rounded corners apply only to a whole image without a sprite shape. A partial fill or a
    // shape takes the fan route and ignores cornerRadius.
    const bool whole = image.type != ImageType::Filled || image.fillAmount() >= 1.0f;
    if (!shape && whole && image.cornerRadius > 0.0f) {
        PaintRounded(image, frame, colour, out);
        return;
    }
    FillFan(image.type, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(), fan_);
    // A fill amount of 0 leaves the fan empty, and reading its hub below would run past the end.
    if (fan_.size() < 3) return;
    const Rect& rect = frame.local;
    const auto packed = PackColour(colour);
    // One point of the unit square sets both the position and the texture coordinate, so a partial
    // fill uncovers part of the shape instead of squeezing all of it in. v is mixed from max to
    // min because the atlas runs downwards.
    auto vertex = [&](Vec2 t) {
        const Vec2 uv = shape
                            ? Vec2(glm::mix(shape->min.x, shape->max.x, t.x), glm::mix(shape->max.y, shape->min.y, t.y))
                            : resources_.atlas.solidUv();
        return FlatVertex{Vec3(ToScreen(frame, rect.min + t * rect.size), 0.0f), uv, packed};
    };
    const FlatVertex hub = vertex(fan_[0]);
    for (std::size_t i = 1; i + 1 < fan_.size(); ++i)
        out.insert(out.end(), {hub, vertex(fan_[i]), vertex(fan_[i + 1])});
}

// Nine pieces: the corners are the four quarters of the circle shape's distance field, the
// edges and the middle stretch its centre lines, so the edge stays one pixel soft at any size.
void FlatPainter::PaintRounded(const Image& image, const UiFrame& frame, Color colour, std::vector<FlatVertex>& out) {
    const Rect& rect = frame.local;
    // The radius is divided by the rect's size below, so an empty rect has to stop here.
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
    const AtlasUv& circle = resources_.shapes[static_cast<std::size_t>(SpriteShape::Circle)];
    // At most half the shorter side, so opposite corners cannot overlap. A 40 × 20 rect with a
    // corner radius of 15 gets 10: its ends become half circles and the middle row has no height.
    const float radius = std::min(image.cornerRadius, 0.5f * std::min(rect.size.x, rect.size.y));
    const Vec2 r = Vec2(radius) / rect.size;  // in the rect's unit square
    const std::array<float, 4> xs{0.0f, r.x, 1.0f - r.x, 1.0f};
    const std::array<float, 4> ys{0.0f, r.y, 1.0f - r.y, 1.0f};
    const Vec2 middle = (circle.min + circle.max) * 0.5f;
    // The unit square's y is up, the atlas's v down.
    const std::array<float, 4> us{circle.min.x, middle.x, middle.x, circle.max.x};
    const std::array<float, 4> vs{circle.max.y, middle.y, middle.y, circle.min.y};
    const auto packed = PackColour(colour);
    auto vertex = [&](std::size_t i, std::size_t j) {
        return FlatVertex{
            Vec3(ToScreen(frame, rect.min + Vec2(xs[i], ys[j]) * rect.size), 0.0f), {us[i], vs[j]}, packed};
    };
    for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t i = 0; i < 3; ++i) {
            const FlatVertex a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    }
}

void FlatPainter::PaintText(const Text& text, const UiFrame& frame, std::vector<FlatVertex>& out) {
    Font* font = FontFor(text.fontStyle);
    if (!font || text.text.empty() || text.color.a <= 0.0f || text.fontSize <= 0) return;
    const Rect& rect = frame.local;
    TextRequest request{text.text, static_cast<float>(text.fontSize), rect.size, text.alignment, true};
    // The fitted size has to be in the request before Layout reads it.
    if (text.bestFit) request.size = layout_.BestFitSize(*font, resources_.atlas, request);
    quads_.clear();
    layout_.Layout(*font, resources_.atlas, request, &quads_);
    const auto packed = PackColour(Color(Vec3(text.color) * shade_, text.color.a));
    for (const GlyphQuad& q : quads_) {
        const Vec2 lo = ToScreen(frame, rect.min + q.min);
        const Vec2 hi = ToScreen(frame, rect.min + q.max);
        PushQuad(out, {Vec3(lo, 0.0f), Vec3(hi.x, lo.y, 0.0f), Vec3(hi, 0.0f), Vec3(lo.x, hi.y, 0.0f)}, q.uv, packed);
    }
}

// Items are already in screen pixels, so neither a frame nor shade_ applies. Box and text are
// independent: an item with a clear box still shows its text.
void FlatPainter::PaintOverlay(std::span<const OverlayItem> items, std::vector<FlatVertex>& out) {
    for (const OverlayItem& item : items) {
        const Vec2 lo = item.rect.min, hi = item.rect.max();
        if (item.colour.a > 0.0f) {
            // Both ends are the same point, so the whole box samples the middle of the solid block
            // and has no soft edge.
            const AtlasUv solid{resources_.atlas.solidUv(), resources_.atlas.solidUv()};
            PushQuad(out, {Vec3(lo, 0.0f), Vec3(hi.x, lo.y, 0.0f), Vec3(hi, 0.0f), Vec3(lo.x, hi.y, 0.0f)}, solid,
                     PackColour(item.colour));
        }
        Font* font = FontFor(FontStyle::Bold);
        if (item.text.empty() || !font || item.fontSize <= 0.0f) continue;
        quads_.clear();
        layout_.Layout(*font, resources_.atlas,
                       {item.text, item.fontSize, item.rect.size, TextAnchor::MiddleCenter, true}, &quads_);
        const auto packed = PackColour(item.textColour);
        for (const GlyphQuad& q : quads_) {
            const Vec2 a = lo + q.min, b = lo + q.max;
            PushQuad(out, {Vec3(a, 0.0f), Vec3(b.x, a.y, 0.0f), Vec3(b, 0.0f), Vec3(a.x, b.y, 0.0f)}, q.uv, packed);
        }
    }
}

void FlatPainter::PaintLabels(const World& world, const CameraView& camera, std::vector<FlatVertex>& out) {
    // Labels stand upright and turn to face the camera, like signs: tilting back with a camera
    // that looks down would sink their tops into the gate or wall they stand on. The view's
    // first row is the camera's right in world space.
    Vec3 right{camera.view[0][0], 0.0f, camera.view[2][0]};
    // A camera rolled a quarter turn has a vertical right vector, which leaves nothing once y is
    // dropped. World x then stands in, as normalising a zero vector would give NaN.
    right = glm::dot(right, right) > 1e-8f ? glm::normalize(right) : Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 up{0.0f, 1.0f, 0.0f};
    for (const TextMesh* label : TextMesh::Enabled()) {
        const GameObject& object = label->gameObject();
        // The enabled labels are not listed per world, so those of other worlds are skipped here.
        if (&object.world() != &world || label->text.empty() || label->color.a <= 0.0f) continue;
        Font* font = FontFor(label->fontStyle);
        if (!font) continue;
        // A characterSize of 1 without a usable fontSize gives 1 × 13 × 0.1 = 1.3 world units,
        // before the object's scale.
        const float size = label->characterSize *
                           (label->fontSize > 0 ? static_cast<float>(label->fontSize) : kDefaultLabelSize) * 0.1f;
        quads_.clear();
        layout_.Layout(*font, resources_.atlas, {label->text, size, Vec2(0.0f), label->anchor, false}, &quads_);
        const Transform& t = object.transform();
        const Vec3 origin = t.position();
        const Vec3 scale = t.lossyScale();
        // Only position and scale are taken from the transform; the label's own rotation has no
        // effect, since its axes come from the camera and world up.
        const Vec3 x = right * scale.x;
        const Vec3 y = up * scale.y;
        const auto packed = PackColour(label->color);
        for (const GlyphQuad& q : quads_) {
            PushQuad(out,
                     {origin + x * q.min.x + y * q.min.y, origin + x * q.max.x + y * q.min.y,
                      origin + x * q.max.x + y * q.max.y, origin + x * q.min.x + y * q.max.y},
                     q.uv, packed);
        }
    }
}

}  // namespace platform
