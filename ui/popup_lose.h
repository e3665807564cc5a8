// PopupLose: offers the same level again by loading the game scene afresh.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace platform {
class Button;
}

class PopupLose : public platform::Component {
public:
    platform::Ref<platform::Button> buttonAgain;

    void OnClickAgain();

    void Start() override;

    static void RegisterType();

private:
    bool isLoading_ = false;
};
