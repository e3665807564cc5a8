/*
 * Checks level files by building each in a scratch world and testing the result against the rules.
 * RunLevels registers the component types, then CheckLevelFile loads a file and CheckLevel builds
 * it, maps objects back to JSON paths with SourceMap and hands both to CheckRules. Other callers
 * of CheckLevel must have registered the types themselves. Broken rules are collected into one
 * list, but a file that cannot be loaded or built yields just that one message.
 */
#include "app/level_check.h"

#include <map>
#include <ostream>

#include "app/game_components.h"
#include "combat/boss_controller.h"
#include "combat/enemy_group_ending_controller.h"
#include "crowd/portal_controller.h"
#include "platform/host/platform_components.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/load_context.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"

using namespace platform;

namespace {

constexpr int kLayouts = 12;
// The least number of arHP and arSkin entries a boss may have. The messages in CheckRules spell
// out the 4, so they must change along with it.
constexpr std::size_t kBossStages = 4;

// Where each object built from this file's own nodes came from. Objects that a template brought
// in have no node here; a problem with one is reported at the template instance that holds it.
class SourceMap {
public:
    // Walks the JSON and the built objects side by side. The maps keep plain pointers into both,
    // so the level and its objects must outlive their use here.
    void Walk(const Json& node, GameObject& object, const std::string& path) {
        paths_[&object] = path;
        nodes_[&object] = &node;
        const auto children = node.find("children");
        if (children == node.end() || !children->is_array()) return;
        // A template instance keeps the template's children first and adds the node's after.
        const int added = static_cast<int>(children->size());
        // With two children from the template and three from the node, childCount is 5 and the
        // offset 2, so the node's child 0 is matched with object child 2.
        const int offset = object.transform().childCount() - added;
        for (int i = 0; i < added; ++i) {
            Transform* child = object.transform().GetChild(offset + i);
            if (child)
                Walk((*children)[static_cast<std::size_t>(i)], child->gameObject(),
                     path + "/children/" + std::to_string(i));
        }
    }

    [[nodiscard]] std::string PathOf(const GameObject& object) const {
        // Climbs from the object to the nearest ancestor with a node in this file, which is how a
        // template's inner object gets the path of its instance. The root is stored as an empty
        // path and shown as "/".
        for (const GameObject* o = &object; o;) {
            if (auto it = paths_.find(o); it != paths_.end()) return it->second.empty() ? "/" : it->second;
            const Transform* parent = o->transform().parent();
            o = parent ? &parent->gameObject() : nullptr;
        }
        return "/";
    }
    // The path of `member` when this file's own node for `object` sets it, else the object's path.
    [[nodiscard]] std::string MemberPath(const GameObject& object, const std::string& member) const {
        const std::string path = PathOf(object);
        const auto it = nodes_.find(&object);
        // If the file sets "position" on "/children/2" the result is "/children/2/position". If
        // the value came from a template, the path of the object or its instance is the best place
        // to point to.
        if (it == nodes_.end() || !it->second->contains(member)) return path;
        return (path == "/" ? "" : path) + "/" + member;
    }

private:
    std::map<const GameObject*, std::string> paths_;
    std::map<const GameObject*, const Json*> nodes_;
};

// Visits a parent before its children and siblings in order, so the first match found is the first
// in tree order.
template <class F>
void Visit(GameObject& object, F&& visit) {
    visit(object);
    for (int i = 0; i < object.transform().childCount(); ++i) {
        if (Transform* child = object.transform().GetChild(i)) Visit(child->gameObject(), visit);
    }
}

// A world of its own for the duration of one check, so a draft never touches the game's scene.
class ScratchWorld {
public:
    // Members are initialised in the order they are declared, so the current world is remembered
    // before the new one is created.
    ScratchWorld() : previous_(World::CurrentOrNull()) { World::SetCurrent(world_.get()); }
    ~ScratchWorld() {
        // The scratch world is destroyed while still current, so anything torn down with it that
        // asks for the current world does not reach the game's. Being a destructor, this also runs
        // when CheckLevel returns early.
        world_.reset();
        World::SetCurrent(previous_);
    }
    ScratchWorld(const ScratchWorld&) = delete;
    ScratchWorld& operator=(const ScratchWorld&) = delete;
    World& world() { return *world_; }

private:
    World* previous_;
    std::unique_ptr<World> world_ = std::make_unique<World>();
};

// Adds a message for each broken rule and carries on, so one run shows an author all the problems
// it can find.
void CheckRules(const Template& level, GameObject& root, const SourceMap& source, std::vector<std::string>& errors) {
    const auto fail = [&](const std::string& path, const std::string& what) {
        errors.push_back(level.file + ": " + path + ": " + what);
    };
    std::vector<GameObject*> ends;
    std::vector<GameObject*> bosses;
    Visit(root, [&](GameObject& o) {
        if (o.CompareTag("PointEnd")) ends.push_back(&o);
        if (o.CompareTag("Boss")) bosses.push_back(&o);
        // The comparison is exact: a gate at 0.01 passes. The position is local, measured from the
        // gate's parent and not from the track.
        if (o.GetComponent<PortalController>() && o.transform().localPosition().x == 0.0f)
            fail(source.MemberPath(o, "position"),
                 "a gate at x = 0 of its gate pair would add members to no half; place it left (x < 0) or right (x > "
                 "0)");
    });

    if (ends.empty()) fail("/", "no end point: the level needs one object tagged \"PointEnd\"");
    // Counting starts at 1 because the first end point is the accepted one; three of them give two
    // messages. The squad rule below is still tested on the first.
    for (std::size_t i = 1; i < ends.size(); ++i)
        fail(source.PathOf(*ends[i]), "a second end point (tag \"PointEnd\")");
    if (!ends.empty()) {
        GameObject& end = *ends.front();
        Transform* first = end.transform().GetChild(0);
        if (!first) {
            fail(source.PathOf(end),
                 "the end point needs the squad (an EnemyGroupEndingController) as its first child");
        } else if (!first->gameObject().GetComponent<EnemyGroupEndingController>()) {
            fail(source.PathOf(first->gameObject()),
                 "the end point's first child must be the squad (an EnemyGroupEndingController)");
        }
    }

    if (bosses.empty()) fail("/", "no boss: the level needs one object tagged \"Boss\"");
    for (std::size_t i = 1; i < bosses.size(); ++i) fail(source.PathOf(*bosses[i]), "a second boss (tag \"Boss\")");
    if (!bosses.empty()) {
        GameObject& boss = *bosses.front();
        const BossController* stats = boss.GetComponent<BossController>();
        if (!stats) {
            fail(source.PathOf(boss), "the boss needs a BossController");
        } else {
            // More than four entries are allowed; only a shortage is reported.
            if (stats->arHP.size() < kBossStages)
                fail(source.PathOf(boss), "the boss needs 4 arHP values, one per boss stage");
            if (stats->arSkin.size() < kBossStages)
                fail(source.PathOf(boss), "the boss needs 4 arSkin looks, one per boss stage");
            // Goes through the extra values too. With arHP of 100, 0, 50 the boss gets two
            // messages: too few values, and "arHP 1 must be at least 1".
            for (std::size_t k = 0; k < stats->arHP.size(); ++k) {
                if (stats->arHP[k] < 1) fail(source.PathOf(boss), "arHP " + std::to_string(k) + " must be at least 1");
            }
        }
    }
}

void RegisterComponents() {
    RegisterPlatformComponents(ComponentRegistry::Instance());
    RegisterGameComponents();
}

}  // namespace

