/*
 * Estimates the screen rectangle of a 3D label from a small table of letter widths.
 * EstimateLabelRect measures the text in ems through EstimateLineEms, scales that to the label's
 * size, places the block by its anchor, stands it upright along the camera's right, and bounds the
 * four projected corners. Overlap compares two such rectangles.
 */
#include "ui/label_rects.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text_mesh.h"

using namespace platform;

namespace {

// The labels' face is DejaVu Sans (advances here are its bold ones, the wider); a distance-field glyph's quad reaches 0.125 em past its
// advance box, and a line is 1.164 em high. Unknown letters count as the widest ones.
constexpr float kQuadPad = 0.15f;
// Gives 1.2 em per line, slightly more than the face needs.
constexpr float kHalfLine = 0.6f;

float AdvanceEms(char32_t c) {
    if (c >= U'0' && c <= U'9') return 0.70f;
    switch (c) {
        case U' ': return 0.35f;
        case U'+':
        case U'\u00F7':
        case U'=': return 0.84f;
        case U'-': return 0.42f;
        case U'x': return 0.72f;
        case U'.':
        case U',': return 0.38f;
        default: return 1.0f;
    }
}

// Relies on the anchors being numbered row by row from the upper left: 7 gives column 1 and row 2,
// a block centred above its origin.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace

// Returns the widest line: "x3\n+14" measures 1.42 and 2.24 ems, so the result is 2.24.
float EstimateLineEms(std::string_view text) {
    float widest = 0.0f, line = 0.0f;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t c = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        // Only two-byte UTF-8 is decoded, enough for the division sign: C3 B7 becomes F7. Longer
        // or cut-off sequences become U+FFFD, which counts as a full em.
        if (length == 2 && i + 1 < text.size())
            c = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        else if (length > 1) c = 0xFFFD;
        i += length;
        if (c == U'\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            continue;
        }
        line += AdvanceEms(c);
    }
    return std::max(widest, line);
}

std::optional<Rect> EstimateLabelRect(const TextMesh& label, const Camera& camera) {
    const GameObject& object = label.gameObject();
    if (!object.activeInHierarchy() || !label.enabled() || label.text.empty() || label.color.a <= 0.0f)
        return std::nullopt;
    // A characterSize of 0.13 at fontSize 48 makes an em of 0.624 units; a fontSize of zero or
    // less counts as 13.
    const float em = label.characterSize * static_cast<float>(label.fontSize > 0 ? label.fontSize : 13) * 0.1f;
    int lines = 1;
    for (const char c : label.text) lines += c == '\n' ? 1 : 0;
    const float width = EstimateLineEms(label.text) * em;
    const float height = 2.0f * kHalfLine * em * static_cast<float>(lines);
    const float pad = kQuadPad * em;
    // The block around the label's origin, as its anchor places it.
    const int column = Column(label.anchor), row = Row(label.anchor);
    const float left = column == 0 ? -pad : column == 1 ? -0.5f * width - pad : -width - pad;
    const float bottom = row == 0 ? -height : row == 1 ? -0.5f * height : 0.0f;
    const Vec2 lo{left, bottom}, hi{left + width + 2.0f * pad, bottom + height};

    // The renderer turns labels about world up to face the camera: its right is the view's first row.
    const Mat4 view = camera.viewMatrix();
    // Matrices are indexed column first, so these are the x and z of the first row. Dropping y
    // keeps the text line level; if nothing horizontal is left, world x stands in.
    Vec3 right{view[0][0], 0.0f, view[2][0]};
    right = glm::dot(right, right) > 1e-8f ? glm::normalize(right) : Vec3(1.0f, 0.0f, 0.0f);
    const Transform& t = object.transform();
    const Vec3 origin = t.position();
    const Vec3 scale = t.lossyScale();
    const Vec3 x = right * scale.x, y = Vec3(0.0f, scale.y, 0.0f);
    Vec2 min{INFINITY}, max{-INFINITY};
    for (const Vec2 corner : {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}) {
        const Vec3 s = camera.WorldToScreenPoint(origin + x * corner.x + y * corner.y);
        // One corner at or before the near plane rejects the whole label, as its projection would
        // not bound anything. The negated test also catches NaN.
        if (!(s.z > camera.nearClipPlane)) return std::nullopt;
        min = glm::min(min, Vec2(s.x, s.y));
        max = glm::max(max, Vec2(s.x, s.y));
    }
    return Rect{min, max - min};
}

// Rectangles that only touch at an edge do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}
