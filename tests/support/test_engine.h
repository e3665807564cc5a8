// A World with the engine services bound (in-memory store, simulated clock, display, audio),
// for tests that drive components directly. Unbinds everything when it goes.
#pragma once

#include <memory>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/display/display.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/date_time.h"

struct TestEngine {
    static constexpr double kFrame = 1.0 / 60.0;

    explicit TestEngine(std::int64_t startLocalTicks = platform::TicksFromCivil({2026, 12, 1, 9, 0, 0}))
        : clock(startLocalTicks), store(std::make_unique<platform::KeyValueStore>(":memory:")) {
        platform::World::SetCurrent(&world);
        platform::Console::Clear();
        platform::Prefs::Bind(store.get());
        platform::DateTime::Bind(&clock);
        platform::Display::Bind(&display);
        platform::AudioOutput::Bind(&mixer);
    }
    ~TestEngine() {
        world.DestroyAll();
        platform::AudioOutput::Bind(nullptr);
        platform::Display::Bind(nullptr);
        platform::DateTime::Bind(nullptr);
        platform::Prefs::Bind(nullptr);
    }

    // Steps `frames` frames, advancing the clock and audio as the headless host does.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.Step(kFrame);
            clock.Advance(kFrame);
            mixer.Advance(kFrame);
        }
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

    platform::World world;
    platform::SimulatedClock clock;
    platform::DisplayState display;
    platform::AudioMixer mixer;
    std::unique_ptr<platform::KeyValueStore> store;
};
