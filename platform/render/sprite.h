// Sprites: named flat pictures. There are no image files; a sprite names a procedural shape
// the renderer draws, tinted by its colour. JSON resources under assets/Sprites/
//   {"name": "Splat 1", "color": "#ffffff", "shape": "splat1", "size": [1, 1]}
// loaded by resource path ("Sprites/Splats/Splat 1").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/math/types.h"
#include "platform/scene/component_registry.h"

namespace platform {

template <class T>
class AssetCache;

enum class SpriteShape : std::uint8_t {
    Square,
    Circle,
    Ring,
    Triangle,
    Diamond,
    Star,
    Arrow,
    Splat1,
    Splat2,
    Splat3,
    Splat4,
    Hand,  // pointing up, as a finger on a screen
};

template <>
struct EnumNames<SpriteShape> {
    static constexpr std::array values{
        std::pair{"square", SpriteShape::Square},   std::pair{"circle", SpriteShape::Circle},
        std::pair{"ring", SpriteShape::Ring},       std::pair{"triangle", SpriteShape::Triangle},
        std::pair{"diamond", SpriteShape::Diamond}, std::pair{"star", SpriteShape::Star},
        std::pair{"arrow", SpriteShape::Arrow},     std::pair{"splat1", SpriteShape::Splat1},
        std::pair{"splat2", SpriteShape::Splat2},   std::pair{"splat3", SpriteShape::Splat3},
        std::pair{"splat4", SpriteShape::Splat4},   std::pair{"hand", SpriteShape::Hand},
    };
};

struct Sprite {
    std::string path;  // resource path; empty for sprites made in code
    std::string name;
    Color color = kWhite;
    SpriteShape shape = SpriteShape::Square;
    Vec2 size{1.0f, 1.0f};  // world units at scale 1
};

using SpriteRef = std::shared_ptr<const Sprite>;

class Sprites {
public:
    // The shared sprite at `path`, or nullptr with one console line naming the fault.
    [[nodiscard]] static SpriteRef Load(std::string_view path);
    [[nodiscard]] static SpriteRef TryLoad(std::string_view path, std::string& error);
    static void ClearCache();

private:
    static AssetCache<Sprite>& Cache();
    static Sprite Parse(const Json& root, std::string_view path, LoadContext& ctx);
};

// A sprite by resource path, or null; arrays of them read through the vector reader.
template <>
struct FieldCodec<SpriteRef> {
    static void Read(const Json& v, SpriteRef& out, LoadContext& ctx);
};

}  // namespace platform
