// SocialEventManager: starts the social-network SDK and reports app activations to it, at
// start-up and on every resume. Its object carries PersistAcrossScenes so resumes reach it.
#pragma once

#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/scene_singleton.h"

class SocialEventManager : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<SocialEventManager, platform::SingletonPolicy::FirstWins>;
    static inline SocialEventManager*& instance = Singleton::live;

    void LogEventSocial(std::string_view eventName);
    void InitCallback();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;

    static void RegisterType();
};
