/*
 * Calls each component's RegisterType in turn, so that one call makes them known to the registry
 * before anything asks for them there.
 */
#include "services/service_components.h"

#include "services/ads_manager.h"
#include "services/data_manager.h"
#include "services/remote_config_control.h"
#include "services/social_event_manager.h"
#include "services/tracker_controller.h"

void RegisterServiceComponents() {
    Analytics::TrackerController::RegisterType();
    DataManager::RegisterType();
    RemoteConfigControl::RegisterType();
    AdsManager::RegisterType();
    SocialEventManager::RegisterType();
}
