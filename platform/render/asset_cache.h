// Small JSON assets of one type (materials, sprites), shared by every user of a path.
// Keyed by file rather than resource path, so a changed resource root never serves stale ones.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/load_context.h"
#include "platform/scene/resources.h"

namespace platform {

template <class T>
class AssetCache {
public:
    using Parser = T (*)(const Json& root, std::string_view path, LoadContext& ctx);

    AssetCache(std::string_view kind, Parser parse) : kind_(kind), parse_(parse) {}

    [[nodiscard]] std::shared_ptr<const T> TryLoad(std::string_view path, std::string& error) {
        std::string file = Resources::FileFor(path);
        if (auto it = cache_.find(file); it != cache_.end()) return it->second;
        if (!std::filesystem::exists(file)) {
            error = "no " + std::string(kind_) + " '" + std::string(path) + "' (" + file + ")";
            return nullptr;
        }
        TemplateRef json = Resources::LoadFile(file, error);
        if (!json) return nullptr;
        try {
            LoadContext ctx(file, false);
            auto asset = std::make_shared<const T>(parse_(json->root, path, ctx));
            cache_.emplace(std::move(file), asset);
            return asset;
        } catch (const LoadError& e) {
            error = e.what();
            return nullptr;
        }
    }

    void Clear() { cache_.clear(); }

private:
    std::string_view kind_;
    Parser parse_;
    std::map<std::string, std::shared_ptr<const T>, std::less<>> cache_;
};

// The last step of a resource path ("Materials/Bonus/Bonus 1" → "Bonus 1").
[[nodiscard]] inline std::string_view LastPathStep(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
