// IOSControl: the persistent notice label. ShowMessage shows a short text for one second of
// game time; each call schedules its own Hide, so the earliest Hide ends what is showing.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/scene_singleton.h"
#include "platform/ui/text.h"

class IOSControl : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<IOSControl, platform::SingletonPolicy::KeepFirstDestroyComponent>;
    static inline IOSControl*& instance = Singleton::live;

    void ShowMessage(const std::string& msg);
    void Hide();

    void Awake() override;
    void OnDestroy() override;

    [[nodiscard]] const platform::Text* label() const { return textNoti.get(); }

    static void RegisterType();

private:
    platform::Ref<platform::Text> textNoti;
};
