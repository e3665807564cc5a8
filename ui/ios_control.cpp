/*
 * Keeps one notice label across scene loads. Awake claims the singleton before making the object
 * persistent, ShowMessage switches the label on and schedules Hide, and OnDestroy releases the
 * claim.
 */
#include "ui/ios_control.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"

using namespace platform;

void IOSControl::Awake() {
    // A copy made by a later scene load goes; its object stays.
    if (!Singleton::Claim(*this)) return;
    DontDestroyOnLoad(gameObject());
}

void IOSControl::OnDestroy() { Singleton::Release(*this); }

void IOSControl::ShowMessage(const std::string& msg) {
    if (Text* label = textNoti.get()) {
        label->gameObject().SetActive(true);
        label->text = msg;
    }
    // Hide is called by name, so it has to stay registered as a method below.
    Invoke("Hide", 1.0f);
}

void IOSControl::Hide() {
    if (Text* label = textNoti.get()) label->gameObject().SetActive(false);
}

void IOSControl::RegisterType() {
    ComponentRegistry::Instance()
        .Register<IOSControl>("IOSControl")
        .Field("textNoti", &IOSControl::textNoti)
        .Method("Hide", &IOSControl::Hide);
}
