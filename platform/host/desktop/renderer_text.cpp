/*
 * Lays UTF-8 text out in a box as positioned glyph quads. Layout decodes the text into
 * codepoints_, BreakLines splits those into lines_, index ranges with their widths, and the quads
 * are then placed line by line with y pointing up. Both members are scratch space that each Layout
 * call overwrites, and BreakLines depends on Decode having run first. BestFitSize repeats the same
 * layout without output to find a size that fits.
 */
#include "platform/host/desktop/renderer_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Both helpers rely on the enum running row by row in threes: 5 gives column 2 and row 1, middle
// right.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

// Appends to `out` without clearing it. A malformed sequence yields one replacement and skips a
// single byte, so decoding picks up again at the next valid character; a text cut off after E2 82
// gives two replacements.
void DecodeUtf8(std::string_view utf8, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The sequence's last byte must be within the text, which also keeps the loop's reads in
        // bounds. C3 A9 starts with cp = 3 and ends as 3 << 6 | 0x29 = 0xE9.
        bool ok = i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by the number of extra bytes: C0 80 decodes to 0, below the 0x80 a
        // two-byte form must reach, and is refused.
        if (!ok || cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

void TextLayout::Decode(std::string_view text) {
    codepoints_.clear();
    DecodeUtf8(text, codepoints_);
}

void TextLayout::BreakLines(Font& font, Atlas& atlas, const TextRequest& request) {
    lines_.clear();
    // Without wrapping the limit is infinite, so only newlines end a line.
    const float limit = request.wrap ? request.box.x : INFINITY;
    std::size_t begin = 0;
    float pen = 0.0f;
    // The last space on the line: where to break, and the width of the line before it.
    std::size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0.0f;
    // Kept across later GlyphFor calls, so this relies on glyphs already returned staying where
    // they are.
    const Glyph* previous = nullptr;
    auto endLine = [&](std::size_t end, float width, std::size_t next) {
        lines_.push_back({begin, end, width});
        begin = next;
        pen = 0.0f;
        lastSpace = SIZE_MAX;
        previous = nullptr;
    };
    for (std::size_t i = 0; i < codepoints_.size(); ++i) {
        const char32_t cp = codepoints_[i];
        if (cp == U'\n') {
            // The newline belongs to neither line, and two in a row give an empty line of width 0.
            endLine(i, pen, i + 1);
            continue;
        }
        const Glyph& g = font.GlyphFor(cp, atlas);
        float advance = g.advance * request.size;
        if (previous) advance += font.Kerning(*previous, g) * request.size;
        if (cp == U' ') {
            // Noted before the space's own advance is added, so the width excludes it. A space
            // never starts a break itself and may run past the limit.
            lastSpace = i;
            widthAtSpace = pen;
        } else if (pen + advance > limit && i > begin) {
            // The i > begin test leaves at least one character on each line, however narrow the
            // box, so the loop always moves on. With advances of 10 and a limit of 45, "ab cd"
            // overflows at d: the line ends at index 2 with width 20, and c is measured again at
            // index 3.
            if (lastSpace != SIZE_MAX) {
                const std::size_t resume = lastSpace + 1;
                endLine(lastSpace, widthAtSpace, resume);
                i = resume - 1;  // lay the broken word out again on the new line
                continue;
            }
            // A word too long for a whole line is cut before this character, whose advance is
            // taken again without kerning because it now comes first.
            endLine(i, pen, i);
            advance = g.advance * request.size;
        }
        pen += advance;
        previous = &g;
    }
    // Runs even for empty text, which therefore measures one line high.
    lines_.push_back({begin, codepoints_.size(), pen});
    // Spaces at a line's end take no room when aligning.
    for (Line& line : lines_) {
        // Only the width shrinks; line.end keeps the spaces. Breaking "ab  cd" at its second space
        // records the first one in the width, and this takes it off again.
        std::size_t end = line.end;
        while (end > line.begin && codepoints_[end - 1] == U' ') {
            line.width -= font.GlyphFor(U' ', atlas).advance * request.size;
            --end;
        }
        // Kerning around the spaces is not taken off with them, so the remainder could dip below
        // zero.
        line.width = std::max(line.width, 0.0f);
    }
}

// A null `out` only measures; otherwise quads are appended after whatever it holds. The returned
// size is the text block's, not the box's.
Vec2 TextLayout::Layout(Font& font, Atlas& atlas, const TextRequest& request, std::vector<GlyphQuad>* out) {
    Decode(request.text);
    BreakLines(font, atlas, request);
    const float lineHeight = font.lineHeight() * request.size;
    float widest = 0.0f;
    for (const Line& line : lines_) widest = std::max(widest, line.width);
    const Vec2 block{widest, lineHeight * static_cast<float>(lines_.size())};
    if (!out) return block;

    const int row = Row(request.alignment);
    // For a box 100 high and a block of 40 the top is at 100, 70 or 40. A block taller than the
    // box sticks out below, on both sides or above, by alignment.
    const float top = row == 0 ? request.box.y : row == 1 ? (request.box.y + block.y) * 0.5f : block.y;
    float baseline = top - font.ascent() * request.size;
    for (const Line& line : lines_) {
        const int column = Column(request.alignment);
        float pen = column == 0 ? 0.0f : column == 1 ? (request.box.x - line.width) * 0.5f : request.box.x - line.width;
        const Glyph* previous = nullptr;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = font.GlyphFor(codepoints_[i], atlas);
            // Must add up as in BreakLines, or the widths used for aligning would not match what
            // is drawn.
            if (previous) pen += font.Kerning(*previous, g) * request.size;
            if (g.visible) {
                out->push_back(
                    {Vec2(pen, baseline) + g.min * request.size, Vec2(pen, baseline) + g.max * request.size, g.uv});
            }
            pen += g.advance * request.size;
            previous = &g;
        }
        baseline -= lineHeight;
    }
    return block;
}

// `request` is a copy, so the sizes tried here don't reach the caller. Only whole sizes are tried,
// and the result is at least 1 even if the text doesn't fit at that size.
float TextLayout::BestFitSize(Font& font, Atlas& atlas, TextRequest request) {
    auto fits = [&](float size) {
        request.size = size;
        const Vec2 block = Layout(font, atlas, request, nullptr);
        // The small tolerance keeps rounding from refusing a text that fills the box exactly.
        return block.x <= request.box.x + 1e-3f && block.y <= request.box.y + 1e-3f;
    };
    const float largest = std::floor(request.size);
    if (largest <= 1.0f || fits(largest)) return std::max(largest, 1.0f);
    // Fitting is monotonic in size for one text, so halve the range.
    float lo = 1.0f, hi = largest;  // lo fits (or is the floor), hi does not
    // Ends when lo and hi are neighbours. From 20, with 13 the largest that fits, it tries 10, 15,
    // 12, 13 and 14 and returns 13.
    while (hi - lo > 1.0f) {
        const float mid = std::floor((lo + hi) * 0.5f);
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace platform
