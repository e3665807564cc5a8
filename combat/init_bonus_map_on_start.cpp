/*
 * Passes its own start on to GameManager::InitBonusMap, and does nothing when there is no
 * GameManager.
 */
#include "combat/init_bonus_map_on_start.h"

#include "core/game_manager.h"
#include "platform/scene/component_registry.h"

void InitBonusMapOnStart::Start() {
    if (GameManager* gm = GameManager::Instance) gm->InitBonusMap();
}

void InitBonusMapOnStart::RegisterType() {
    platform::ComponentRegistry::Instance().Register<InitBonusMapOnStart>("InitBonusMapOnStart");
}
