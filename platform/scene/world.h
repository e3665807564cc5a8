// The World: every scene object, the frame loop and the engine modules.
//
// Frame order (docs/lifecycle.md):
//   input → fixed steps (FixedUpdate, then fixed-step hooks such as physics) → Start →
//   Update → update-end hooks → routines (with the systems' own waits among them) → delayed
//   calls → tweens → LateUpdate → frame-end hooks (UI events) → render hook → deferred
//   destruction → scene activation.
// Everything runs on one thread. Lists are walked by index over the length they had when the
// walk began, so what is added during a phase waits for the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"

namespace platform {

struct ComponentType;
class TweenManager;
class ObjectPool;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to through static facades (Time, Find…, Instantiate).
    [[nodiscard]] static World& Current();
    [[nodiscard]] static World* CurrentOrNull() { return current_; }
    static void SetCurrent(World* world);

    // ---- objects ----------------------------------------------------------------------------
    // A new, empty object, active, at the top of the scene. Awake/OnEnable run as components
    // are added, since the object is active.
    GameObject& CreateObject(std::string name = "GameObject");
    // Builds an object without running any hook: the loader fills it, then calls Activate.
    GameObject& CreateObjectDormant(std::string name);
    // Runs Awake and OnEnable over `roots` and their children in order, for those active.
    void ActivateTree(const std::vector<GameObject*>& roots);
    // While `held` is set, components attached are kept out of the update lists and collected
    // there, in attach order, so an object built ahead of need takes its place in the frame's
    // order only when ListHeld is called, as if it had been built then. nullptr ends it.
    void HoldListing(std::vector<Component*>* held) { held_ = held; }
    // Lists what a hold collected (destroyed components skipped) and empties `held`.
    void ListHeld(std::vector<Component*>& held);
    // Deferred to the end of the frame, children with it.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);
    void MarkPersistent(GameObject& object);  // the hierarchy root survives scene loads

    [[nodiscard]] GameObject* Resolve(std::uint32_t index, std::uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == generation ? slot.object.get() : nullptr;
    }
    [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    [[nodiscard]] GameObject* Find(std::string_view name) const;  // first active object so named
    template <class T>
    [[nodiscard]] T* FindObjectOfType() const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const;
    // Every live object, in slot order (for dumps and renderers).
    template <class F>
    void ForEachObject(F&& visit) const {
        for (const auto& slot : slots_) {
            if (slot.object && !slot.object->destroyed_) visit(*slot.object);
        }
    }
    [[nodiscard]] std::size_t objectCount() const { return liveObjects_; }

    // ---- frame ------------------------------------------------------------------------------
    void Step(double realDeltaSeconds);
    [[nodiscard]] const TimeState& time() const { return time_; }
    TimeState& mutableTime() { return time_; }

    // App notifications, to every active and enabled component in creation order.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

    // Extension points for modules that live outside the scene layer.
    using Hook = std::function<void()>;
    void AddFixedStepHook(Hook hook) { fixedHooks_.push_back(std::move(hook)); }
    void AddFrameEndHook(Hook hook) { frameEndHooks_.push_back(std::move(hook)); }
    // Runs after every component's Update, before the routines: for a system that does one
    // Update's work for many objects at once.
    void AddUpdateEndHook(Hook hook) { updateEndHooks_.push_back(std::move(hook)); }
    void SetRenderHook(Hook hook) { renderHook_ = std::move(hook); }
    // Runs between deferred destruction and the next frame; the scene manager uses it.
    void SetActivationHook(Hook hook) { activationHook_ = std::move(hook); }

    // Scene bookkeeping: objects created now belong to this scene id.
    void SetCurrentSceneId(int id) { currentSceneId_ = id; }
    [[nodiscard]] int currentSceneId() const { return currentSceneId_; }
    // Destroys at once every root that is not persistent (and its children).
    void UnloadSceneObjects();
    // Destroys at once every object, persistent ones too, with their hooks (app shutdown).
    void DestroyAll();

    [[nodiscard]] TweenManager& tweens() { return *tweens_; }
    // Pooled instances by template; what is in it lives in this world.
    [[nodiscard]] ObjectPool& pool() { return *pool_; }

    // ---- routines and delayed calls (called through Component) -----------------------------
    // Room for `count` routines alive at once (their frames and their place in the frame's
    // list), so reaching that many allocates nothing.
    void ReserveRoutines(std::size_t count);
    // Room in the update and start lists for this many components more than are listed, so
    // pooled instances joining them in play grow none.
    void ReserveComponents(std::size_t more);
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(Component& owner, RoutineHandle handle);
    void StopRoutines(Component& owner);
    void BeginWait(Routine::promise_type& promise, WaitKind kind, double seconds);
    void ScheduleInvoke(Component& owner, std::string_view method, double delay);
    void CancelInvokes(Component& owner, std::string_view method);  // empty = all
    [[nodiscard]] bool HasInvoke(const Component& owner, std::string_view method) const;

    // ---- waits kept by a system, in place of one routine per object -------------------------
    // A wait begun now ends on the frame, and at the place among the routines, where
    // `co_await WaitForSeconds{seconds}` in a routine started now would end: it is ordered
    // just before the next routine to start (`order`) and after every wait begun before it.
    struct TimedWait {
        std::uint64_t order = 0;
        std::int64_t frame = 0;
        double until = 0.0;
    };
    [[nodiscard]] TimedWait BeginTimedWait(double seconds) const {
        return {nextRoutineId_, time_.frameCount, time_.time + seconds};
    }
    [[nodiscard]] bool WaitOver(const TimedWait& wait) const {
        return time_.frameCount > wait.frame && time_.time + kWaitSlack >= wait.until;
    }
    // The system that keeps such waits ends them from this hook. As the routines' walk begins
    // the World calls it with 0; then, before the first routine whose id is at least the mark
    // the hook last returned, with that id; and with kWalkEnd after the walk. Each call ends
    // (in the order they were begun) the hook's waits that are over and ordered before that id
    // (all of them, for kWalkEnd), and returns the order of its next wait that is over, or
    // kWalkEnd when none is left.
    static constexpr std::uint64_t kWalkEnd = ~std::uint64_t{0};
    using RoutineWalkHook = std::function<std::uint64_t(std::uint64_t upTo)>;
    void AddRoutineWalkHook(RoutineWalkHook hook) { walkHooks_.push_back({std::move(hook), kWalkEnd}); }

    // ---- lifecycle plumbing (called through GameObject / Component) ------------------------
    void OnComponentAttached(Component& component);
    void SetObjectActive(GameObject& object, bool active);
    void SetComponentEnabled(Component& component, bool enabled);
    void OnParentChanged(GameObject& object);

private:
    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 0;  // of the object in it; 0 while empty
    };
    static inline World* current_ = nullptr;
    static constexpr double kWaitSlack = 1e-9;
    static constexpr std::size_t kWalkAhead = 8;  // how far ahead a walk over a list prefetches
    struct WalkHook {
        RoutineWalkHook hook;
        std::uint64_t mark;
    };
    // The components with one per-frame hook, in listing order; `runs` says, for each, whether
    // it is started and enabled now, so the walk passes the others without touching them.
    struct Phase {
        std::vector<Component*> list;
        std::vector<std::uint8_t> runs;
    };
    struct PendingInvoke {
        Component* owner;
        std::string method;
        double due;
        std::int64_t frame;
    };

