/*
 * Loads scenes by build number in two stages. LoadSceneAsync parses the file and queues an
 * operation; Activate, run by the World's activation hook, later takes the oldest one, clears the
 * old scene, builds the new one, wakes it and tells the listeners. SceneManager passes static
 * calls to the one bound director, while the listener list is kept outside the director and so
 * survives a change of it.
 */
#include "platform/scene/scene_manager.h"

#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"

namespace platform {

namespace {
SceneDirector* gDirector = nullptr;
struct Listener {
    int id;
    std::function<void(int)> call;
};
std::vector<Listener>& Listeners() {
    static std::vector<Listener> listeners;
    return listeners;
}
int gNextListener = 1;
}  // namespace

SceneDirector::SceneDirector(World& world, std::vector<std::string> buildList)
    : world_(world), buildList_(std::move(buildList)) {
    world_.SetActivationHook([this] { Activate(); });
}

SceneDirector::~SceneDirector() {
    world_.SetActivationHook({});
    if (gDirector == this) gDirector = nullptr;
}

std::shared_ptr<AsyncOperation> SceneDirector::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount())
        throw LoadError("no scene with build number " + std::to_string(buildIndex));
    std::string error;
    TemplateRef scene = Resources::TryLoad(buildList_[static_cast<std::size_t>(buildIndex)], error);
    if (!scene) throw LoadError(error);
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex_ = buildIndex;
    op->scene_ = std::move(scene);
    op->requestedFrame_ = world_.time().frameCount;
    pending_.push_back(op);
    return op;
}

// A request made in frame 10 is not ready at that frame's end (10 > 10 fails) and can activate at
// the end of frame 11. The oldest one blocks those behind it while its allowSceneActivation is
// false.
void SceneDirector::Activate() {
    // One activation per frame, oldest request first; later ones wait their turn.
    for (auto& op : pending_) {
        if (world_.time().frameCount > op->requestedFrame_) op->progress_ = 0.9f;
    }
    if (pending_.empty()) return;
    auto op = pending_.front();
    if (op->progress_ < 0.9f || !op->allowSceneActivation) return;
    // Taken out before any hook runs, so a hook that requests another load just appends to
    // pending_.
    pending_.erase(pending_.begin());
    world_.UnloadSceneObjects();
    // Set before building, because each object is stamped with this id when it is created.
    world_.SetCurrentSceneId(op->buildIndex_);
    auto roots = SceneBuilder::BuildScene(world_, *op->scene_);
    active_ = op->buildIndex_;
    op->progress_ = 1.0f;
    op->done_ = true;
    world_.ActivateTree(roots);
    SceneManager::NotifySceneLoaded(active_);
}

void SceneManager::Bind(SceneDirector* director) { gDirector = director; }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!gDirector) {
        Console::Log("SceneManager: no scenes are installed");
        return std::make_shared<AsyncOperation>();
    }
    return gDirector->LoadSceneAsync(buildIndex);
}

void SceneManager::LoadScene(int buildIndex) { (void)LoadSceneAsync(buildIndex); }

int SceneManager::activeSceneIndex() { return gDirector ? gDirector->activeSceneIndex() : -1; }

}  // namespace platform

namespace platform {

int SceneManager::AddSceneLoadedListener(std::function<void(int)> listener) {
    const int id = gNextListener++;
    Listeners().push_back({id, std::move(listener)});
    return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
    auto& all = Listeners();
    std::erase_if(all, [id](const Listener& l) { return l.id == id; });
}

void SceneManager::NotifySceneLoaded(int buildIndex) {
    // A copy: a listener may add or remove listeners.
    auto snapshot = Listeners();
    for (auto& l : snapshot) l.call(buildIndex);
}

}  // namespace platform
