#include "app/dedicated_server.h"

#include <chrono>
#include <string>
#include <thread>

#include "app/version.h"
#include "frontend/startup_log.h"

namespace app {

DedicatedServer::DedicatedServer(std::filesystem::path dataFolder)
    : _configuration(std::move(dataFolder)),
      _developperSettings(true),
      _autoHostClient(std::string(Version)) {}

bool DedicatedServer::Start() {
    // Configuration first, then the settings that read it, then every reader.
    // Each reports its own missing or malformed key, so an operator sees all
    // of them at once; the server runs only when none failed.
    _configuration.Start();
    bool ready = _developperSettings.Start();
    ready = _autoHostClient.Start() && ready;

    // Needed by the web service client, which makes the server's requests.
    const std::optional<std::string> apiKey =
        _configuration.GetProperty(frontend::AppConfiguration::ApiKeyProperty);
    if (!apiKey || apiKey->empty()) {
        frontend::LogError("Property \"" + std::string(frontend::AppConfiguration::ApiKeyProperty) +
                           "\" is " + (apiKey ? "empty in " : "missing from ") +
                           _configuration.FilePath().string());
        ready = false;
    }
    if (!ready) {
        frontend::LogError("Server not started: fix " + _configuration.FilePath().string());
    }
    return ready;
}

void DedicatedServer::Run(const std::atomic<bool>& stopRequested) {
    using Clock = std::chrono::steady_clock;
    const auto framePeriod =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / FrameRate));
    auto nextFrame = Clock::now();
    while (!stopRequested.load()) {
        nextFrame += framePeriod;
        const auto now = Clock::now();
        // After a stall (suspended process, overloaded host) start afresh
        // instead of running a burst of frames to catch up.
        if (nextFrame < now - framePeriod) {
            nextFrame = now;
        }
        std::this_thread::sleep_until(nextFrame);
    }
}

}  // namespace app
