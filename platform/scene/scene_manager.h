// Scene management: scenes by build number, loaded asynchronously.
//
// A load parses its scene at once and is ready (progress 0.9) from the next frame; it
// activates at the end of the first frame at which it is ready and `allowSceneActivation` is
// true: every object not marked to survive loads is destroyed, the new scene's objects are
// built, and Awake/OnEnable run over them in file order. Their Start comes the next frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/resources.h"

namespace platform {

class World;

class AsyncOperation {
public:
    bool allowSceneActivation = true;
    [[nodiscard]] bool isDone() const { return done_; }
    [[nodiscard]] float progress() const { return progress_; }

private:
    friend class SceneDirector;
    int buildIndex_ = -1;
    TemplateRef scene_;
    std::int64_t requestedFrame_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
};

// Owns the build list and the pending loads of one World.
class SceneDirector {
public:
    SceneDirector(World& world, std::vector<std::string> buildList);
    ~SceneDirector();
    SceneDirector(const SceneDirector&) = delete;
    SceneDirector& operator=(const SceneDirector&) = delete;

    // Throws LoadError when the scene file is missing or broken.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    [[nodiscard]] int activeSceneIndex() const { return active_; }
    [[nodiscard]] int sceneCount() const { return static_cast<int>(buildList_.size()); }
    [[nodiscard]] const std::vector<std::string>& buildList() const { return buildList_; }
    [[nodiscard]] bool loading() const { return !pending_.empty(); }

    // Runs at the end of every frame (installed as the world's activation hook).
    void Activate();

private:
    World& world_;
    std::vector<std::string> buildList_;
    std::vector<std::shared_ptr<AsyncOperation>> pending_;
    int active_ = -1;
};

// Static facade for game code, over the director the host installed.
class SceneManager {
public:
    static void Bind(SceneDirector* director);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static void LoadScene(int buildIndex);
    [[nodiscard]] static int activeSceneIndex();

    // Called with the build number after a scene's objects were built and woken.
    static int AddSceneLoadedListener(std::function<void(int)> listener);
    static void RemoveSceneLoadedListener(int id);
    static void NotifySceneLoaded(int buildIndex);
};

}  // namespace platform