std::vector<std::string> CheckLevel(const Template& level) {
    std::vector<std::string> errors;
    ScratchWorld scratch;
    GameObject* root = nullptr;
    try {
        root = &SceneBuilder::BuildTemplate(scratch.world(), level, nullptr);
    } catch (const LoadError& e) {
        errors.emplace_back(e.what());
        return errors;
    }
    SourceMap source;
    source.Walk(level.root, *root, "");
    CheckRules(level, *root, source, errors);
    // From here on the pointers in the source map are stale, so the rules have to run before this
    // line.
    scratch.world().DestroyImmediate(*root);
    return errors;
}

std::vector<std::string> CheckLevelFile(const std::string& file) {
    std::string error;
    const TemplateRef level = Resources::LoadFile(file, error);
    // A load failure is returned as a one-entry list, so RunLevels counts it as one problem and
    // goes on to the next file.
    if (!level) return {error};
    return CheckLevel(*level);
}

std::vector<std::string> LevelLayoutFiles() {
    std::vector<std::string> files;
    for (int n = 1; n <= kLayouts; ++n)
        files.push_back(Resources::FileFor("Prefabs/Levels/Level " + std::to_string(n)));
    return files;
}

int RunLevels(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Wrong usage returns 2, which keeps it apart from 1 for problems found and 0 for none.
    if (args.empty() || args[0] != "check") {
        err << "usage: throng levels check [FILE...]\n";
        return 2;
    }
    RegisterComponents();
    std::vector<std::string> files(args.begin() + 1, args.end());
    // With no files named, the twelve built-in layouts are checked.
    if (files.empty()) files = LevelLayoutFiles();
    std::size_t problems = 0;
    for (const std::string& file : files) {
        for (const std::string& line : CheckLevelFile(file)) {
            // Problems go to the error stream and the closing summary to the output stream, so a
            // script can separate them.
            err << line << "\n";
            ++problems;
        }
    }
    out << "levels check: " << files.size() << (files.size() == 1 ? " layout, " : " layouts, ") << problems
        << (problems == 1 ? " problem" : " problems") << "\n";
    return problems == 0 ? 0 : 1;
}
