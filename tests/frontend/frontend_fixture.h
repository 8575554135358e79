/*
 * Gives the frontend tests a world on a manual clock, with preferences in a temporary folder and
 * screens that record their calls. SetUp goes through Restart, which a test may also call in its
 * body to begin again as a fresh install. The services hold pointers into the fixture, so they are
 * installed before a world is built and cleared only after it is gone.
 */
#pragma once
// A world with its own preferences file and recording stand-ins for the screens that come later.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/platform/preferences.h"
#include "engine/scene/world.h"
#include "frontend/frontend_services.h"

namespace frontend {

// One object stands in for five interfaces, so calls to different screens land in one list and
// their order can be checked.
struct RecordingScreens : PlayerSession, LoadingPanels, SocialMediaFan, GarageDescription, SceneChanger {
    std::vector<std::string> Calls;
    bool FanOpen = false;
    void ResetPlayerData() override { Calls.push_back("ResetPlayerData"); }
    void ActiveLoadingScene(bool active) override { Calls.push_back(active ? "Loading on" : "Loading off"); }
    bool IsOpen() const override { return FanOpen; }
    void Close() override {
        FanOpen = false;
        Calls.push_back("CloseFan");
    }
    void Translate() override { Calls.push_back("Translate"); }
    void LoadScene(std::string_view name) override { Calls.push_back("LoadScene " + std::string(name)); }
    void KeepAcrossScenes(engine::GameObject& object) override { Calls.push_back("Keep " + object.Name()); }
};

struct FrontendFixture : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<engine::Preferences> prefs;
    RecordingScreens screens;
    std::string deviceLanguage = "en";
    engine::ManualClock clock;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        // The folder carries the test's name, which keeps tests with different names off each
        // other's preferences.
        dir = std::filesystem::temp_directory_path() /
              ("clanqor_frontend_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        Restart();
    }
    void TearDown() override {
        // The world goes first, while the services its components may use still stand.
        world.reset();
        SetFrontendServices({});
        std::filesystem::remove_all(dir);
    }
    // A fresh install: no preferences, a new world, nothing recorded.
    void Restart() {
        // The old world must end before the preferences it may use are replaced. The device
        // language and the clock keep their values.
        world.reset();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        prefs = std::make_unique<engine::Preferences>(dir / "preferences.json");
        screens.Calls.clear();
        // Must follow each rebuild of the preferences, since the raw pointer changes. The language
        // is read when asked for, so a test may change it after this.
        SetFrontendServices({&screens, &screens, &screens, &screens, &screens, prefs.get(),
                             [this] { return deviceLanguage; }});
        world = std::make_unique<engine::World>(clock, 11);
    }
    // The preferences as the next start of the game reads them.
    engine::Preferences Reloaded() const { return engine::Preferences(dir / "preferences.json"); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(0.1);
            world->Frame();
        }
    }
};

}  // namespace frontend
