/*
 * Reads a TrueType file and turns its glyphs into distance fields in the atlas on demand. Load
 * fills an Impl before the constructor reads the line metrics from it, and GlyphFor calls
 * Rasterise only for a codepoint not yet in its cache. Font units become ems through the one
 * emScale.
 */
#include "platform/host/desktop/renderer_font.h"

#include <span>
#include <vector>

#include <stb/stb_truetype.h>

#include "platform/sys/console.h"
#include "platform/sys/file_bytes.h"

namespace platform {

namespace {
constexpr int kFieldPadding = 5;  // texels of distance kept around each glyph
}  // namespace

struct Font::Impl {
    // stb_truetype keeps a pointer into these bytes rather than a copy, so they must stay
    // unchanged for as long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emScale = 1.0f;  // font units to ems
    std::string file;
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * impl_->emScale;
    descent_ = static_cast<float>(descent) * impl_->emScale;
    lineGap_ = static_cast<float>(gap) * impl_->emScale;
}

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& file, std::string& error) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) {
        error = "cannot open the font " + file;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(*bytes);
    impl->file = file;
    const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (impl->data.empty() || offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        error = file + " is not a TrueType font";
        return nullptr;
    }
    // One over the font's units per em: with 2048 units, an ascent of 1638 becomes about 0.8.
    impl->emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const Glyph& Font::GlyphFor(char32_t codepoint, Atlas& atlas) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
    const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
    // Index 0 means the font lacks the codepoint. Excluding '?' itself ends the recursion when
    // that is missing too; glyph 0 is then rasterised.
    if (index == 0 && codepoint != U'?') {
        const Glyph question = GlyphFor(U'?', atlas);
        return glyphs_.emplace(codepoint, question).first->second;
    }
    return glyphs_.emplace(codepoint, Rasterise(index, atlas)).first->second;
}

Glyph Font::Rasterise(int glyphIndex, Atlas& atlas) {
    Glyph g;
    g.index = glyphIndex;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyphIndex, &advance, &bearing);
    g.advance = static_cast<float>(advance) * impl_->emScale;

    const float scale = impl_->emScale * kFieldEm;
    int width = 0, height = 0, xoff = 0, yoff = 0;
    // The field equals kEdge on the outline and falls to 0 kFieldPadding texels outside it.
    unsigned char* field =
        stbtt_GetGlyphSDF(&impl_->info, scale, glyphIndex, kFieldPadding, Atlas::kEdge,
                          static_cast<float>(Atlas::kEdge) / kFieldPadding, &width, &height, &xoff, &yoff);
    if (!field) return g;  // blank
    const auto region = atlas.Allocate(width, height);
    if (region) {
        atlas.Write(*region, std::span(field, static_cast<std::size_t>(width * height)));
        g.uv = atlas.UvOf(*region);
        // The offsets run y down from the baseline, hence the flip: yoff -30 and height 40 give y
        // from -0.25 to 0.75.
        g.min = Vec2(static_cast<float>(xoff), -static_cast<float>(yoff + height)) / kFieldEm;
        g.max = Vec2(static_cast<float>(xoff + width), -static_cast<float>(yoff)) / kFieldEm;
        g.visible = true;
    } else if (!reportedFull_) {
        // GlyphFor caches the invisible glyph too, so it is not tried again; its advance still
        // spaces the text.
        reportedFull_ = true;
        Console::Log("renderer: the glyph atlas is full; some text from " + impl_->file + " is not drawn");
    }
    stbtt_FreeSDF(field, nullptr);
    return g;
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, left.index, right.index)) * impl_->emScale;
}

}  // namespace platform
