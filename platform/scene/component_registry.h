// The component registry: type names to factories, field readers and named methods, so that
// templates, layouts and scenes are data a designer edits without recompiling.
//
//   registry.Register<GameManager>("GameManager")
//       .Field("tfFX", &GameManager::tfFX)
//       .Method("LoadMap", &GameManager::LoadMap);
//
// Field values are read by FieldCodec<T>; specialise it (or EnumNames<E>) for new field types.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/load_context.h"
#include "platform/scene/resources.h"
#include "platform/sys/numeric.h"

namespace platform {

using FieldReader = std::function<void(Component&, const Json&, LoadContext&)>;
using MethodCall = std::function<void(Component&)>;

// What the registry knows of one component type: how to add it to an object, how to read its
// fields from JSON and which methods can be called by name. Register fills in add, and the
// TypeBuilder it returns fills in the rest.
struct ComponentType {
    std::string name;
    // std::type_index has no default constructor, so void stands here until Add sets the real
    // type.
    std::type_index typeIndex = typeid(void);
    std::function<Component&(GameObject&)> add;
    std::vector<std::pair<std::string, FieldReader>> fields;  // declaration order
    // std::less<> lets FindMethod search with a string_view without building a string.
    std::map<std::string, MethodCall, std::less<>> methods;

    [[nodiscard]] const FieldReader* FindField(std::string_view field) const;
    [[nodiscard]] const MethodCall* FindMethod(std::string_view method) const;
};

template <class T>
class TypeBuilder;

// The process-wide table of component types. Register a type before adding components of it:
// AddComponent looks the description up once and stores the result in type_, so a component added
// earlier keeps a null type.
class ComponentRegistry {
public:
    [[nodiscard]] static ComponentRegistry& Instance();

    template <class T>
    TypeBuilder<T> Register(std::string name);

    [[nodiscard]] const ComponentType* Find(std::string_view name) const;
    [[nodiscard]] const ComponentType* Find(const std::type_info& type) const;
    [[nodiscard]] std::vector<std::string> Names() const;

private:
    // Returns a new description, or the existing one with its fields and methods emptied if the
    // name is already known.
    ComponentType& Add(std::string name, std::type_index index);
    // Held by pointer so that descriptions keep their address as the list grows; both maps, the
    // builders and Component::type_ point at them.
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::string, ComponentType*, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
};

// ---- field codecs ---------------------------------------------------------------------------

template <class T, class Enable = void>
struct FieldCodec;  // no reader for this field type: add a specialisation

// Enumerations read from their member names: specialise EnumNames (enum_names.h).

template <>
struct FieldCodec<bool> {
    static void Read(const Json& v, bool& out, LoadContext& ctx) {
        if (!v.is_boolean()) ctx.Fail("expected true or false");
        out = v.get<bool>();
    }
};

// C++ counts bool as integral; it is left out here because its own reader above takes only true or
// false.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& v, T& out, LoadContext& ctx) {
        if (!v.is_number_integer()) ctx.Fail("expected a whole number");
        // The JSON library tells unsigned from signed integers, and values above the int64 maximum
        // fit only the unsigned kind. For a std::uint8_t field, 300 is refused here because it
        // exceeds 255.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) ctx.Fail("number out of range");
            out = static_cast<T>(u);
            return;
        }
        const auto i = v.get<std::int64_t>();
        // For an unsigned T the minimum is 0, so -1 fails the first test. The i > 0 test comes
        // before the cast because a negative number cast to unsigned would look huge and be
        // refused even for a signed field.
        if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            ctx.Fail("number out of range");
        out = static_cast<T>(i);
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& v, T& out, LoadContext& ctx) {
        if (!v.is_number()) ctx.Fail("expected a number");
        // A double beyond the float range does not convert (undefined behaviour).
        const auto value = ToFiniteFloat(v.get<double>());
        // 1e39 is a valid double but lies beyond the largest float, about 3.4e38, so it is
        // refused. This limit holds for double fields too.
        if (!value) ctx.Fail("number out of range");
        // A double field reads the JSON number again, as going through the float would lose
        // digits.
        if constexpr (std::is_same_v<T, float>) out = *value;
        else out = static_cast<T>(v.get<double>());
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& v, std::string& out, LoadContext& ctx) {
        if (!v.is_string()) ctx.Fail("expected a text");
        out = v.get<std::string>();
    }
};

// Takes exactly N numbers, neither fewer nor more. It writes elements as it goes, so the callers
// pass a local array and a failure halfway leaves their field as it was.
template <int N>
void ReadFloats(const Json& v, float (&out)[N], LoadContext& ctx) {
    if (!v.is_array() || v.size() != N) ctx.Fail("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!v[static_cast<std::size_t>(i)].is_number())
            ctx.Fail("expected an array of " + std::to_string(N) + " numbers");
        const auto value = ToFiniteFloat(v[static_cast<std::size_t>(i)].get<double>());
        if (!value) ctx.Fail("number out of range");
        out[i] = *value;
    }
}

template <>
struct FieldCodec<Vec2> {
    static void Read(const Json& v, Vec2& out, LoadContext& ctx) {
        float f[2];
        ReadFloats<2>(v, f, ctx);
        out = {f[0], f[1]};
    }
};

