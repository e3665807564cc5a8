/*
 * Turns JSON files into cached templates, and templates into object trees. Resources reads and
 * caches the files; SceneBuilder walks the JSON recursively, creating dormant objects and filling
 * their fields; LoadContext keeps references back until the tree stands and then resolves them
 * against its roots. Only after that does Instantiate wake the tree through the World, so Awake
 * meets a finished tree with its references in place. A failure throws on the way, and the objects
 * built so far are destroyed before the error leaves.
 */
#include "platform/scene/resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"

namespace platform {

namespace {
std::string& RootFolder() {
    static std::string root = THRONG_ASSET_DIR;
    return root;
}
// std::less<> lets a string_view be looked up without building a std::string first.
std::map<std::string, TemplateRef, std::less<>>& Cache() {
    static std::map<std::string, TemplateRef, std::less<>> cache;
    return cache;
}
// Templates that name each other would otherwise recurse without end.
constexpr int kMaxDepth = 64;
}  // namespace

// The same resource path names another file under a new root, so the cached templates are dropped
// along with the old one.
void Resources::SetRoot(std::string root) {
    RootFolder() = std::move(root);
    Cache().clear();
}
const std::string& Resources::Root() { return RootFolder(); }

std::string Resources::FileFor(std::string_view path, std::string_view extension) {
    return RootFolder() + "/" + std::string(path) + std::string(extension);
}

// Does not touch the cache, so each call parses the file anew and gives a separate template, whose
// path is the file name until TryLoad replaces it. `error` is written only on failure.
TemplateRef Resources::LoadFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json parsed;
    try {
        parsed = Json::parse(text.str());
    } catch (const Json::exception& e) {  // a syntax error, or a number beyond a double
        error = file + ": not valid JSON: " + e.what();
        return nullptr;
    }
    if (!parsed.is_object()) {
        error = file + ": /: expected an object";
        return nullptr;
    }
    auto result = std::make_shared<Template>();
    result->path = file;
    result->file = file;
    result->root = std::move(parsed);
    return result;
}

// A hit returns without looking at the disk, so an edited file is seen only after ClearCache or
// SetRoot. Failures are not cached: a file that was missing is looked for again on the next call.
TemplateRef Resources::TryLoad(std::string_view path, std::string& error) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string file = FileFor(path);
    // A name no file can have (too long, say) is as missing as one that is not there.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no resource '" + std::string(path) + "' (" + file + ")";
        return nullptr;
    }
    auto loaded = LoadFile(file, error);
    if (!loaded) return nullptr;
    // The object was made non-const in LoadFile and nobody else holds it yet, so the cast is
    // legal. It has to happen before the cache shares the template.
    std::const_pointer_cast<Template>(loaded)->path = std::string(path);
    cache.emplace(std::string(path), loaded);
    return loaded;
}

TemplateRef Resources::Load(std::string_view path) {
    std::string error;
    auto loaded = TryLoad(path, error);
    if (!loaded) Console::Warn("Resources: " + error);
    return loaded;
}

// Templates still held by a TemplateRef live on, but the next load of the same path makes a new
// object, which is a new key for the pool.
void Resources::ClearCache() { Cache().clear(); }

// ---- LoadContext --------------------------------------------------------------------------

