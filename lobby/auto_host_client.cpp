#include "lobby/auto_host_client.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <utility>

#include "frontend/app_configuration.h"
#include "frontend/startup_log.h"

namespace lobby {
namespace {

std::atomic<bool> headlessRequested{false};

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

bool AutoHostClient::Start() {
    if (!IsHeadless()) {
        return true;
    }
    frontend::LogInfo("=== Server Build ===");
    frontend::LogInfo("=== Server version: " + _applicationVersion + " ===");
    return ReadPort();
}

bool AutoHostClient::ReadPort() {
    const frontend::AppConfiguration* configuration = frontend::AppConfiguration::Instance();
    if (configuration == nullptr) {
        frontend::LogError("Property \"" + std::string(PortProperty) +
                           "\" is missing: no configuration was read");
        return false;
    }
    const std::optional<std::string> value = configuration->GetProperty(PortProperty);
    if (value) {
        frontend::LogInfo("=== Port: " + *value + " ===");
    }
    const frontend::PropertyResult<std::uint16_t> port = configuration->GetUInt16(PortProperty);
    if (!port) {
        frontend::LogError(port.Error());
        return false;
    }
    _transportPort = port.Value();
    return true;
}

}  // namespace lobby
