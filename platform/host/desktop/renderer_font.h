// A TrueType font read with stb_truetype. Glyphs are rasterised as distance fields into the
// shared atlas the first time they are asked for, so any size draws from one picture.
// Metrics are in ems (1 = the font size), y up from the baseline.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/host/desktop/renderer_atlas.h"
#include "platform/math/types.h"

namespace platform {

struct Glyph {
    int index = 0;  // in the font's own glyph table
    float advance = 0.0f;
    Vec2 min{0.0f};  // the quad around the pen position on the baseline
    Vec2 max{0.0f};
    AtlasUv uv;            // uv.min at the quad's top-left
    bool visible = false;  // blank glyphs (space) and ones the atlas had no room for draw nothing
};

class Font {
public:
    // Distance fields are made at this many texels per em.
    static constexpr float kFieldEm = 40.0f;

    // nullptr with `error` naming the file when it cannot be read as a font.
    [[nodiscard]] static std::unique_ptr<Font> Load(const std::string& file, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    [[nodiscard]] float ascent() const { return ascent_; }
    [[nodiscard]] float descent() const { return descent_; }  // negative: below the baseline
    [[nodiscard]] float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    // Codepoints the font lacks show as '?'.
    [[nodiscard]] const Glyph& GlyphFor(char32_t codepoint, Atlas& atlas);
    [[nodiscard]] float Kerning(const Glyph& left, const Glyph& right) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    Glyph Rasterise(int glyphIndex, Atlas& atlas);

    std::unique_ptr<Impl> impl_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    float ascent_ = 0.8f;
    float descent_ = -0.2f;
    float lineGap_ = 0.0f;
    bool reportedFull_ = false;
};

}  // namespace platform
