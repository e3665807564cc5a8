/*
 * Registers the level badge with the component registry, pairing each of its four references with
 * a field name; the badge runs no logic of its own.
 */
#include "ui/icon_level_controller.h"

#include "platform/scene/component_registry.h"
#include "platform/ui/text.h"

using namespace platform;

void IconLevelController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<IconLevelController>("IconLevelController")
        .Field("textLevel", &IconLevelController::textLevel)
        .Field("goCurrentLevel", &IconLevelController::goCurrentLevel)
        .Field("goBossLevel", &IconLevelController::goBossLevel)
        .Field("goPassed", &IconLevelController::goPassed);
}
