// Lays text out into glyph quads: lines broken at '\n' and, when wrapping, at spaces (a word
// wider than the box breaks between letters), aligned in a box by a TextAnchor.
// Coordinates are the box's own, (0, 0) at its lower-left, y up, in the units `size` is in.
#pragma once

#include <string_view>
#include <vector>

#include "platform/host/desktop/renderer_atlas.h"
#include "platform/host/desktop/renderer_font.h"
#include "platform/math/types.h"
#include "platform/ui/text_anchor.h"

namespace platform {

struct GlyphQuad {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    AtlasUv uv;
};

struct TextRequest {
    std::string_view text;  // UTF-8; malformed bytes show as U+FFFD
    float size = 14.0f;     // the em
    // A box of (0, 0) places the text around the origin as the anchor says (3D labels).
    Vec2 box{0.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
};

// Keeps its working storage between calls, so steady text lays out without allocating.
class TextLayout {
public:
    // Appends the quads to `out` (when given) and returns the width and height of the block.
    Vec2 Layout(Font& font, Atlas& atlas, const TextRequest& request, std::vector<GlyphQuad>* out);
    // The largest whole size from request.size down to 1 at which the block fits the box.
    [[nodiscard]] float BestFitSize(Font& font, Atlas& atlas, TextRequest request);

private:
    struct Line {
        std::size_t begin;
        std::size_t end;
        float width;
    };
    void Decode(std::string_view text);
    void BreakLines(Font& font, Atlas& atlas, const TextRequest& request);

    std::vector<char32_t> codepoints_;
    std::vector<Line> lines_;
};

// Appends the codepoints of `utf8` to `out`.
void DecodeUtf8(std::string_view utf8, std::vector<char32_t>& out);

}  // namespace platform
