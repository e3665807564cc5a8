// InitBonusMapOnStart: builds the bonus stairs when its layout starts. The game flow never
// builds them; a layout that wants them (a test fixture, a designer's draft) carries this.
#pragma once

#include "platform/scene/component.h"

class InitBonusMapOnStart : public platform::Component {
public:
    void Start() override;

    static void RegisterType();
};
