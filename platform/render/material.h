// Materials: a colour and a shader, as JSON resources under assets/Materials/
//   {"name": "Bonus 1", "color": "#ff8800", "shader": "Lit"}
// loaded by resource path ("Materials/Bonus/Bonus 1") and shared by every renderer naming it.
#pragma once

#include <array>
#include <cstddef>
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

enum class Shader : std::uint8_t { Lit, Unlit, Transparent };
inline constexpr std::size_t kShaderCount = 3;

template <>
struct EnumNames<Shader> {
    static constexpr std::array values{
        std::pair{"Lit", Shader::Lit},
        std::pair{"Unlit", Shader::Unlit},
        std::pair{"Transparent", Shader::Transparent},
    };
};
static_assert(EnumNames<Shader>::values.size() == kShaderCount);

class Material {
public:
    Material() = default;
    Material(std::string name, Color color, Shader shader = Shader::Lit)
        : name_(std::move(name)), color_(color), shader_(shader) {}

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    [[nodiscard]] Shader shader() const { return shader_; }
    void SetShader(Shader shader) { shader_ = shader; }
    // Resource path it was loaded from; empty for materials made in code.
    [[nodiscard]] const std::string& path() const { return path_; }

    friend bool operator==(const Material&, const Material&) = default;

private:
    friend class Materials;
    std::string name_ = "Default";
    Color color_ = kWhite;
    Shader shader_ = Shader::Lit;
    std::string path_;
};

using MaterialRef = std::shared_ptr<const Material>;

class Materials {
public:
    // The shared material at `path`, or nullptr with one console line naming the fault.
    [[nodiscard]] static MaterialRef Load(std::string_view path);
    [[nodiscard]] static MaterialRef TryLoad(std::string_view path, std::string& error);
    static void ClearCache();

private:
    static AssetCache<Material>& Cache();
    static Material Parse(const Json& root, std::string_view path, LoadContext& ctx);
};

// A material by resource path, or null.
template <>
struct FieldCodec<MaterialRef> {
    static void Read(const Json& v, MaterialRef& out, LoadContext& ctx);
};

}  // namespace platform
