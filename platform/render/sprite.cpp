/*
 * Loads sprites from JSON through one shared cache, so users of the same file share one immutable
 * object. Parse fills a sprite from defaults and the keys present; Load and the field reader both
 * go through TryLoad and differ in where they report an error.
 */
#include "platform/render/sprite.h"

#include "platform/render/asset_cache.h"
#include "platform/sys/console.h"

namespace platform {

AssetCache<Sprite>& Sprites::Cache() {
    static AssetCache<Sprite> cache("sprite", &Sprites::Parse);
    return cache;
}

Sprite Sprites::Parse(const Json& root, std::string_view path, LoadContext& ctx) {
    Sprite s;
    s.path = std::string(path);
    // Stands unless the file has a "name" key: "Sprites/Splats/Splat 1" becomes "Splat 1".
    s.name = std::string(LastPathStep(path));
    for (const auto& [key, value] : root.items()) {
        LoadContext::Scope scope(ctx, key);
        if (key == "name") {
            FieldCodec<std::string>::Read(value, s.name, ctx);
        } else if (key == "color") {
            FieldCodec<Color>::Read(value, s.color, ctx);
        } else if (key == "shape") {
            FieldCodec<SpriteShape>::Read(value, s.shape, ctx);
        } else if (key == "size") {
            FieldCodec<Vec2>::Read(value, s.size, ctx);
        } else if (key != "note") {
            // A key not handled above is an error, except "note", which is ignored.
            ctx.Fail("unknown field '" + key + "' of a sprite");
        }
    }
    return s;
}

SpriteRef Sprites::TryLoad(std::string_view path, std::string& error) { return Cache().TryLoad(path, error); }

SpriteRef Sprites::Load(std::string_view path) {
    std::string error;
    SpriteRef loaded = TryLoad(path, error);
    if (!loaded) Console::Warn("Sprites: " + error);
    return loaded;
}

// Sprites still held by renderers stay alive; the next load of a path parses its file into a new
// object.
void Sprites::ClearCache() { Cache().Clear(); }

void FieldCodec<SpriteRef>::Read(const Json& v, SpriteRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        // An explicit null clears the reference and is no error.
        out = nullptr;
        return;
    }
    // The get_ref below needs a string, so other types are reported first.
    if (!v.is_string()) ctx.Fail("expected the resource path of a sprite");
    std::string error;
    out = Sprites::TryLoad(v.get_ref<const std::string&>(), error);
    if (!out) ctx.Fail(error);
}

}  // namespace platform
