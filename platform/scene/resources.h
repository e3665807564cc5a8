// Templates ("prefabs"), level layouts and scenes: JSON object trees under assets/, loaded by
// resource path ("Prefabs/Levels/Level 3" is assets/Prefabs/Levels/Level 3.json) and cached,
// so one path always yields the same template object (the pool keys its buckets on that).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class GameObject;
class Transform;
class World;

using Json = nlohmann::ordered_json;

struct Template {
    std::string path;  // resource path
    std::string file;  // file it came from, for messages
    Json root;
};
using TemplateRef = std::shared_ptr<const Template>;

class Resources {
public:
    // The folder resource paths are relative to (assets/ of the source tree unless set).
    static void SetRoot(std::string root);
    [[nodiscard]] static const std::string& Root();
    [[nodiscard]] static std::string FileFor(std::string_view path, std::string_view extension = ".json");

    // The template at `path`, or nullptr with one console line naming the file and the fault.
    [[nodiscard]] static TemplateRef Load(std::string_view path);
    // Same, but the fault is returned in `error` instead of logged.
    [[nodiscard]] static TemplateRef TryLoad(std::string_view path, std::string& error);
    // Parses a file outside the resource folder (a designer's draft, a test fixture).
    [[nodiscard]] static TemplateRef LoadFile(const std::string& file, std::string& error);
    static void ClearCache();
};

// A copy of the template's tree, at the position and rotation stored in it, under `parent`
// (none: top of the scene). Awake and OnEnable run before it returns. Throws LoadError for
// broken content.
GameObject& Instantiate(const Template& source, Transform* parent = nullptr);
GameObject& Instantiate(const TemplateRef& source, Transform* parent = nullptr);

}  // namespace platform
