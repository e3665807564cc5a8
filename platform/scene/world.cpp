/*
 * Runs the life of objects and components: creation in numbered slots, waking, per-frame hooks,
 * coroutines, delayed calls and destruction. Step drives a frame in a fixed order, from fixed
 * steps and starts through updates, routines and rendering to queued destruction and scene
 * activation. Lists are walked by index while hooks may add to them, so removal leaves a null
 * hole, and only Compact, at the end of Step, closes holes and renumbers. Each component stores
 * its own places in the lists, and each phase keeps a flag beside every entry saying whether it
 * runs now.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/scene/component_registry.h"
#include "platform/scene/object_pool.h"
#include "platform/sys/console.h"
#include "platform/tween/tween.h"

namespace platform {

namespace {
// Object generations for every world: an object's is never any other's, here or elsewhere.
std::atomic<std::uint32_t> gNextGeneration{1};

// After 4294967295 the counter wraps to 0, which is skipped because DestroyNow writes 0 into a
// slot to make its handles resolve to nothing.
std::uint32_t NextGeneration() {
    std::uint32_t g = gNextGeneration.fetch_add(1, std::memory_order_relaxed);
    if (g == 0) g = gNextGeneration.fetch_add(1, std::memory_order_relaxed);  // 0 names no object
    return g;
}
}  // namespace

World::World() : tweens_(std::make_unique<TweenManager>()), pool_(std::make_unique<ObjectPool>()) {
    if (!current_) current_ = this;
}

World::~World() {
    // Everything is destroyed with its hooks, so modules that track components (canvases,
    // colliders, renderers) hear of it before the memory goes.
    World* previous = current_;
    current_ = this;
    // Needs the pool and the tweens still in place: DestroyNow reports pooled objects to the one,
    // and KillDead is called on the other.
    DestroyAll();
    // Destroying a component stops its routines; whatever is still listed after that has its frame
    // destroyed here so that it does not leak.
    for (auto* p : routines_) {
        if (p) Routine::Handle::from_promise(*p).destroy();
    }
    routines_.clear();
    wakes_.clear();
    tweens_.reset();
    pool_->entries.clear();
    slots_.clear();
    current_ = previous == this ? nullptr : previous;
}

World& World::Current() {
    assert(current_ && "No current World: create one (or a host) before touching the scene");
    return *current_;
}
void World::SetCurrent(World* world) { current_ = world; }

// ---- objects ------------------------------------------------------------------------------

GameObject& World::CreateObjectDormant(std::string name) {
    std::uint32_t index;
    // Takes the slot freed last, so slot order is not creation order, and Find and FindWithTag,
    // which scan the slots, may meet a newer object first. The new generation keeps handles to the
    // previous tenant from matching.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.generation = NextGeneration();
    slot.object.reset(new GameObject(*this, index, slot.generation, std::move(name)));
    slot.object->sceneId_ = currentSceneId_;
    ++liveObjects_;
    return *slot.object;
}

GameObject& World::CreateObject(std::string name) {
    GameObject& object = CreateObjectDormant(std::move(name));
    // No hooks are due yet: the object has no components, and those added from now on wake at once
    // in OnComponentAttached.
    object.activeInHierarchy_ = true;
    return object;
}

void World::ActivateTree(const std::vector<GameObject*>& roots) {
    // Pre-order: parents before children, siblings in order, each object's components in
    // order; Awake and OnEnable of every object before any Start.
    std::vector<GameObject*> stack;
    // Pushed backwards so that the first root is popped first; the children below are pushed the
    // same way.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    std::vector<GameObject*> order;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        const bool parentActive = !o->transform_.parent_ || o->transform_.parent_->activeInHierarchy_;
        o->activeInHierarchy_ = parentActive && o->activeSelf_;
        if (!o->activeInHierarchy_) continue;  // inactive subtrees wake when switched on
        order.push_back(o);
        auto& kids = o->transform_.children_;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* o : order) {
        // Snapshot by index: Awake may add components to its own object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // Checked again for each component, since an earlier hook may have switched this
            // object off or destroyed the component.
            if (c.destroyed_ || !o->activeInHierarchy_) continue;
            if (!c.awoken_) {
                c.awoken_ = true;
                c.Awake();
            }
            if (c.enabled_ && o->activeInHierarchy_ && !c.destroyed_) EnableComponent(c);
        }
    }
}

void World::ListHeld(std::vector<Component*>& held) {
    for (Component* c : held) {
        if (c->destroyed_) continue;
        List(components_, c->listSlot_, *c);
        ListForHooks(*c);
    }
    held.clear();
}

// On an active object the component wakes during the attach itself, Awake then OnEnable, with
// Start left to RunStarts. On an inactive one it is only listed or, while held_ is set, only noted
// there for ListHeld to list later.
void World::OnComponentAttached(Component& c) {
    if (held_ && !c.object_->activeInHierarchy_) {
        held_->push_back(&c);
        return;
    }
    List(components_, c.listSlot_, c);
    ListForHooks(c);
    GameObject& o = *c.object_;
    if (o.activeInHierarchy_) {
        c.awoken_ = true;
        c.Awake();
        if (c.enabled_ && o.activeInHierarchy_ && !c.destroyed_) EnableComponent(c);
    }
}

void World::List(std::vector<Component*>& list, std::int32_t& slot, Component& c) {
    slot = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
}

// The place is left as a hole because a walk may be under way and other components remember their
// own places. -1 marks it as not listed, so a second call does nothing.
void World::Unlist(std::vector<Component*>& list, std::int32_t& slot) {
    if (slot >= 0) {
        list[static_cast<std::size_t>(slot)] = nullptr;
        slot = -1;
        ++holes_;
    }
}

// A component enters just the phases whose bit is set in hooks_. `list` and `runs` grow together
// here and must stay the same length, as RunPhase reads both with one index.
void World::ListForHooks(Component& c) {
    const bool runs = Runs(c);
    if (c.hooks_ & kHookUpdate) {
        List(updaters_.list, c.updateSlot_, c);
        updaters_.runs.push_back(runs);
    }
    if (c.hooks_ & kHookLateUpdate) {
        List(lateUpdaters_.list, c.lateSlot_, c);
        lateUpdaters_.runs.push_back(runs);
    }
    if (c.hooks_ & kHookFixedUpdate) {
        List(fixedUpdaters_.list, c.fixedSlot_, c);
        fixedUpdaters_.runs.push_back(runs);
    }
}

void World::Unlist(Phase& phase, std::int32_t& slot) {
    if (slot >= 0) phase.runs[static_cast<std::size_t>(slot)] = false;
    Unlist(phase.list, slot);
}

// The one test for receiving updates: Start has been reached and the component is switched on.
// MarkRuns copies the answer into the phase flags, so each change of started_ or enableNotified_
// needs a MarkRuns after it.
bool World::Runs(const Component& c) { return c.started_ && c.enableNotified_; }

void World::MarkRuns(const Component& c) {
    const bool runs = Runs(c);
    if (c.updateSlot_ >= 0) updaters_.runs[static_cast<std::size_t>(c.updateSlot_)] = runs;
    if (c.lateSlot_ >= 0) lateUpdaters_.runs[static_cast<std::size_t>(c.lateSlot_)] = runs;
    if (c.fixedSlot_ >= 0) fixedUpdaters_.runs[static_cast<std::size_t>(c.fixedSlot_)] = runs;
}

// enableNotified_ makes OnEnable and OnDisable alternate, however often callers ask. It is set
// before the hook, so an OnEnable that disables its own component still gets the matching
// OnDisable. startQueued_ keeps a component that is switched off and on again before RunStarts
// from being queued twice.
void World::EnableComponent(Component& c) {
    if (c.enableNotified_) return;
    c.enableNotified_ = true;
    MarkRuns(c);
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
    c.OnEnable();
}

void World::DisableComponent(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    MarkRuns(c);
    c.OnDisable();
}

// activeSelf_ is the object's own setting, activeInHierarchy_ what holds once the parents are
// counted. Under an inactive parent only the setting and the pool's free bit change; hooks wait
// until the parent comes on.
void World::SetObjectActive(GameObject& object, bool active) {
    if (object.activeSelf_ == active || object.destroyed_) return;
    object.activeSelf_ = active;
    // Told before any hook runs, so an Awake or OnEnable that asks the pool for a free instance is
    // not handed this one.
    if (object.poolEntry_) pool_->OnActiveSelfChanged(object);
    const bool parentActive = !object.transform_.parent_ || object.transform_.parent_->activeInHierarchy_;
    if (!parentActive) return;
    PropagateActive(object, active);
}

// Hooks run on the object first, then on the children whose own flag is on. A subtree already in
// the wanted state is left at once, which also ends a repeat visit after a hook has flipped it.
void World::PropagateActive(GameObject& o, bool nowActive) {
    if (o.activeInHierarchy_ == nowActive) return;
    o.activeInHierarchy_ = nowActive;
    if (nowActive) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.destroyed_ || !o.activeInHierarchy_) continue;
            if (!c.awoken_) {
                c.awoken_ = true;
                c.Awake();
            }
            if (c.enabled_ && o.activeInHierarchy_) EnableComponent(c);
        }
    } else {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.destroyed_) continue;
            DisableComponent(c);
            // Switching the object off ends its routines for good; switching it on again does not
            // restart them. SetComponentEnabled, which disables just the component, does not stop
            // them.
            StopRoutines(c);
        }
    }
    // A hook above may have flipped this object again; children follow what holds now.
    const bool effective = o.activeInHierarchy_;
    for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) {
        GameObject* child = o.transform_.children_[i];
        if (child->activeSelf_) PropagateActive(*child, effective);
    }
}

void World::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled || c.destroyed_) return;
    c.enabled_ = enabled;
    if (!c.object_->activeInHierarchy_) return;
    if (enabled) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        EnableComponent(c);
    } else {
        DisableComponent(c);
    }
}

// Moving an active object under an inactive parent runs its disable hooks, and moving it back out
// wakes it again, provided its own flag is on.
void World::OnParentChanged(GameObject& object) {
    const bool parentActive = !object.transform_.parent_ || object.transform_.parent_->activeInHierarchy_;
    PropagateActive(object, parentActive && object.activeSelf_);
}

// UnloadSceneObjects looks at top-level objects alone, so the mark goes on the root and keeps the
// whole tree.
void World::MarkPersistent(GameObject& object) { object.transform().root().gameObject().persistent_ = true; }

// Only queued: the object lives on until FlushDestroyed near the end of the frame. Queued twice,
// it is destroyed once, because the second handle no longer resolves.
void World::Destroy(GameObject& object) {
    if (object.destroyed_) return;
    pendingDestroy_.push_back(&object);
}

void World::Destroy(Component& component) {
    if (component.destroyed_) return;
    pendingComponentDestroy_.push_back(&component);
}

void World::DestroyImmediate(GameObject& object) { DestroyNow(object); }

// The whole subtree gets OnDisable first, then children are destroyed before the object's own
// components, and the slot is emptied last. destroyed_ is set before the children go, so a hook
// that destroys the same object again returns at the top.
void World::DestroyNow(GameObject& object) {
    if (object.destroyed_) return;
    // Switch off first so OnDisable runs with the hierarchy still intact.
    if (object.activeInHierarchy_) PropagateActive(object, false);
    object.destroyed_ = true;
    if (object.poolEntry_) pool_->OnDestroyed(object);
    // Each child unlinks itself from this list in its own DestroyNow, which is what makes the loop
    // end.
    while (!object.transform_.children_.empty()) {
        GameObject* child = object.transform_.children_.back();
        DestroyNow(*child);
    }
    for (auto& c : object.components_) DestroyComponentNow(*c);
    if (object.transform_.parent_) object.transform_.Unlink();
    Slot& slot = slots_[object.index_];
    slot.generation = 0;  // every handle to it now resolves to nullptr
    freeSlots_.push_back(object.index_);
    --liveObjects_;
    slot.object.reset();
}

// OnDisable comes before OnDestroy, and OnDestroy is called only for a component that was woken.
// The memory is not freed here: DestroyNow frees it along with the object, and FlushDestroyed
// takes the component out of an object that lives on.
void World::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    DisableComponent(c);
    StopRoutines(c);
    CancelInvokes(c, {});
    c.destroyed_ = true;
    c.object_->lostComponent_ = true;
    if (c.awoken_) c.OnDestroy();
    Unlist(components_, c.listSlot_);
    Unlist(updaters_, c.updateSlot_);
    Unlist(lateUpdaters_, c.lateSlot_);
    Unlist(fixedUpdaters_, c.fixedSlot_);
    if (c.startQueued_) {
        // A Start may still be pending in either list. Nulling the entry keeps RunStarts off a
        // dead component and leaves the indexes of a batch under way intact.
        std::replace(pendingStart_.begin(), pendingStart_.end(), &c, static_cast<Component*>(nullptr));
        std::replace(startBatch_.begin(), startBatch_.end(), &c, static_cast<Component*>(nullptr));
        c.startQueued_ = false;
    }
}

void World::UnloadSceneObjects() {
    std::vector<GameObject*> roots;
    for (auto& slot : slots_) {
        GameObject* o = slot.object.get();
        if (o && !o->destroyed_ && !o->transform_.parent_ && !o->persistent_) roots.push_back(o);
    }
    for (GameObject* o : roots) DestroyNow(*o);
    tweens_->KillDead();
}

void World::DestroyAll() {
    std::vector<GameObject*> roots;
    for (auto& slot : slots_) {
        GameObject* o = slot.object.get();
        if (o && !o->destroyed_ && !o->transform_.parent_) roots.push_back(o);
    }
    for (GameObject* o : roots) DestroyNow(*o);
    tweens_->KillDead();
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& slot : slots_) {
        const GameObject* o = slot.object.get();
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return slot.object.get();
    }
    return nullptr;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (const auto& slot : slots_) {
        GameObject* o = slot.object.get();
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
    }
}

GameObject* World::Find(std::string_view name) const {
    for (const auto& slot : slots_) {
        GameObject* o = slot.object.get();
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o;
    }
    return nullptr;
}

// ---- frame --------------------------------------------------------------------------------

void World::Step(double realDeltaSeconds) {
    World* previous = current_;
    current_ = this;
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = realDeltaSeconds;
    t.unscaledTime += realDeltaSeconds;
    // A long stall is cut to maximumDeltaTime before scaling: with a maximum of 0.1 and a scale of
    // 0.5, a real 0.3 s advances game time by 0.05 s, while unscaled time takes the full 0.3 s.
    t.deltaTime = std::min(realDeltaSeconds, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    RunFixedSteps();
    // Starts come before Update, so a component enabled before this point gets Start and its first
    // Update in the same frame; one made during Update waits for the next.
    RunStarts();
    RunPhase(updaters_, [](Component& c) { c.Update(); });
    for (std::size_t i = 0; i < updateEndHooks_.size(); ++i) updateEndHooks_[i]();
    ResumeRoutines();
    RunInvokes();
    tweens_->Advance(t.deltaTime, t.unscaledDeltaTime);
    RunPhase(lateUpdaters_, [](Component& c) { c.LateUpdate(); });
    for (std::size_t i = 0; i < frameEndHooks_.size(); ++i) frameEndHooks_[i]();
    if (renderHook_) renderHook_();
    // Queued objects go before the activation hook, which may replace the whole scene, and Compact
    // comes last, when none of the walks above still holds an index.
    FlushDestroyed();
    if (activationHook_) activationHook_();
    Compact();
    current_ = previous ? previous : this;
}

void World::RunFixedSteps() {
    TimeState& t = time_;
    t.fixedAccumulator += t.deltaTime;
    // A small tolerance keeps 0.02 s steps from slipping a frame through float rounding.
    constexpr double kEpsilon = 1e-9;
    // The remainder is carried over: with steps of 0.02 s, a frame of 0.05 s runs two steps and
    // leaves 0.01 s, and the next such frame runs three.
    while (t.fixedAccumulator + kEpsilon >= t.fixedDeltaTime) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        RunPhase(fixedUpdaters_, [](Component& c) { c.FixedUpdate(); });
        for (std::size_t i = 0; i < fixedHooks_.size(); ++i) fixedHooks_[i]();
        t.inFixedStep = false;
    }
}

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    // Swapped out so that components enabled by a Start queue into pendingStart_ for the next
    // frame. The batch is a member so that DestroyComponentNow can null an entry in it.
    startBatch_.swap(pendingStart_);
    for (std::size_t i = 0; i < startBatch_.size(); ++i) {
        Component* c = startBatch_[i];
        if (!c) continue;
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
        c->started_ = true;
        MarkRuns(*c);
        c->Start();
    }
    startBatch_.clear();
}

template <class F>
void World::RunPhase(Phase& phase, F&& call) {
    // By index throughout: a call may list more (past n) and so move both arrays.
    const std::size_t n = phase.list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Components lie scattered over the heap: ask for one a few places ahead, so the walk
        // does not wait on each in turn; and pass those switched off without touching them.
        if (i + kWalkAhead < n && phase.runs[i + kWalkAhead]) __builtin_prefetch(phase.list[i + kWalkAhead]);
        if (!phase.runs[i]) continue;
        Component* c = phase.list[i];
        if (!c || !Runs(*c)) continue;
        call(*c);
    }
}

void World::FlushDestroyed() {
    // Hooks run by a destruction may queue more, so rounds go on until both queues are empty. Each
    // batch is moved out first, which lets the hooks append without disturbing the loop.
    while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
        auto components = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Component* c : components) {
            if (c->destroyed_) continue;
            GameObject& owner = *c->object_;
            DestroyComponentNow(*c);
            auto& list = owner.components_;
            const auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            // Its memory stays the object's until the object goes, so no later component of
            // the object takes its address and a Ref kept to it never names the newcomer.
            Component* removed = it->release();
            list.erase(it);
            // dynamic_cast to void* gives the start of the complete object, which can differ from
            // the address of its Component base. It must be taken before the destructor runs.
            void* storage = dynamic_cast<void*>(removed);
            removed->~Component();
            owner.removedStorage_.push_back(storage);
        }
        auto objects = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // Handles, not pointers: destroying a parent first destroys its listed children too.
        std::vector<ObjectHandle> handles;
        handles.reserve(objects.size());
        for (GameObject* o : objects) handles.push_back(o->handle());
        for (auto& h : handles) {
            if (GameObject* o = h.get()) DestroyNow(*o);
        }
    }
    tweens_->KillDead();
}

void World::Compact() {
    // Walks skip the holes, so closing them can wait until they are a quarter of the lists:
    // a frame in which a few routines end then costs those few, not a pass over all of them.
    const std::size_t listed = components_.size() + updaters_.list.size() + lateUpdaters_.list.size() +
                               fixedUpdaters_.list.size() + routines_.size();
    // With 1000 entries listed, 249 holes are left alone (996 < 1000) and 250 are closed.
    if (holes_ == 0 || holes_ * 4 < listed) return;
    holes_ = 0;
    // Survivors move down in order, so hook order stays the same, and each one's stored slot is
    // rewritten to match.
    auto compact = [](std::vector<Component*>& list, std::int32_t Component::*slot) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (Component* c = list[i]) {
                c->*slot = static_cast<std::int32_t>(out);
                list[out++] = c;
            }
        }
        list.resize(out);
    };
    compact(components_, &Component::listSlot_);
    auto compactPhase = [](Phase& phase, std::int32_t Component::*slot) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < phase.list.size(); ++i) {
            if (Component* c = phase.list[i]) {
                c->*slot = static_cast<std::int32_t>(out);
                phase.runs[out] = phase.runs[i];
                phase.list[out++] = c;
            }
        }
        phase.list.resize(out);
        phase.runs.resize(out);
    };
    compactPhase(updaters_, &Component::updateSlot_);
    compactPhase(lateUpdaters_, &Component::lateSlot_);
    compactPhase(fixedUpdaters_, &Component::fixedSlot_);
    // wakes_ moves along with routines_, entry by entry. Keeping the order also keeps routine ids
    // rising along the list, which ResumeRoutines relies on for its marks.
    std::size_t out = 0;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (auto* p = routines_[i]) {
            p->activeSlot = static_cast<std::int32_t>(out);
            wakes_[out] = wakes_[i];
            routines_[out++] = p;
        }
    }
    routines_.resize(out);
    wakes_.resize(out);
}

void World::SendApplicationPause(bool paused) {
    // The size is fixed first, so a component added by one of these hooks is not told. Holes and
    // switched-off components are passed over.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = components_[i]; c && c->enableNotified_) c->OnApplicationPause(paused);
    }
}

void World::SendApplicationFocus(bool focused) {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = components_[i]; c && c->enableNotified_) c->OnApplicationFocus(focused);
    }
}

void World::SendApplicationQuit() {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Component* c = components_[i]; c && c->enableNotified_) c->OnApplicationQuit();
    }
}

// ---- routines -----------------------------------------------------------------------------

void World::ReserveRoutines(std::size_t count) {
    Routine::ReserveFrames(count);
    // Ended routines leave holes until a compaction, so the list outgrows the live count.
    routines_.reserve(2 * count);
    wakes_.reserve(2 * count);
}

void World::ReserveComponents(std::size_t more) {
    const std::size_t count = components_.size() + more;
    for (auto* list :
         {&components_, &updaters_.list, &lateUpdaters_.list, &fixedUpdaters_.list, &pendingStart_, &startBatch_}) {
        list->reserve(count);
    }
    for (auto* phase : {&updaters_, &lateUpdaters_, &fixedUpdaters_}) phase->runs.reserve(count);
}

// Runs the routine at once, up to its first wait, before returning. It is listed and linked to its
// owner beforehand, because the body may wait, which writes to its wakes_ entry, or be stopped
// while it runs.
RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (owner.destroyed_ || !owner.object_->activeInHierarchy_) {
        // A switched-off object cannot run routines; the frame is simply dropped.
        h.destroy();
        return {};
    }
    auto& p = h.promise();
    p.owner = &owner;
    p.id = nextRoutineId_++;
    p.frame = time_.frameCount;
    p.activeSlot = static_cast<std::int32_t>(routines_.size());
    routines_.push_back(&p);
    wakes_.push_back(WakeOf(p));
    p.ownerPrev = owner.lastRoutine_;
    p.ownerNext = nullptr;
    (owner.lastRoutine_ ? owner.lastRoutine_->ownerNext : owner.firstRoutine_) = &p;
    owner.lastRoutine_ = &p;
    ++owner.routineCount_;
    // Copied now, as FinishRoutine below may destroy the frame that p lives in. The handle is just
    // an id, so it may outlive the routine; StopRoutine then finds no match.
    const RoutineHandle handle{p.id};
    p.executing = true;
    h.resume();
    p.executing = false;
    if (p.done || p.stopRequested) FinishRoutine(p);
    return handle;
}

// A real-time wait counts on unscaled time, the others on scaled game time. The entry in wakes_ is
// a copy that ResumeRoutines reads in place of the promise, so both are updated together.
void World::BeginWait(Routine::promise_type& p, WaitKind kind, double seconds) {
    p.wait = kind;
    p.frame = time_.frameCount;
    p.until = (kind == WaitKind::RealTime ? time_.unscaledTime : time_.time) + seconds;
    if (p.activeSlot >= 0) wakes_[static_cast<std::size_t>(p.activeSlot)] = WakeOf(p);
}

World::Wake World::WakeOf(const Routine::promise_type& p) { return {p.until, p.frame, p.id, p.wait}; }

// Each hook returns the routine id at which it next wants a turn. With marks 5 and 9, reaching
// routine 6 calls the first hook alone; 0 asks them all. The result is the lowest mark left.
std::uint64_t World::WalkTo(std::uint64_t upTo) {
    std::uint64_t next = kWalkEnd;
    for (std::size_t h = 0; h < walkHooks_.size(); ++h) {
        if (upTo == 0 || walkHooks_[h].mark <= upTo) {
            const std::uint64_t mark = walkHooks_[h].hook(upTo);
            walkHooks_[h].mark = mark;  // by index: the hook may have added another
        }
        next = std::min(next, walkHooks_[h].mark);
    }
    return next;
}

void World::ResumeRoutines() {
    std::uint64_t mark = walkHooks_.empty() ? kWalkEnd : WalkTo(0);
    // The waits are read from `wakes_`, beside the list, so only routines that resume are
    // touched: their frames lie scattered over the heap.
    // Time stands still through the walk.
    const Now now{time_.frameCount, time_.time + kWaitSlack, time_.unscaledTime + kWaitSlack};
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kWalkAhead < n && now.Over(wakes_[i + kWalkAhead])) __builtin_prefetch(routines_[i + kWalkAhead]);
        Routine::promise_type* p = routines_[i];
        if (!p) continue;
        // Ids rise along the list, so a hook is called just before the first live routine at or
        // past its mark.
        if (wakes_[i].id >= mark) {
            mark = WalkTo(wakes_[i].id);
            // What the hooks switched off may have ended this routine.
            p = routines_[i];
            if (!p) continue;
        }
        if (!now.Over(wakes_[i]) || p->executing) continue;
        // Marks the frame as being on the stack, so a stop from within its own body is put off by
        // FinishRoutine until it suspends.
        p->executing = true;
        Routine::Handle::from_promise(*p).resume();
        p->executing = false;
        if (p->done || p->stopRequested) FinishRoutine(*p);
    }
    // Hooks whose mark lay past the last routine still get their turn.
    if (mark != kWalkEnd) WalkTo(kWalkEnd);
}

// A suspended routine is unlisted and its frame destroyed. A running one is only detached and
// flagged, and the code that resumed it calls here again once it suspends; that second call finds
// no owner and skips the unlinking.
void World::FinishRoutine(Routine::promise_type& p) {
    // Detach from the owner first: the owner may be destroyed before this frame unwinds.
    if (Component* owner = p.owner) {
        (p.ownerPrev ? p.ownerPrev->ownerNext : owner->firstRoutine_) = p.ownerNext;
        (p.ownerNext ? p.ownerNext->ownerPrev : owner->lastRoutine_) = p.ownerPrev;
        p.ownerPrev = p.ownerNext = nullptr;
        --owner->routineCount_;
        p.owner = nullptr;
    }
    if (p.executing) {
        // Still on the call stack: the resumer ends it once it suspends.
        p.stopRequested = true;
        return;
    }
    if (p.activeSlot >= 0) {
        routines_[static_cast<std::size_t>(p.activeSlot)] = nullptr;
        ++holes_;
    }
    Routine::Handle::from_promise(p).destroy();
}

void World::StopRoutine(Component& owner, RoutineHandle handle) {
    for (auto* p = owner.firstRoutine_; p; p = p->ownerNext) {
        if (p->id == handle.id) {
            FinishRoutine(*p);
            return;
        }
    }
}

void World::StopRoutines(Component& owner) {
    // From the back, over those started before the stop: a routine that ending one starts
    // (from a destructor in its frame) is left running.
    const std::uint64_t before = nextRoutineId_;
    // lastRoutine_ is read afresh each time, because ending one routine can change the list.
    for (;;) {
        auto* p = owner.lastRoutine_;
        while (p && p->id >= before) p = p->ownerPrev;
        if (!p) return;
        FinishRoutine(*p);
    }
}

namespace detail {
void BeginWait(Routine::Handle h, WaitKind kind, double seconds) {
    World::Current().BeginWait(h.promise(), kind, seconds);
}
}  // namespace detail

// ---- delayed calls ------------------------------------------------------------------------

void World::ScheduleInvoke(Component& owner, std::string_view method, double delay) {
    if (owner.destroyed_) return;
    if (!owner.type_ || !owner.type_->FindMethod(method)) {
        Console::Log("Invoke: no method '" + std::string(method) + "' on " +
                     (owner.type_ ? owner.type_->name : std::string("an unregistered component")));
        return;
    }
    // The frame is kept so that a delay of 0 still waits for the next frame at least.
    invokes_.push_back({&owner, std::string(method), time_.time + delay, time_.frameCount});
}

void World::CancelInvokes(Component& owner, std::string_view method) {
    // Entries are only emptied, as RunInvokes may be walking the list; it erases them at its end.
    // An empty method name matches all of the owner's calls.
    for (auto& inv : invokes_) {
        if (inv.owner == &owner && (method.empty() || inv.method == method)) inv.owner = nullptr;
    }
}

bool World::HasInvoke(const Component& owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& inv) {
        return inv.owner == &owner && (method.empty() || inv.method == method);
    });
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        PendingInvoke& inv = invokes_[i];
        if (!inv.owner || time_.frameCount <= inv.frame || time_.time + 1e-9 < inv.due) continue;
        Component* owner = inv.owner;
        // Cleared before the call, so the method can schedule itself again as a new entry. `inv`
        // is not used after the call, which may have moved the list.
        inv.owner = nullptr;
        if (const auto* method = owner->type_->FindMethod(invokes_[i].method)) (*method)(*owner);
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& inv) { return inv.owner == nullptr; }),
        invokes_.end());
}

// ---- time facade --------------------------------------------------------------------------

float Time::deltaTime() {
    const TimeState& t = World::Current().time();
    return static_cast<float>(t.inFixedStep ? t.fixedDeltaTime : t.deltaTime);
}
float Time::time() {
    const TimeState& t = World::Current().time();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
double Time::timeAsDouble() { return World::Current().time().time; }
float Time::unscaledDeltaTime() { return static_cast<float>(World::Current().time().unscaledDeltaTime); }
float Time::unscaledTime() { return static_cast<float>(World::Current().time().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(World::Current().time().unscaledTime); }
float Time::fixedDeltaTime() { return static_cast<float>(World::Current().time().fixedDeltaTime); }
float Time::timeScale() { return static_cast<float>(World::Current().time().timeScale); }
// A negative scale becomes 0, which halts game time while unscaled time runs on.
void Time::SetTimeScale(float scale) { World::Current().mutableTime().timeScale = scale < 0.0f ? 0.0f : scale; }
std::int64_t Time::frameCount() { return World::Current().time().frameCount; }

}  // namespace platform
