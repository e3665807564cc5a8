// RightTrigger: the right half's trigger volume, moving with the crowd; applies the gates it enters.
#pragma once

#include "platform/scene/component.h"

class RightTrigger : public platform::Component {
public:
    // What entering `other` does (OnTriggerEnter hands the collider over).
    void Enter(platform::Component& other);

    void OnTriggerEnter(platform::Collider& other) override;

    static void RegisterType();
};
