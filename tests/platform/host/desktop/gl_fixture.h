// A hidden window with an OpenGL ES 3.0 context on SDL's offscreen driver (Mesa, no X server),
// and a world with a display of the picture's size. Skips when the machine has no GL.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/host/desktop/gl_handles.h"
#include "platform/host/desktop/sdl_window.h"
#include "support/test_engine.h"

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 96;

    void SetUp() override {
        std::string error;
        video = platform::SdlVideo::Open(platform::VideoUse::Offscreen, error);
        if (!video) GTEST_SKIP() << "no video: " << error;
        try {
            window.emplace(platform::WindowOptions{
                .title = "test", .width = kWidth, .height = kHeight, .resizable = false, .hidden = true});
        } catch (const platform::RenderError& e) {
            GTEST_SKIP() << e.what();
        }
        engine.display.width = kWidth;
        engine.display.height = kHeight;
    }
    void TearDown() override {
        engine.world.DestroyAll();
        window.reset();
        video.reset();
    }

    TestEngine engine;
    std::optional<platform::SdlVideo> video;
    std::optional<platform::GlWindow> window;
};
