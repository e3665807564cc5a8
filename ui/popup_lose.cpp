/*
 * Wires the retry button in Start to OnClickAgain, which starts an asynchronous load of scene 1
 * and lets isLoading_ turn later clicks away.
 */
#include "ui/popup_lose.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/load_context.h"
#include "platform/scene/scene_manager.h"
#include "platform/sys/console.h"
#include "platform/ui/button.h"

using namespace platform;

void PopupLose::Start() {
    if (Button* again = buttonAgain.get()) {
        // The listener holds a Ref, not this, and looks the popup up at each click, so a click
        // after it is gone does nothing.
        const Ref<PopupLose> self(this);
        again->onClick.AddListener([self] {
            if (PopupLose* p = self.get()) p->OnClickAgain();
        });
    }
}

void PopupLose::OnClickAgain() {
    // One reload is enough; a double tap must not queue a second.
    if (isLoading_) return;
    isLoading_ = true;
    try {
        (void)SceneManager::LoadSceneAsync(1);
    } catch (const LoadError& e) {
        Console::Log(std::string("cannot load the game scene: ") + e.what());
    }
}

void PopupLose::RegisterType() {
    ComponentRegistry::Instance()
        .Register<PopupLose>("PopupLose")
        .Field("buttonAgain", &PopupLose::buttonAgain)
        .Method("OnClickAgain", &PopupLose::OnClickAgain);
}
