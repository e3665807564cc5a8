// What a loader knows while it reads one JSON file: where it is (for error messages) and the
// object references it must resolve once the whole tree exists.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class GameObject;

// A content error: names the file and the JSON path of the bad value.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoadContext {
public:
    LoadContext(std::string file, bool sceneFile) : file_(std::move(file)), sceneFile_(sceneFile) {}

    [[nodiscard]] const std::string& file() const { return file_; }
    [[nodiscard]] const std::string& path() const { return path_; }

    // Scoped step into a member or element of the JSON path ("/children/2/components/0").
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string_view step) : ctx_(ctx), length_(ctx.path_.size()) {
            ctx.path_ += '/';
            ctx.path_ += step;
        }
        Scope(LoadContext& ctx, std::size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope() { ctx_.path_.resize(length_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
        std::size_t length_;
    };

    [[noreturn]] void Fail(std::string_view what) const {
        throw LoadError(file_ + ": " + (path_.empty() ? std::string("/") : path_) + ": " + std::string(what));
    }

    // Object paths in a file: in a scene the first step names a top-level object
    // ("Canvas/Popup Win"); in a template "." is the root and "Anchor/Left" is below it.
    void SetRoots(std::vector<GameObject*> roots) { roots_ = std::move(roots); }
    [[nodiscard]] GameObject* FindByPath(std::string_view path) const;

    // Runs after the file's whole tree is built, with the JSON path restored for errors.
    void Defer(std::function<void(LoadContext&)> resolve) { deferred_.push_back({path_, std::move(resolve)}); }
    void ResolveDeferred();

private:
    struct Deferred {
        std::string path;
        std::function<void(LoadContext&)> resolve;
    };
    std::string file_;
    std::string path_;
    bool sceneFile_;
    std::vector<GameObject*> roots_;
    std::vector<Deferred> deferred_;
};

}  // namespace platform
