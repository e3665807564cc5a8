// IconLevelController: one badge of the level map; only holds its parts.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace platform {
class Text;
}

class IconLevelController : public platform::Component {
public:
    platform::Ref<platform::Text> textLevel;
    platform::ObjectHandle goCurrentLevel;
    platform::ObjectHandle goBossLevel;
    platform::ObjectHandle goPassed;

    static void RegisterType();
};
