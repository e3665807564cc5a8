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

// A world torn down skips OnDisable; the destructor still unlists.
Renderer::~Renderer() {
    if (listed_) std::erase(List(), this);
}

void Renderer::OnEnable() {
    if (listed_) return;
    List().push_back(this);
    listed_ = true;
}

void Renderer::OnDisable() {
    if (!listed_) return;
    std::erase(List(), this);
    listed_ = false;
}

std::span<const Renderer* const> Renderer::Enabled() { return List(); }

}  // namespace platform
