#pragma once

#include <atomic>
#include <filesystem>
#include <optional>

#include "frontend/app_configuration.h"
#include "frontend/developper_settings.h"
#include "lobby/auto_host_client.h"

namespace app {

// The headless role: reads the configuration, checks what a server needs,
// then runs the frame loop until asked to stop.
class DedicatedServer {
public:
    static constexpr double FrameRate = 50.0;

    explicit DedicatedServer(std::filesystem::path dataFolder);

    // Starts the components in their order; false when the server cannot run.
    bool Start();
    // Runs frames on the real clock until stopRequested turns true.
    void Run(const std::atomic<bool>& stopRequested);

private:
    frontend::AppConfiguration _configuration;
    frontend::DevelopperSettings _developperSettings;
    lobby::AutoHostClient _autoHostClient;
};

}  // namespace app
