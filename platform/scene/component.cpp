/*
 * Hands a component's enabling, coroutines and delayed named calls to the World of its object and
 * keeps no state of its own. Each call goes through object_, which is null until
 * GameObject::Attach sets it, so a component's constructor must not make them.
 */
#include "platform/scene/component.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"

namespace platform {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) { object_->world().SetComponentEnabled(*this, enabled); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    return object_->world().StartRoutine(*this, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) { object_->world().StopRoutine(*this, handle); }
void Component::StopAllCoroutines() { object_->world().StopRoutines(*this); }

void Component::Invoke(std::string_view method, float delaySeconds) {
    object_->world().ScheduleInvoke(*this, method, delaySeconds);
}
void Component::CancelInvoke() { object_->world().CancelInvokes(*this, {}); }
void Component::CancelInvoke(std::string_view method) {
    // CancelInvoke() passes an empty name to this same World call, so an empty method must not get
    // through.
    if (!method.empty()) object_->world().CancelInvokes(*this, method);
}
bool Component::IsInvoking(std::string_view method) const { return object_->world().HasInvoke(*this, method); }

}  // namespace platform
