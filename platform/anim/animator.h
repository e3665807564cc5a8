// Interim stand-in for the animator until the real one lands from its own branch: same names,
// a current state and the last trigger set. Replace wholesale on merge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace platform {

class ComponentRegistry;

class Animator : public Component {
public:
    std::vector<std::string> states;
    std::vector<std::string> triggers;

    void Play(std::string_view state) { current_ = state; }
    void SetTrigger(std::string_view trigger) { lastTrigger_ = trigger; }
    [[nodiscard]] const std::string& currentState() const { return current_; }
    [[nodiscard]] const std::string& lastTrigger() const { return lastTrigger_; }

    void Awake() override {
        if (current_.empty() && !states.empty()) current_ = states.front();
    }

private:
    std::string current_;
    std::string lastTrigger_;
};

void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace platform
