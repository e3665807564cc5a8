/*
 * Runs a character's state graph: Play and SetTrigger pick a target, and both go through Enter,
 * which alone changes the state and restarts its clock. Update only adds frame time to that clock.
 * Until the first change the state is worked out from defaultState or the first entry of states,
 * so no setup call is needed.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <set>

#include "platform/sys/console.h"
#include "platform/time/time.h"

namespace platform {

namespace {

// Thousands of members share one template: a bad name would flood the log once per member.
void WarnOnce(std::string_view kind, std::string_view name) {
    static std::set<std::string, std::less<>> warned;
    // The kind is part of the key, so a state and a trigger of the same name each get their own
    // line.
    std::string key = std::string(kind) + ':' + std::string(name);
    if (!warned.insert(std::move(key)).second) return;
    Console::Log("Animator: no " + std::string(kind) + " '" + std::string(name) + "'");
}

}  // namespace

void FieldCodec<AnimatorTransition>::Read(const Json& v, AnimatorTransition& out, LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected {\"trigger\": ..., \"to\": ...}");
    // Clears what the target held, so a left-out "from" reads as empty and means any state.
    out = {};
    for (const auto& [key, value] : v.items()) {
        LoadContext::Scope scope(ctx, key);
        if (key == "from") {
            FieldCodec<std::string>::Read(value, out.from, ctx);
        } else if (key == "trigger") {
            FieldCodec<std::string>::Read(value, out.trigger, ctx);
        } else if (key == "to") {
            FieldCodec<std::string>::Read(value, out.to, ctx);
        } else {
            ctx.Fail("unknown key");
        }
    }
    if (out.trigger.empty() || out.to.empty()) ctx.Fail("a transition needs a trigger and a target");
}

std::string_view Animator::currentState() const {
    // The result views a member string and goes stale once that string changes.
    if (!current_.empty()) return current_;
    if (!defaultState.empty()) return defaultState;
    return states.empty() ? std::string_view{} : std::string_view(states.front());
}

bool Animator::Known(std::string_view state) const {
    return state == defaultState || std::find(states.begin(), states.end(), state) != states.end();
}

void Animator::Enter(std::string_view state) {
    if (!Known(state)) {
        WarnOnce("state", state);
        return;
    }
    // Compared with the effective state, so entering the default before any change leaves current_
    // empty and the clock running.
    if (state == currentState()) return;
    current_ = state;
    stateTime_ = 0.0f;
}

void Animator::Play(std::string_view state) { Enter(state); }

void Animator::SetTrigger(std::string_view trigger) {
    const AnimatorTransition* fromAny = nullptr;
    bool known = false;
    const std::string_view now = currentState();
    for (const AnimatorTransition& t : transitions) {
        if (t.trigger != trigger) continue;
        known = true;
        if (t.from == now) {
            Enter(t.to);
            return;
        }
        // Only remembered, since a later entry may name the current state: in "run", an any-state
        // match loses to a "from": "run" entry listed after it.
        if (t.from.empty() && !fromAny) fromAny = &t;
    }
    if (fromAny) {
        Enter(fromAny->to);
    } else if (!known) {
        // A trigger that exists but has no way out of the current state is dropped without a line.
        WarnOnce("trigger", trigger);
    }
}

void Animator::Update() { stateTime_ += Time::deltaTime(); }

}  // namespace platform
