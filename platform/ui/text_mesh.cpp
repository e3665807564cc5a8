#include "platform/ui/text_mesh.h"

#include <vector>

namespace platform {

namespace {
std::vector<const TextMesh*>& List() {
    static std::vector<const TextMesh*> list;
    return list;
}
}  // namespace

TextMesh::~TextMesh() { Unlist(); }

void TextMesh::OnEnable() {
    if (slot_ >= 0) return;
    slot_ = static_cast<std::ptrdiff_t>(List().size());
    List().push_back(this);
}

void TextMesh::OnDisable() { Unlist(); }

// Swap with the last, as renderers do: a label switching off costs the same with any number.
void TextMesh::Unlist() {
    if (slot_ < 0) return;
    auto& list = List();
    const auto last = static_cast<std::ptrdiff_t>(list.size()) - 1;
    if (slot_ != last) {
        const TextMesh* moved = list[static_cast<std::size_t>(last)];
        list[static_cast<std::size_t>(slot_)] = moved;
        const_cast<TextMesh*>(moved)->slot_ = slot_;
    }
    list.pop_back();
    slot_ = -1;
}

std::span<const TextMesh* const> TextMesh::Enabled() { return List(); }

}  // namespace platform
