#include "platform/render/renderer.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
std::vector<const Renderer*>& List() {
    static std::vector<const Renderer*> list;
    return list;
}
}  // namespace

Renderer::~Renderer() { Unlist(); }

void Renderer::Reserve(std::size_t more) { List().reserve(List().size() + more); }

void Renderer::OnEnable() {
    if (slot_ >= 0) return;
    slot_ = static_cast<std::ptrdiff_t>(List().size());
    List().push_back(this);
}

void Renderer::OnDisable() { Unlist(); }

// Swap with the last: a bullet switching off costs the same with ten renderers or ten thousand.
void Renderer::Unlist() {
    if (slot_ < 0) return;
    auto& list = List();
    const auto last = static_cast<std::ptrdiff_t>(list.size()) - 1;
    if (slot_ != last) {
        const Renderer* moved = list[static_cast<std::size_t>(last)];
        list[static_cast<std::size_t>(slot_)] = moved;
        const_cast<Renderer*>(moved)->slot_ = slot_;
    }
    list.pop_back();
    slot_ = -1;
}

std::span<const Renderer* const> Renderer::Enabled() { return List(); }

}  // namespace platform