template <>
struct FieldCodec<Vec3> {
    static void Read(const Json& v, Vec3& out, LoadContext& ctx) {
        float f[3];
        ReadFloats<3>(v, f, ctx);
        out = {f[0], f[1], f[2]};
    }
};

// Colours: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void Read(const Json& v, Color& out, LoadContext& ctx);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& v, E& out, LoadContext& ctx) {
        if (v.is_string()) {
            const auto& name = v.get_ref<const std::string&>();
            // Names must match exactly, including case. A number is refused even if it equals a
            // member's value.
            for (const auto& [text, value] : EnumNames<E>::values) {
                if (name == text) {
                    out = value;
                    return;
                }
            }
            ctx.Fail("unknown value '" + name + "'");
        }
        ctx.Fail("expected the name of a value");
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) ctx.Fail("expected an array");
        out.clear();
        // Sized in full before any element is read: readers of object references keep the address
        // of their element for later, and growing the vector step by step would move the elements
        // away from under them.
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            LoadContext::Scope scope(ctx, i);
            FieldCodec<T>::Read(v[i], out[i], ctx);
        }
    }
};

// A template by resource path.
template <>
struct FieldCodec<TemplateRef> {
    static void Read(const Json& v, TemplateRef& out, LoadContext& ctx);
};

// Object references are paths within the file (see LoadContext::FindByPath), or null.
template <>
struct FieldCodec<ObjectHandle> {
    static void Read(const Json& v, ObjectHandle& out, LoadContext& ctx);
};

template <>
struct FieldCodec<TransformRef> {
    static void Read(const Json& v, TransformRef& out, LoadContext& ctx);
};

// A component reference: the path of its object; the first component of type T there.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const Json& v, Ref<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if (!v.is_string()) ctx.Fail("expected the path of an object");
        std::string path = v.get<std::string>();
        // As with ObjectHandle, the address is kept until the deferred lookup runs, so the field
        // must stay in place until then.
        Ref<T>* target = &out;
        ctx.Defer([target, path](LoadContext& c) {
            GameObject* object = c.FindByPath(path);
            if (!object) c.Fail("no object at '" + path + "'");
            // GetComponent matches by dynamic_cast, so a component derived from T counts as well,
            // and destroyed ones are skipped.
            T* component = object->GetComponent<T>();
            if (!component) c.Fail("the object at '" + path + "' has no such component");
            *target = Ref<T>(component);
        });
    }
};

// Fills in one description through chained calls. It holds only a reference to the registry's own
// ComponentType, so the builder can be a temporary. Fields are appended, and the codec for each is
// picked at compile time from the member's type.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    template <class M>
    TypeBuilder& Field(std::string name, M T::*member) {
        // The cast to T is unchecked, so a reader must only be handed a component of the type it
        // was registered for.
        type_.fields.emplace_back(std::move(name), [member](Component& c, const Json& v, LoadContext& ctx) {
            FieldCodec<M>::Read(v, static_cast<T&>(c).*member, ctx);
        });
        return *this;
    }

    // A whole-number field that content may set only within [min, max]: the ceilings that keep
    // a level playable (a group of 60,000 enemies would take minutes a frame).
    template <class M>
    TypeBuilder& Field(std::string name, M T::*member, M min, M max) {
        // M is deduced from the member and from both bounds, so the bounds must have exactly the
        // member's type: a plain 1 does not fit a std::uint8_t field.
        static_assert(std::is_integral_v<M>);
        type_.fields.emplace_back(std::move(name), [member, min, max](Component& c, const Json& v, LoadContext& ctx) {
            // Read into a local first, so a refused value never reaches the component. With bounds
            // 1 and 500, a 600 fails with "expected 1 to 500, found 600". The codec has already
            // refused what M cannot hold.
            M value{};
            FieldCodec<M>::Read(v, value, ctx);
            if (value < min || value > max)
                ctx.Fail("expected " + std::to_string(min) + " to " + std::to_string(max) + ", found " +
                         std::to_string(value));
            static_cast<T&>(c).*member = value;
        });
        return *this;
    }

    // A field with a reader of its own (for values that need more than a plain member write).
    TypeBuilder& Custom(std::string name, std::function<void(T&, const Json&, LoadContext&)> read) {
        // Goes into the same list as plain members, so FindField treats both alike. The reader
        // gets the whole component and may set several members.
        type_.fields.emplace_back(std::move(name),
                                  [read = std::move(read)](Component& c, const Json& v, LoadContext& ctx) {
                                      read(static_cast<T&>(c), v, ctx);
                                  });
        return *this;
    }

    TypeBuilder& Method(std::string name, void (T::*method)()) {
        // emplace keeps the entry already there, so a second method under the same name is ignored
        // until the type is registered afresh.
        type_.methods.emplace(std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); });
        return *this;
    }

private:
    ComponentType& type_;
};

template <class T>
TypeBuilder<T> ComponentRegistry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    ComponentType& type = Add(std::move(name), typeid(T));
    // Adds the component without constructor arguments, so T must be default constructible. Set on
    // each registration, as Add does not clear it.
    type.add = [](GameObject& object) -> Component& { return object.AddComponent<T>(); };
    return TypeBuilder<T>(type);
}

}  // namespace platform
