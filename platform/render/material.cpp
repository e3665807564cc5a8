/*
 * Loads materials from JSON through one shared cache, which calls Parse only for files it does not
 * hold yet. TryLoad hands the error text back, Load prints it, and the field reader passes it to
 * the load context of the file naming the material.
 */
#include "platform/render/material.h"

#include "platform/render/asset_cache.h"
#include "platform/sys/console.h"

namespace platform {

AssetCache<Material>& Materials::Cache() {
    static AssetCache<Material> cache("material", &Materials::Parse);
    return cache;
}

Material Materials::Parse(const Json& root, std::string_view path, LoadContext& ctx) {
    Material m;
    m.path_ = std::string(path);
    // The path's last step is the fallback name; a "name" key replaces it.
    m.name_ = std::string(LastPathStep(path));
    for (const auto& [key, value] : root.items()) {
        LoadContext::Scope scope(ctx, key);
        if (key == "name") {
            FieldCodec<std::string>::Read(value, m.name_, ctx);
        } else if (key == "color") {
            FieldCodec<Color>::Read(value, m.color_, ctx);
        } else if (key == "shader") {
            FieldCodec<Shader>::Read(value, m.shader_, ctx);
        } else if (key != "note") {
            // Keys outside this set are reported, so a misspelt one is not silently dropped;
            // "note" is let through unread.
            ctx.Fail("unknown field '" + key + "' of a material");
        }
    }
    return m;
}

MaterialRef Materials::TryLoad(std::string_view path, std::string& error) { return Cache().TryLoad(path, error); }

MaterialRef Materials::Load(std::string_view path) {
    std::string error;
    MaterialRef loaded = TryLoad(path, error);
    if (!loaded) Console::Warn("Materials: " + error);
    return loaded;
}

// Only the cache's references go: materials still held elsewhere live on, and later loads read the
// file again.
void Materials::ClearCache() { Cache().Clear(); }

void FieldCodec<MaterialRef>::Read(const Json& v, MaterialRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) ctx.Fail("expected the resource path of a material");
    std::string error;
    out = Materials::TryLoad(v.get_ref<const std::string&>(), error);
    if (!out) ctx.Fail(error);
}

}  // namespace platform
