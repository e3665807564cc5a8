// The base of everything that puts instances into the DrawList. Renderers keep themselves in
// one list while active and enabled, so gathering a frame visits only what draws.
#pragma once

#include <cstddef>

#include <span>

#include "platform/scene/component.h"

namespace platform {

class DrawList;

class Renderer : public Component {
public:
    ~Renderer() override;

    // Subclasses that override these call them first.
    void OnEnable() override;
    void OnDisable() override;

    // Adds this frame's instances; called only while active and enabled.
    virtual void AppendTo(DrawList& out) const = 0;

    // Active and enabled renderers of every world, in no set order.
    [[nodiscard]] static std::span<const Renderer* const> Enabled();
    // Room for this many more enabled renderers than there are now.
    static void Reserve(std::size_t more);

private:
    void Unlist();
    std::ptrdiff_t slot_ = -1;  // place in the enabled list, -1 when not listed
};

}  // namespace platform
