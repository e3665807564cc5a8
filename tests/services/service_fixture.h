// A world with the local services installed (reports kept in memory), the game's service
// components registered, and helpers to read what was reported.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "core/database.h"
#include "platform/services/services.h"
#include "support/test_engine.h"

// Gives each test its own world, settings and in-memory reports. A test adjusts settings, calls
// Install(), spawns components and steps time with Seconds(), then reads the results through the
// report and console helpers. The report helpers go through local, so they need Install() to have
// run.
class ServiceFixture : public ::testing::Test {
protected:
    ServiceFixture() {
        RegisterGameComponents();
        // Quick answers so a test reaches the state it is about in a few frames.
        settings.analytics.readinessDelay = 0.0;
        settings.remoteConfig.latency = 0.1;
        settings.ads.initDelay = 0.0;
        for (auto* f : {&settings.ads.interstitial, &settings.ads.rewarded, &settings.ads.banner}) f->loadLatency = 0.1;
        settings.social.initDelay = 0.0;
    }
    ~ServiceFixture() override {
        // Components are destroyed while the services are still bound, and only then are the
        // services reset.
        engine.world.DestroyAll();
        platform::Services::Reset();
    }

    void Install() {
        // Calling this again replaces local, so Reports() then covers only the new installation.
        local.emplace(platform::InstallServices(engine.world, settings, {"", engine.store.get(), &engine.clock, 3}));
    }

    template <class T>
    T& Spawn(const std::string& name) {
        return engine.world.CreateObject(name).AddComponent<T>();
    }

    void Seconds(double s) { engine.Seconds(s); }

    [[nodiscard]] std::vector<nlohmann::ordered_json> Reports() const {
        const auto reports = local->reports->Reports();
        return {reports.begin(), reports.end()};
    }
    // Names of the analytics events, in order.
    [[nodiscard]] std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const auto& r : Reports()) {
            // User properties and social reports share the list, so they are filtered out by kind.
            if (r["kind"] == "event") names.push_back(r["name"].get<std::string>());
        }
        return names;
    }
    [[nodiscard]] std::vector<nlohmann::ordered_json> EventsNamed(const std::string& name) const {
        std::vector<nlohmann::ordered_json> found;
        for (const auto& r : Reports()) {
            if (r["kind"] == "event" && r["name"] == name) found.push_back(r["params"]);
        }
        return found;
    }
    [[nodiscard]] int Count(const std::string& name) const { return static_cast<int>(EventsNamed(name).size()); }
    [[nodiscard]] static bool Logged(std::string_view line) {
        for (auto l : platform::Console::Lines()) {
            // Matches the whole line; LoggedStart() is for lines whose tail varies.
            if (l == line) return true;
        }
        return false;
    }
    [[nodiscard]] static bool LoggedStart(std::string_view prefix) {
        for (auto l : platform::Console::Lines()) {
            // A line shorter than the prefix yields a shorter piece and simply does not match.
            if (l.substr(0, prefix.size()) == prefix) return true;
        }
        return false;
    }

    // Declared before local so that it is destroyed after it, since the installed services are
    // given pointers to its store and clock.
    TestEngine engine;
    platform::ServicesSettings settings;
    std::optional<platform::LocalServices> local;
};
