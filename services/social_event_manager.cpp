/*
 * Brings up the social SDK and tells it when the app becomes active. Awake and each resume take
 * the same fork: activate at once if the SDK is initialized, otherwise initialize it and activate
 * from the callback.
 */
#include "services/social_event_manager.h"

#include "platform/scene/component_registry.h"
#include "platform/services/services.h"
#include "platform/sys/console.h"

using namespace platform;

void SocialEventManager::Awake() {
    Singleton::Claim(*this);
    SocialService& social = Services::Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    social.Initialize([this] { InitCallback(); }, Ref<SocialEventManager>(this));
}

void SocialEventManager::OnDestroy() { Singleton::Release(*this); }

void SocialEventManager::InitCallback() {
    SocialService& social = Services::Social();
    // Asked again because the callback may also follow a failed start; only an initialized SDK is
    // activated.
    if (social.IsInitialized()) {
        social.ActivateApp();
        social.SetAdvertiserTrackingEnabled(true);
        Console::Log("Social SDK: advertiser tracking enabled");
    } else {
        Console::Log("Social SDK: failed to initialize");
    }
}

void SocialEventManager::OnApplicationPause(bool pause) {
    // The hook reports both directions; only false, a resume, counts as an activation.
    if (pause) return;
    SocialService& social = Services::Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    social.Initialize([] { Services::Social().ActivateApp(); }, Ref<SocialEventManager>(this));
}

void SocialEventManager::LogEventSocial(std::string_view eventName) {
    SocialService& social = Services::Social();
    // An event logged before initialization is dropped, not queued.
    if (social.IsInitialized()) social.LogAppEvent(eventName);
}

void SocialEventManager::RegisterType() {
    ComponentRegistry::Instance().Register<SocialEventManager>("SocialEventManager");
}
