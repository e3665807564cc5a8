/*
 * Hands its own object to DontDestroyOnLoad in Start, so the marking takes effect only from then
 * on.
 */
#include "ui/persist_across_scenes.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"

void PersistAcrossScenes::Start() { platform::DontDestroyOnLoad(gameObject()); }

void PersistAcrossScenes::RegisterType() {
    platform::ComponentRegistry::Instance().Register<PersistAcrossScenes>("PersistAcrossScenes");
}
