// The low-poly shapes the renderer builds itself; scenes name them ("mesh": "Gate").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/scene/component_registry.h"

namespace platform {

enum class MeshKind : std::uint8_t {
    Cube,
    Sphere,
    Capsule,
    Cylinder,
    Cone,
    Plane,
    Quad,
    Character,
    Bullet,
    Gate,
    Castle,
    Boss,
    Step,
    Pit,
    Barrier,
    Curb,
    Tree,
    Gun,         // a member's rifle; not drawn far away
    BossKnight,  // the four boss stages have figures of their own: Boss is the first
    BossGolem,
    BossWarlord,
    Shadow,    // a soft blob under a figure, added by the renderer
    Confetti,  // a tumbling paper rectangle, one per live particle of a confetti emitter
    Particle,  // camera-facing quad, one per live particle
};

inline constexpr std::array kMeshKindNames{
    std::string_view("Cube"),       std::string_view("Sphere"),    std::string_view("Capsule"),
    std::string_view("Cylinder"),   std::string_view("Cone"),      std::string_view("Plane"),
    std::string_view("Quad"),       std::string_view("Character"), std::string_view("Bullet"),
    std::string_view("Gate"),       std::string_view("Castle"),    std::string_view("Boss"),
    std::string_view("Step"),       std::string_view("Pit"),       std::string_view("Barrier"),
    std::string_view("Curb"),       std::string_view("Tree"),      std::string_view("Gun"),
    std::string_view("BossKnight"), std::string_view("BossGolem"), std::string_view("BossWarlord"),
    std::string_view("Shadow"),     std::string_view("Confetti"),  std::string_view("Particle"),
};
inline constexpr std::size_t kMeshKindCount = kMeshKindNames.size();
static_assert(static_cast<std::size_t>(MeshKind::Particle) + 1 == kMeshKindCount, "a name for every mesh kind");

[[nodiscard]] constexpr std::string_view MeshKindName(MeshKind kind) {
    return kMeshKindNames[static_cast<std::size_t>(kind)];
}
[[nodiscard]] std::optional<MeshKind> ParseMeshKind(std::string_view name);

// Own reader rather than the generic enum one, so a typo lists what exists.
template <>
struct FieldCodec<MeshKind> {
    static void Read(const Json& v, MeshKind& out, LoadContext& ctx);
};

}  // namespace platform
