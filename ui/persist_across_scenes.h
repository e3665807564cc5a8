// PersistAcrossScenes: keeps its object (and its children) through scene loads.
#pragma once

#include "platform/scene/component.h"

class PersistAcrossScenes : public platform::Component {
public:
    void Start() override;
    static void RegisterType();
};
