#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "engine/core/clock.h"
#include "engine/scene/world.h"

namespace config {
class AppConfiguration;
class DevelopperSettings;
}  // namespace config
namespace lobby {
class AutoHostClient;
}
namespace services {
class WebRequestsManager;
}

namespace app {

// The headless role: one world on the real clock holding the application's
// start-up components, stepped at a fixed rate until asked to stop.
class DedicatedServer {
public:
    static constexpr double FrameRate = 50.0;

    // The content shipped with the build: catalogue and templates.
    static std::filesystem::path DefaultAssetsFolder();

    // The configuration comes from the application's data folder (engine::AppDataDir()),
    // the content from `assetsFolder`.
    DedicatedServer(std::uint64_t seed, std::filesystem::path assetsFolder = DefaultAssetsFolder());

    // Runs the first frame, in which the components start in their order;
    // false when the server cannot run.
    bool Start();
    // Runs frames, sleeping until each is due, until stopRequested turns true.
    void Run(const std::atomic<bool>& stopRequested);

private:
    // Loads the object templates and checks the weapons' among them; false
    // (each fault logged with its file and field) when any is refused.
    bool LoadTemplates();

    std::filesystem::path _assetsFolder;
    engine::RealClock _clock;
    engine::World _world;
    config::AppConfiguration* _configuration;
    config::DevelopperSettings* _developperSettings;
    lobby::AutoHostClient* _autoHostClient;
    services::WebRequestsManager* _webRequestsManager;
};

}  // namespace app
