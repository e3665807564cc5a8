// SwipeHint: on the first level, a hand sweeping left and right across the screen shows a new
// player how to split the crowd, until their first swipe. It shows once per save: the store
// remembers that it was seen under a key of its own, beside (not inside) the saved record. A
// run that ends (the end fight, a popup) without a swipe only puts it away for that run.
#pragma once

#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

class SwipeHint : public platform::Component {
public:
    static constexpr std::string_view kSeenKey = "swipeHintSeen";

    platform::ObjectHandle goHand;  // moved along x, about where it starts
    float distance = 220.0f;        // canvas units either side
    float secondsPerSweep = 1.6f;   // left, right and back

    void Start() override;
    void Update() override;

    static void RegisterType();

private:
    void Hide();
    float startX_ = 0.0f;
    float time_ = 0.0f;
};
