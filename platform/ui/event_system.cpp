/*
 * Finds the UI objects under a screen point and turns pointer presses and releases into button
 * clicks. The frame-end hook passes each Down and Up position to ButtonAt, which takes the topmost
 * hit from RaycastAll and climbs from it to a button. RaycastAll walks the root canvases in draw
 * order, handing each element's frame down to its children, then reverses the hits. The search
 * buffers are static and reused, so each search overwrites the hits of the one before.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <memory>

#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {

// A graphic with raycastTarget off does not rule the object out, since an enabled Button on it
// still counts.
bool IsHitTarget(const GameObject& object) {
    for (const auto& component : object.components()) {
        if (!IsComponentAlive(&object, component.get()) || !component->enabled()) continue;
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get()); graphic && graphic->raycastTarget)
            return true;
        if (dynamic_cast<const Button*>(component.get())) return true;
    }
    return false;
}

// Pre-order is draw order, so hits land bottom first.
void CollectHits(GameObject& object, const UiFrame& parentFrame, bool isRoot, Vec2 point,
                 std::vector<GameObject*>& hits) {
    if (!object.activeInHierarchy()) return;
    if (!isRoot) {
        // A disabled nested canvas takes its whole subtree out of the hit test.
        if (const auto* nested = object.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    }
    UiFrame frame = parentFrame;
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        // The root keeps the screen frame it was given, whatever its own anchors say. An object
        // without a RectTransform cannot be hit but passes its parent's frame on to its children.
        if (!isRoot) frame = rect->FrameWithin(parentFrame);
        if (IsHitTarget(object) && frame.ToScreen().Contains(point)) hits.push_back(&object);
    }
    const Transform& t = object.transform();
    // Children are searched even when the point misses this object, so a child reaching outside
    // its parent's rect can still be hit.
    for (int i = 0; i < t.childCount(); ++i) CollectHits(t.GetChild(i)->gameObject(), frame, false, point, hits);
}

EventSystem* FirstOn(const World& world) {
    static std::vector<EventSystem*> systems;  // reused: asked every frame; main thread only
    systems.clear();
    world.FindObjectsOfType(systems);
    for (EventSystem* system : systems) {
        if (system->enabled()) return system;
    }
    return nullptr;
}

}  // namespace

void EventSystem::OnEnable() {
    // This only logs. The extra system stays enabled, and FirstOn can return it once the earlier
    // one is off.
    if (FirstOn(gameObject().world()) != this)
        Console::Log("EventSystem: another one is already active; '" + gameObject().name() + "' is ignored");
}

EventSystem* EventSystem::current() { return current(World::Current()); }
EventSystem* EventSystem::current(const World& world) { return FirstOn(world); }

bool EventSystem::IsPointerOverGameObject() {
    const Vec3 p = Input::mousePosition();
    return IsPointerOverGameObject(World::Current(), {p.x, p.y});
}

bool EventSystem::IsPointerOverGameObject(const World& world, Vec2 screenPosition) {
    static std::vector<GameObject*> hits;
    RaycastAll(world, screenPosition, hits);
    return !hits.empty();
}

void EventSystem::RaycastAll(Vec2 screenPosition, std::vector<GameObject*>& out) {
    RaycastAll(World::Current(), screenPosition, out);
}

void EventSystem::RaycastAll(const World& world, Vec2 screenPosition, std::vector<GameObject*>& out) {
    out.clear();
    // Reused: the crowd asks every frame whether the pointer is over the interface.
    static std::vector<Canvas*> canvases;
    canvases.clear();
    for (Canvas* c : Canvas::Active(world)) {
        // Nested canvases are reached through their root in CollectHits; listing them here too
        // would report their targets twice.
        if (c->isRootCanvas()) canvases.push_back(c);
    }
    // Creation order breaks ties, so the later canvas stays on top. Sorted by insertion: as
    // stable as std::stable_sort without the buffer that allocates on every call, and the
    // canvases are few.
    for (std::size_t i = 1; i < canvases.size(); ++i) {
        Canvas* const c = canvases[i];
        std::size_t j = i;
        // The strict comparison stops at an equal order: A(1), B(0), C(1) becomes B, A, C, with C
        // still above A.
        for (; j > 0 && c->sortingOrder < canvases[j - 1]->sortingOrder; --j) canvases[j] = canvases[j - 1];
        canvases[j] = c;
    }
    for (Canvas* canvas : canvases)
        CollectHits(canvas->gameObject(), ScreenFrame(canvas->scaleFactor()), true, screenPosition, out);
    // Hits were gathered bottom first, within each canvas and across them, so one reversal puts
    // the topmost in front, where ButtonAt looks.
    std::reverse(out.begin(), out.end());
}

namespace {
// Reused by every press: nothing in the search calls out.
std::vector<GameObject*>& ButtonHits() {
    static std::vector<GameObject*> hits;
    return hits;
}
}  // namespace

Button* EventSystem::ButtonAt(const World& world, Vec2 screenPosition) {
    std::vector<GameObject*>& hits = ButtonHits();
    RaycastAll(world, screenPosition, hits);
    if (hits.empty()) return nullptr;
    // Only the topmost hit is followed, so a panel that is a raycast target and has no button on
    // or above it blocks the buttons it covers.
    for (Transform* t = &hits.front()->transform(); t; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            auto* button = dynamic_cast<Button*>(component.get());
            // The interactable flag is not tested here: a button with it off still takes the tap,
            // Press then refuses it, and nothing behind it is clicked.
            if (button && IsComponentAlive(&t->gameObject(), button) && button->isActiveAndEnabled()) return button;
        }
    }
    return nullptr;
}

bool UiInputOpen(const World& world) {
    if (FirstOn(world)) return true;
    bool anyPlaced = false;
    world.ForEachObject([&anyPlaced](const GameObject& object) {
        if (!anyPlaced && object.GetComponent<EventSystem>()) anyPlaced = true;
    });
    // No enabled system was found, so input is open only if no object carries one at all; one that
    // is present but switched off closes it.
    return !anyPlaced;
}

// Each call adds a hook with its own pressed button, so a second call for the same world would
// make one tap raise onClick twice.
void InstallUiHooks(World& world) {
    // The button a press went down on, until the pointer comes up.
    auto pressed = std::make_shared<Ref<Button>>();
    // Clearing keeps the capacity, so the buffer grows only when more than 16 targets lie under
    // one point.
    ButtonHits().reserve(16);
    world.AddFrameEndHook([&world, pressed] {
        const auto events = Input::State().pointerEvents();
        if (events.empty()) return;
        auto release = [&pressed] {
            if (Button* down = pressed->get()) down->SetPressed(false);
            *pressed = nullptr;
        };
        // Asked once, before the frame's events, so an EventSystem switched by a click handler
        // takes effect with a later frame's events. Closed input drops the events and lets go of
        // the held button, so a later Up cannot click it.
        if (!UiInputOpen(world)) {
            release();
            return;
        }
        for (const PointerEvent& event : events) {
            if (event.phase == PointerPhase::Down) {
                // One press is tracked at a time: a second Down before the Up lets go of the first
                // button, which then gets no click.
                release();
                *pressed = Ref<Button>(EventSystem::ButtonAt(world, event.position));
                if (Button* down = pressed->get()) down->SetPressed(true);
            } else if (event.phase == PointerPhase::Up) {
                // Read before the release, which empties the stored reference.
                Button* down = pressed->get();
                // Released ahead of Press, so onClick handlers run with the button no longer
                // marked as held.
                release();
                // The buttons are compared, not the objects hit: going down on the label and up on
                // the icon of one button still clicks, while sliding off it does not.
                if (down && EventSystem::ButtonAt(world, event.position) == down) down->Press();
            }
        }
    });
}

}  // namespace platform