    void RunFixedSteps();
    void RunStarts();
    template <class F>
    void RunPhase(Phase& phase, F&& call);
    void ResumeRoutines();
    void RunInvokes();
    void FlushDestroyed();
    void Compact();

    void PropagateActive(GameObject& object, bool nowActive);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void FinishRoutine(Routine::promise_type& p);
    void Unlist(std::vector<Component*>& list, std::int32_t& slot);
    void Unlist(Phase& phase, std::int32_t& slot);
    void ListForHooks(Component& c);
    // Keeps the phases' `runs` in step with the component's started and enabled flags.
    void MarkRuns(const Component& c);
    // Whether the Update walks call it: started and enabled.
    static bool Runs(const Component& c);
    void List(std::vector<Component*>& list, std::int32_t& slot, Component& c);
    // A routine's wait as its frame holds it, kept beside the routine list.
    struct Wake {
        double until;
        std::int64_t frame;
        std::uint64_t id;
        WaitKind kind;
    };
    static Wake WakeOf(const Routine::promise_type& p);
    // The clocks a wait is held against, slack included.
    struct Now {
        std::int64_t frame;
        double gameTime;
        double realTime;
        [[nodiscard]] bool Over(const Wake& w) const {
            if (frame <= w.frame) return false;
            return w.kind == WaitKind::NextFrame || (w.kind == WaitKind::RealTime ? realTime : gameTime) >= w.until;
        }
    };
    // Lets the walk hooks end their waits ordered before routine `upTo`; returns the next mark.
    std::uint64_t WalkTo(std::uint64_t upTo);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t liveObjects_ = 0;
    std::vector<Component*> components_;  // creation order
    std::vector<Component*>* held_ = nullptr;
    Phase updaters_;
    Phase lateUpdaters_;
    Phase fixedUpdaters_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<Routine::promise_type*> routines_;  // start order
    std::vector<Wake> wakes_;                       // each routine's wait, by its place in routines_
    std::vector<PendingInvoke> invokes_;
    std::size_t holes_ = 0;  // null entries left in the lists above, closed by Compact
    std::uint64_t nextRoutineId_ = 1;
    TimeState time_;
    int currentSceneId_ = 0;
    std::vector<Hook> fixedHooks_;
    std::vector<Hook> frameEndHooks_;
    std::vector<Hook> updateEndHooks_;
    std::vector<WalkHook> walkHooks_;
    Hook renderHook_;
    Hook activationHook_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<ObjectPool> pool_;
};

template <class T>
T* World::FindObjectOfType() const {
    for (Component* c : components_) {
        if (!c || c->destroyed_ || !c->object_->activeInHierarchy()) continue;
        if (auto* typed = dynamic_cast<T*>(c)) return typed;
    }
    return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out) const {
    for (Component* c : components_) {
        if (!c || c->destroyed_ || !c->object_->activeInHierarchy()) continue;
        if (auto* typed = dynamic_cast<T*>(c)) out.push_back(typed);
    }
}

// Shorthands for game code.
inline GameObject* FindWithTag(std::string_view tag) { return World::Current().FindWithTag(tag); }
inline void Destroy(GameObject& object) { World::Current().Destroy(object); }
inline void DontDestroyOnLoad(GameObject& object) { World::Current().MarkPersistent(object); }

}  // namespace platform