GameObject* LoadContext::FindByPath(std::string_view path) const {
    // In a template, paths start below the single root, and "" or "." is the root itself. In a
    // scene the first segment picks a top-level object: "Menu/Panel/Close" looks for "Panel/Close"
    // under the root named "Menu".
    if (roots_.empty()) return nullptr;
    if (!sceneFile_) {
        GameObject* root = roots_.front();
        if (path.empty() || path == ".") return root;
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // Roots may share a name: when the rest of the path is not found under the first match, the
    // next root of that name is tried.
    for (GameObject* root : roots_) {
        if (root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        Transform* t = root->transform().Find(path.substr(slash + 1));
        if (t) return &t->gameObject();
    }
    return nullptr;
}

void LoadContext::ResolveDeferred() {
    // Resolutions may not add more; walk by index all the same.
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
        path_ = deferred_[i].path;
        deferred_[i].resolve(*this);
    }
    path_.clear();
    deferred_.clear();
}

// ---- SceneBuilder -------------------------------------------------------------------------

void SceneBuilder::Link(GameObject& child, GameObject* parent) { child.transform_.Link(parent); }

GameObject& SceneBuilder::BuildTemplate(World& world, const Template& source, GameObject* parent) {
    LoadContext ctx(source.file, false);
    GameObject* root = nullptr;
    try {
        root = &BuildNode(world, source.root, ctx, nullptr, 0);
        ctx.SetRoots({root});
        ctx.ResolveDeferred();
    } catch (...) {
        // root is still null when BuildNode threw, because BuildNode destroys its own parentless
        // tree; it is set when a reference failed to resolve.
        if (root) world.DestroyImmediate(*root);
        throw;
    }
    Link(*root, parent);
    return *root;
}

std::vector<GameObject*> SceneBuilder::BuildScene(World& world, const Template& scene) {
    LoadContext ctx(scene.file, true);
    std::vector<GameObject*> roots;
    try {
        for (const auto& [key, value] : scene.root.items()) {
            if (key != "name" && key != "objects") ctx.Fail("unknown field '" + key + "'");
        }
        const auto it = scene.root.find("objects");
        if (it == scene.root.end() || !it->is_array()) ctx.Fail("expected \"objects\": [ ... ]");
        LoadContext::Scope objects(ctx, "objects");
        for (std::size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope at(ctx, i);
            roots.push_back(&BuildNode(world, (*it)[i], ctx, nullptr, 0));
        }
        ctx.SetRoots(roots);
        ctx.ResolveDeferred();
    } catch (...) {
        // If the third object fails, the first two are in roots and go here; the third was already
        // destroyed by BuildNode.
        for (GameObject* root : roots) world.DestroyImmediate(*root);
        throw;
    }
    return roots;
}

// Gives a linked, filled object: a fresh one or, with "template", the named template's tree with
// this node's fields laid over it. A child and an included template each add one to depth, so 64
// levels below the root pass and the 65th fails, which is what ends a template that includes
// itself.
GameObject& SceneBuilder::BuildNode(World& world, const Json& node, LoadContext& ctx, GameObject* parent, int depth) {
    if (depth > kMaxDepth) ctx.Fail("templates nest too deep (does one include itself?)");
    if (!node.is_object()) ctx.Fail("expected an object");
    GameObject* object = nullptr;
    if (auto it = node.find("template"); it != node.end()) {
        LoadContext::Scope scope(ctx, "template");
        if (!it->is_string()) ctx.Fail("expected a resource path");
        std::string error;
        TemplateRef inner = Resources::TryLoad(it->get<std::string>(), error);
        if (!inner) ctx.Fail(error);
        // The inner template resolves its own references against its own root.
        LoadContext innerCtx(inner->file, false);
        // `inner` is held for the whole walk, so its JSON stays alive even if the cache is
        // cleared. With no parent given, a failed inner build destroys its own tree.
        object = &BuildNode(world, inner->root, innerCtx, nullptr, depth + 1);
        innerCtx.SetRoots({object});
        // Resolved before this node's fields are applied, so a rename or an added child here
        // cannot change what the inner paths mean.
        try {
            innerCtx.ResolveDeferred();
        } catch (...) {
            world.DestroyImmediate(*object);
            throw;
        }
    } else {
        object = &world.CreateObjectDormant("GameObject");
    }
    Link(*object, parent);
    try {
        ApplyNode(world, *object, node, ctx, depth);
    } catch (...) {
        if (!parent) world.DestroyImmediate(*object);  // a parent takes its children with it
        throw;
    }
    return *object;
}

// Fields are applied in file order, which ordered_json keeps, so components are added and children
// built in the order written.
void SceneBuilder::ApplyNode(World& world, GameObject& object, const Json& node, LoadContext& ctx, int depth) {
    for (const auto& [key, value] : node.items()) {
        LoadContext::Scope scope(ctx, key);
        if (key == "template" || key == "note") {
            continue;
        } else if (key == "name") {
            std::string name;
            FieldCodec<std::string>::Read(value, name, ctx);
            object.SetName(std::move(name));
        } else if (key == "tag") {
            std::string tag;
            FieldCodec<std::string>::Read(value, tag, ctx);
            object.SetTag(std::move(tag));
        } else if (key == "layer") {
            int layer = 0;
            FieldCodec<int>::Read(value, layer, ctx);
            if (layer < 0 || layer > 31) ctx.Fail("a layer is 0 to 31");
            object.SetLayer(layer);
        } else if (key == "active") {
            // Written straight to the field, because no hook may run on a dormant tree;
            // ActivateTree reads the flag later.
            FieldCodec<bool>::Read(value, object.activeSelf_, ctx);
        } else if (key == "position") {
            Vec3 v;
            FieldCodec<Vec3>::Read(value, v, ctx);
            object.transform_.SetLocalPosition(v);
        } else if (key == "rotation") {
            Vec3 v;
            FieldCodec<Vec3>::Read(value, v, ctx);
            object.transform_.SetLocalEulerAngles(v);
        } else if (key == "scale") {
            Vec3 v;
            FieldCodec<Vec3>::Read(value, v, ctx);
            object.transform_.SetLocalScale(v);
        } else if (key == "components") {
            if (!value.is_array()) ctx.Fail("expected an array of components");
            for (std::size_t i = 0; i < value.size(); ++i) {
                LoadContext::Scope at(ctx, i);
                const Json& spec = value[i];
                if (!spec.is_object()) ctx.Fail("expected a component object");
                auto type = spec.find("type");
                if (type == spec.end() || !type->is_string()) ctx.Fail("a component needs \"type\"");
                const ComponentType* info = ComponentRegistry::Instance().Find(type->get<std::string>());
                if (!info) ctx.Fail("unknown component '" + type->get<std::string>() + "'");
                // In a template instance a listed type already there is edited, not added again.
                Component* component = nullptr;
                if (node.contains("template")) {
                    // The first of that type is taken, even one added a moment ago, so listing a
                    // type twice here edits one component twice, while in a plain node it adds
                    // two.
                    for (const auto& existing : object.components_) {
                        if (existing->type() == info) {
                            component = existing.get();
                            break;
                        }
                    }
                }
                if (!component) component = &info->add(object);
                for (const auto& [field, fieldValue] : spec.items()) {
                    if (field == "type") continue;
                    LoadContext::Scope f(ctx, field);
                    const FieldReader* reader = info->FindField(field);
                    if (!reader) ctx.Fail("unknown field '" + field + "' of " + info->name);
                    (*reader)(*component, fieldValue, ctx);
                }
            }
        } else if (key == "children") {
            if (!value.is_array()) ctx.Fail("expected an array of objects");
            for (std::size_t i = 0; i < value.size(); ++i) {
                LoadContext::Scope at(ctx, i);
                BuildNode(world, value[i], ctx, &object, depth + 1);
            }
        } else {
            ctx.Fail("unknown field '" + key + "'");
        }
    }
}

// ---- Instantiate --------------------------------------------------------------------------

GameObject& Instantiate(const Template& source, Transform* parent) {
    World& world = World::Current();
    GameObject& root = SceneBuilder::BuildTemplate(world, source, parent ? &parent->gameObject() : nullptr);
    // Under an inactive parent nothing wakes here; the hooks run when the parent is switched on.
    world.ActivateTree({&root});
    return root;
}

// Resources::Load gives nullptr for a missing or broken file, and passing that result on ends in a
// LoadError here.
GameObject& Instantiate(const TemplateRef& source, Transform* parent) {
    if (!source) throw LoadError("Instantiate: no template");
    return Instantiate(*source, parent);
}

}  // namespace platform
