// Where text lands on screen as the renderer draws it: the glyph quads of a 3D label or an
// interface text, laid out with the renderer's own font and layout and projected the way it
// stands them. For checks that two things on screen never share pixels.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/desktop/renderer.h"
#include "platform/host/desktop/renderer_font.h"
#include "platform/host/desktop/renderer_text.h"
#include "platform/math/types.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"

namespace testkit {

class DrawnText {
public:
    DrawnText() {
        std::string error;
        normal_ = platform::Font::Load(platform::DefaultFontDirectory() + "/DejaVuSans.ttf", error);
        bold_ = platform::Font::Load(platform::DefaultFontDirectory() + "/DejaVuSans-Bold.ttf", error);
    }
    [[nodiscard]] bool ready() const { return normal_ && bold_; }

    // Screen pixels (origin bottom left) of a 3D label's glyphs; nullopt when it draws nothing
    // or stands behind the camera.
    std::optional<platform::Rect> Label(const platform::TextMesh& label, const platform::Camera& camera) {
        using namespace platform;
        if (!label.gameObject().activeInHierarchy() || !label.enabled() || label.text.empty() || label.color.a <= 0.0f)
            return std::nullopt;
        const float size =
            label.characterSize * (label.fontSize > 0 ? static_cast<float>(label.fontSize) : kDefaultLabelSize) * 0.1f;
        quads_.clear();
        layout_.Layout(FontFor(label.fontStyle), atlas_, {label.text, size, Vec2(0.0f), label.anchor, false}, &quads_);
        const Mat4 view = camera.viewMatrix();
        const Vec3 right = glm::normalize(Vec3{view[0][0], 0.0f, view[2][0]});
        const Transform& t = label.gameObject().transform();
        const Vec3 x = right * t.lossyScale().x, y = Vec3(0.0f, t.lossyScale().y, 0.0f);
        Bounds b;
        for (const GlyphQuad& q : quads_) {
            for (const Vec2 c : {q.min, q.max, Vec2{q.min.x, q.max.y}, Vec2{q.max.x, q.min.y}}) {
                const Vec3 s = camera.WorldToScreenPoint(t.position() + x * c.x + y * c.y);
                if (s.z <= camera.nearClipPlane) return std::nullopt;
                b.Add({s.x, s.y});
            }
        }
        return b.rect();
    }

    // Screen pixels of an interface text's glyphs; nullopt when it shows nothing.
    std::optional<platform::Rect> Ui(const platform::Text& text) {
        using namespace platform;
        const auto* rect = text.gameObject().GetComponent<RectTransform>();
        if (!rect || !text.gameObject().activeInHierarchy() || !text.enabled() || text.text.empty() ||
            text.color.a <= 0.0f || text.fontSize <= 0)
            return std::nullopt;
        const UiFrame frame = rect->Frame();
        Font& font = FontFor(text.fontStyle);
        TextRequest request{text.text, static_cast<float>(text.fontSize), frame.local.size, text.alignment, true};
        if (text.bestFit) request.size = layout_.BestFitSize(font, atlas_, request);
        quads_.clear();
        layout_.Layout(font, atlas_, request, &quads_);
        Bounds b;
        for (const GlyphQuad& q : quads_) {
            for (const Vec2 c : {q.min, q.max})
                b.Add((frame.offset + frame.scale * (frame.local.min + c)) * frame.pixelsPerUnit);
        }
        return b.rect();
    }

    // Screen pixels an interface image paints; nullopt when it paints nothing.
    static std::optional<platform::Rect> Painted(const platform::Image& image) {
        using namespace platform;
        const auto* rect = image.gameObject().GetComponent<RectTransform>();
        if (!rect || !image.gameObject().activeInHierarchy() || !image.enabled() || image.color.a <= 0.0f)
            return std::nullopt;
        return rect->ScreenRect();
    }

private:
    static constexpr float kDefaultLabelSize = 13.0f;
    struct Bounds {
        platform::Vec2 min{INFINITY}, max{-INFINITY};
        void Add(platform::Vec2 p) {
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
        [[nodiscard]] std::optional<platform::Rect> rect() const {
            if (min.x > max.x) return std::nullopt;
            return platform::Rect{min, max - min};
        }
    };
    platform::Font& FontFor(platform::FontStyle style) {
        return style == platform::FontStyle::Bold ? *bold_ : *normal_;
    }

    platform::Atlas atlas_{1024, 1024};
    std::unique_ptr<platform::Font> normal_, bold_;
    platform::TextLayout layout_;
    std::vector<platform::GlyphQuad> quads_;
};

inline std::string Describe(const platform::Rect& r) {
    return "[" + std::to_string(static_cast<int>(r.min.x)) + "," + std::to_string(static_cast<int>(r.min.y)) + " " +
           std::to_string(static_cast<int>(r.size.x)) + "x" + std::to_string(static_cast<int>(r.size.y)) + "]";
}

}  // namespace testkit
