#include "app/dedicated_server.h"

#include <chrono>
#include <string>
#include <thread>

#include "app/version.h"
#include "engine/core/log.h"
#include "frontend/app_configuration.h"
#include "frontend/developper_settings.h"
#include "lobby/auto_host_client.h"

namespace app {

DedicatedServer::DedicatedServer(std::uint64_t seed) : _world(_clock, seed) {
    // Added in start order: the world starts components in the order they were added.
    engine::GameObject& shell = _world.CreateGameObject("Application");
    _configuration = &shell.AddComponent<frontend::AppConfiguration>();
    _developperSettings = &shell.AddComponent<frontend::DevelopperSettings>(true);
    _autoHostClient = &shell.AddComponent<lobby::AutoHostClient>(std::string(Version));
}

bool DedicatedServer::Start() {
    _world.Frame();

    // Each component reports its own missing or malformed key, so an operator
    // sees all of them at once; the server runs only when none failed.
    bool ready = !_developperSettings->StartFailed() && !_autoHostClient->StartFailed();

    // Needed by the web service client, which makes the server's requests.
    const std::string_view apiKeyName = frontend::AppConfiguration::ApiKeyProperty;
    const std::optional<std::string> apiKey = _configuration->GetProperty(apiKeyName);
    if (!apiKey || apiKey->empty()) {
        engine::Log::Error("Property \"" + std::string(apiKeyName) + "\" is " +
                           (apiKey ? "empty in " : "missing from ") + _configuration->FilePath().string());
        ready = false;
    }
    if (!ready) {
        engine::Log::Error("Server not started: fix " + _configuration->FilePath().string());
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
        _world.Frame();
    }
}

}  // namespace app
