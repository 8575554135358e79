#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace lobby {

// Decides the role of the process at start and prepares the server's side of
// it. Starts after AppConfiguration and DevelopperSettings.
class AutoHostClient : public engine::Component {
public:
    static constexpr std::string_view PortProperty = "serverPort";

    explicit AutoHostClient(std::string applicationVersion);

    // True when this process has no graphics device to use: started with
    // --headless, or with no display to open. Opening a video device cannot
    // tell: it succeeds without a display, so the environment decides.
    static bool IsHeadless();
    // Called once at start from the command line's --headless.
    static void SetHeadlessRequested(bool requested);

    // On a headless process: logs the build and version lines, then reads the port.
    void Start() override;
    // Reads "serverPort" from the configuration into TransportPort().
    bool ReadPort();
    // True when the start-up had to stop: the server must not run.
    bool StartFailed() const { return _startFailed; }

    std::uint16_t TransportPort() const { return _transportPort; }

private:
    std::string _applicationVersion;
    std::uint16_t _transportPort = 0;
    bool _startFailed = false;
};

}  // namespace lobby
