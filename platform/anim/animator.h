// Animation state for a character: a small state graph from template data, no clips. The
// renderer reads currentState() and stateTime() to pose the model.
//
//   "states": ["Idle", "run", "fire", "Win"], "defaultState": "Idle",
//   "transitions": [{"trigger": "win", "to": "Win"},                 // from any state
//                   {"from": "run", "trigger": "idle", "to": "Idle"}] // from "run" only
//
// Triggers apply at once, so currentState() reflects them as soon as SetTrigger returns. A
// transition from the current state wins over one from any state; among equals the first
// listed wins. Entering the state it is already in changes nothing (its time runs on).
// An unknown state or trigger is ignored, with one console line per name for the whole run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"

namespace platform {

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string trigger;
    std::string to;
};

// {"trigger": "...", "to": "...", "from": "..." (optional)}.
template <>
struct FieldCodec<AnimatorTransition> {
    static void Read(const Json& v, AnimatorTransition& out, LoadContext& ctx);
};

class Animator : public Component {
public:
    std::vector<std::string> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;

    void Play(std::string_view state);
    void SetTrigger(std::string_view trigger);
    [[nodiscard]] std::string_view currentState() const;
    [[nodiscard]] bool IsInState(std::string_view state) const { return currentState() == state; }
    // Seconds of game time in the current state, advanced each frame while enabled.
    [[nodiscard]] float stateTime() const { return stateTime_; }

    void Update() override;

private:
    [[nodiscard]] bool Known(std::string_view state) const;
    void Enter(std::string_view state);

    std::string current_;  // empty until the first change: the default state
    float stateTime_ = 0.0f;
};

}  // namespace platform
