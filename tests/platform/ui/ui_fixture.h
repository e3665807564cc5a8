// A world with a bound screen and pointer, the UI registered and its hooks installed, and
// helpers to build canvases in code and to tap.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/display/display.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"

namespace platform::ui_test {

struct UiScene {
    UiScene() {
        RegisterUiComponents(ComponentRegistry::Instance());
        World::SetCurrent(&world);
        Display::Bind(&display);
        Input::Bind(&input);
        InstallUiHooks(world);
    }
    ~UiScene() {
        Input::Bind(nullptr);
        Display::Bind(nullptr);
    }

    // A root canvas in canvas units equal to pixels (reference = screen).
    GameObject& MakeCanvas(std::string name = "Canvas", int sortingOrder = 0) {
        GameObject& o = world.CreateObject(std::move(name));
        o.AddComponent<RectTransform>();
        o.AddComponent<Canvas>().sortingOrder = sortingOrder;
        auto& scaler = o.AddComponent<CanvasScaler>();
        scaler.referenceResolution = {static_cast<float>(display.width), static_cast<float>(display.height)};
        return o;
    }

    // A point-anchored element at the bottom-left of its parent, min corner at `min`.
    GameObject& MakeElement(GameObject& parent, std::string name, Vec2 min, Vec2 size) {
        GameObject& o = world.CreateObject(std::move(name));
        o.transform().SetParent(&parent.transform());
        auto& rect = o.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = Vec2{0.0f};
        rect.pivot = Vec2{0.0f};
        rect.anchoredPosition = min;
        rect.sizeDelta = size;
        return o;
    }

    // An element with an Image and a Button counting its clicks in `clicks`.
    Button& MakeButton(GameObject& parent, std::string name, Vec2 min, Vec2 size, int& clicks) {
        GameObject& o = MakeElement(parent, std::move(name), min, size);
        o.AddComponent<Image>();
        auto& button = o.AddComponent<Button>();
        button.onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }

    // Pointer down in one frame, up in the next.
    void Tap(Vec2 down, Vec2 up) {
        Frame([&] { input.PointerDown(down); });
        Frame([&] { input.PointerUp(up); });
    }
    void Tap(Vec2 at) { Tap(at, at); }

    template <class F>
    void Frame(F&& feed) {
        input.BeginFrame();
        feed();
        world.Step(1.0 / 60);
    }

    World world;
    DisplayState display;
    InputState input;
};

class UiTest : public ::testing::Test, public UiScene {};

}  // namespace platform::ui_test
