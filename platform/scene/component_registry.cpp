/*
 * Holds the descriptions of component types and finds them by registered name or by C++ type, then
 * defines the field readers for colours, templates and object paths. One list owns the
 * descriptions and both maps point into it. Readers of object paths only check the JSON and queue
 * the lookup, which writes the field later. No lock guards the maps, so registration must not
 * overlap with lookups on another thread.
 */
#include "platform/scene/component_registry.h"

#include <cstdio>

namespace platform {

const FieldReader* ComponentType::FindField(std::string_view field) const {
    // Of two fields with the same name, the one declared first is found. The pointer leads into
    // the vector, so adding a field may invalidate it.
    for (const auto& [fieldName, reader] : fields) {
        if (fieldName == field) return &reader;
    }
    return nullptr;
}

const MethodCall* ComponentType::FindMethod(std::string_view method) const {
    auto it = methods.find(method);
    return it == methods.end() ? nullptr : &it->second;
}

ComponentRegistry& ComponentRegistry::Instance() {
    // Built on first use, so a registration made during static initialisation already finds it
    // constructed.
    static ComponentRegistry registry;
    return registry;
}

ComponentType& ComponentRegistry::Add(std::string name, std::type_index index) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        // Registering again (a second host in one process) starts the description afresh.
        ComponentType& type = *it->second;
        // The description is emptied in place, not replaced, because components keep its address
        // in type_. Register sets add again straight after.
        type.fields.clear();
        type.methods.clear();
        type.typeIndex = index;
        byType_[index] = &type;
        return type;
    }
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->typeIndex = index;
    // Taken before the move, which leaves type null; the description itself stays where it is on
    // the heap.
    ComponentType& ref = *type;
    types_.push_back(std::move(type));
    byName_.emplace(std::move(name), &ref);
    // A type registered under two names is found by either, but a lookup by type gives the later
    // description.
    byType_[index] = &ref;
    return ref;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    // Map order, so the names come out sorted, not in order of registration.
    for (const auto& [name, type] : byName_) names.push_back(name);
    return names;
}

const ComponentType* FindComponentType(const std::type_info& type) { return ComponentRegistry::Instance().Find(type); }

// ---- codecs -------------------------------------------------------------------------------

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldCodec<Color>::Read(const Json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float channel[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each step reads two digits after the '#': "#ff8000" gives 255/255 = 1, 128/255 =
            // about 0.502 and 0, and alpha keeps its 1. With nine characters a fourth step reads
            // alpha.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = HexDigit(s[i + 1]);
                const int lo = HexDigit(s[i + 2]);
                // A bad digit spoils the channel computed below, but ok keeps it from reaching
                // out.
                if (hi < 0 || lo < 0) ok = false;
                channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {channel[0], channel[1], channel[2], channel[3]};
                return;
            }
        }
        ctx.Fail("expected a colour \"#rrggbb\" or [r, g, b, a]");
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) ctx.Fail("expected a colour \"#rrggbb\" or [r, g, b, a]");
    float channel[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Anything but a number ends up as nullopt too, so one test covers both failures. Values
        // outside 0..1 are let through.
        const auto value = v[i].is_number() ? ToFiniteFloat(v[i].get<double>()) : std::nullopt;
        if (!value) ctx.Fail("expected a colour \"#rrggbb\" or [r, g, b, a]");
        channel[i] = *value;
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
}

void FieldCodec<TemplateRef>::Read(const Json& v, TemplateRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) ctx.Fail("expected a resource path");
    std::string error;
    out = Resources::TryLoad(v.get<std::string>(), error);
    if (!out) ctx.Fail(error);
}

void FieldCodec<ObjectHandle>::Read(const Json& v, ObjectHandle& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) ctx.Fail("expected the path of an object");
    std::string path = v.get<std::string>();
    // The lookup runs later, so it keeps the field's address and its own copy of the path. The
    // field must not move before then.
    ObjectHandle* target = &out;
    ctx.Defer([target, path](LoadContext& c) {
        GameObject* object = c.FindByPath(path);
        if (!object) c.Fail("no object at '" + path + "'");
        *target = object->handle();
    });
}

void FieldCodec<TransformRef>::Read(const Json& v, TransformRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) ctx.Fail("expected the path of an object");
    std::string path = v.get<std::string>();
    TransformRef* target = &out;
    ctx.Defer([target, path](LoadContext& c) {
        GameObject* object = c.FindByPath(path);
        if (!object) c.Fail("no object at '" + path + "'");
        *target = TransformRef(&object->transform());
    });
}

}  // namespace platform
