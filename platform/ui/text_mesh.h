// A label in the 3D world, placed by a plain Transform (damage numbers, gate values).
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/ui/font_style.h"
#include "platform/ui/text_anchor.h"

namespace platform {

class TextMesh : public Component {
public:
    std::string text;
    Color color = kWhite;
    // A line's em is characterSize × fontSize / 10 world units, times the object's scale.
    float characterSize = 1.0f;
    int fontSize = 0;  // 0: the default size, 13
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor anchor = TextAnchor::UpperLeft;

    ~TextMesh() override;
    void OnEnable() override;
    void OnDisable() override;
    // Active and enabled labels of every world, in no set order. Kept as they switch, so the
    // renderer need not search a scene of thousands of objects for its few labels.
    [[nodiscard]] static std::span<const TextMesh* const> Enabled();

private:
    void Unlist();
    std::ptrdiff_t slot_ = -1;  // place in the enabled list, -1 when not listed
};

}  // namespace platform
