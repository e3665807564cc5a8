/*
 * Turns mesh names from scene files into MeshKind values by searching the name table.
 */
#include "platform/render/mesh_kind.h"

#include <string>

namespace platform {

std::optional<MeshKind> ParseMeshKind(std::string_view name) {
    for (std::size_t i = 0; i < kMeshKindCount; ++i) {
        // The index is the enum value, so the table must keep the enum's order. Matching is exact,
        // including case.
        if (kMeshKindNames[i] == name) return static_cast<MeshKind>(i);
    }
    return std::nullopt;
}

void FieldCodec<MeshKind>::Read(const Json& v, MeshKind& out, LoadContext& ctx) {
    if (!v.is_string()) ctx.Fail("expected the name of a mesh");
    const auto& name = v.get_ref<const std::string&>();
    if (auto kind = ParseMeshKind(name)) {
        out = *kind;
        return;
    }
    // The message lists the valid names, comma separated.
    std::string known;
    for (std::string_view n : kMeshKindNames) {
        if (!known.empty()) known += ", ";
        known += n;
    }
    ctx.Fail("unknown mesh '" + name + "' (known: " + known + ")");
}

}  // namespace platform
