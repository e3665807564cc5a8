// The run as the interface sees it: whether the crowd has set off, is swiping, has reached the
// end point or been wiped out, how far down the track it stands, and setting it off from the
// start button. The crowd lives in crowd/, which fills these in as it registers its components
// (RegisterCrowdComponents), so the interface never names it. Until then there is no crowd:
// nothing runs and the start button sets nothing off.
#pragma once

#include <optional>

struct RunState {
    bool isStart = false;
    bool isEnding = false;
    bool isLost = false;
    bool isSwiping = false;  // a swipe to either side is moving members across
    float z = 0.0f;          // the crowd object's place along the track
};

struct RunView {
    // The crowd this frame; empty while the scene has none.
    std::optional<RunState> (*state)() = [] { return std::optional<RunState>{}; };
    // The crowd starts running, and its leader runs and fires.
    void (*start)() = [] {};
};

inline RunView runView{};
