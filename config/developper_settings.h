#pragma once

#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace config {

// The switches that separate internal test builds, local test set-ups and
// the release. Defaults are the release values. Starts after AppConfiguration
// and before every component that reads the switches.
class DevelopperSettings : public engine::Component {
public:
    static constexpr std::string_view InternalTestingProperty = "isInternalTesting";

    // isHeadless: whether this process runs without a graphics device, i.e.
    // is a server (the role decided at start by AutoHostClient::IsHeadless).
    explicit DevelopperSettings(bool isHeadless);
    ~DevelopperSettings() override;

    static DevelopperSettings* Instance();

    // Becomes Instance() and sets the switches from AppConfiguration. A
    // later instance while one is live does nothing.
    void Start() override;
    // True when "isInternalTesting" was missing or malformed; the release
    // values are in place even then.
    bool StartFailed() const { return _startFailed; }

    // Internal test build: development web service and portal, client port 7771 instead of 7772.
    bool IsInternalApk = false;
    // The client connects to the testing address and the login is pre-filled with the test account.
    bool IsLocalClient = false;
    // This process is a server (local or dedicated).
    bool IsLocalServer = false;
    // The final hazard zone stays still.
    bool HideFinalAreaDamage = false;
    // The server allows one connection per account.
    bool OnlyOneUserPerAccount = true;
    // The account used with IsLocalClient; no built-in values.
    std::string TestAccountName;
    std::string TestAccountPassword;

private:
    bool _isHeadless;
    bool _startFailed = false;
};

}  // namespace config
