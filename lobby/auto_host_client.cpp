/*
 * Prepares a process without a display to run as the server: it logs the version, then takes the
 * port from the configuration. The headless decision joins a process-wide flag with the display
 * variables of the environment, so the flag has to be set before Start runs. A port that cannot be
 * read leaves a failure mark for the caller instead of ending the process here.
 */
#include "lobby/auto_host_client.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "config/app_configuration.h"

namespace lobby {
namespace {

std::atomic<bool> headlessRequested{false};

// A variable that is set to an empty string counts as not set.
bool EnvironmentNames(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

AutoHostClient::AutoHostClient(std::string applicationVersion)
    : _applicationVersion(std::move(applicationVersion)) {}

bool AutoHostClient::IsHeadless() {
    return headlessRequested.load() || (!EnvironmentNames("DISPLAY") && !EnvironmentNames("WAYLAND_DISPLAY"));
}

void AutoHostClient::SetHeadlessRequested(bool requested) {
    headlessRequested.store(requested);
}

void AutoHostClient::Start() {
    if (!IsHeadless()) {
        return;
    }
    engine::Log::Info("=== Server Build ===");
    engine::Log::Info("=== Server version: " + _applicationVersion + " ===");
    _startFailed = !ReadPort();
}

bool AutoHostClient::ReadPort() {
    const config::AppConfiguration* configuration = config::AppConfiguration::Instance();
    if (configuration == nullptr) {
        engine::Log::Error("Property \"" + std::string(PortProperty) +
                           "\" is missing: no configuration was read");
        return false;
    }
    const std::optional<std::string> value = configuration->GetProperty(PortProperty);
    // The raw text is logged before it is parsed, so a value that is then refused still shows in
    // the log.
    if (value) {
        engine::Log::Info("=== Port: " + *value + " ===");
    }
    const config::PropertyResult<std::uint16_t> port = configuration->GetUInt16(PortProperty);
    if (!port) {
        engine::Log::Error(port.Error());
        return false;
    }
    _transportPort = port.Value();
    return true;
}

}  // namespace lobby
