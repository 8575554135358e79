#include "config/developper_settings.h"

#include "engine/core/log.h"
#include "config/app_configuration.h"

namespace config {
namespace {

DevelopperSettings* instance = nullptr;

}  // namespace

DevelopperSettings::DevelopperSettings(bool isHeadless) : _isHeadless(isHeadless) {}

DevelopperSettings::~DevelopperSettings() {
    if (instance == this) {
        instance = nullptr;
    }
}

DevelopperSettings* DevelopperSettings::Instance() {
    return instance;
}

void DevelopperSettings::Start() {
    if (instance != nullptr && instance != this) {
        return;
    }
    instance = this;

    // Release values first, so a file that lacks or garbles the internal-test
    // switch can never leave developer switches on in a release or a server.
    IsInternalApk = false;
    IsLocalClient = false;
    IsLocalServer = _isHeadless;
    HideFinalAreaDamage = false;
    OnlyOneUserPerAccount = true;

    const AppConfiguration* configuration = AppConfiguration::Instance();
    const PropertyResult<bool> internalTesting =
        configuration != nullptr
            ? configuration->GetTruthValue(InternalTestingProperty)
            : PropertyResult<bool>::Fail("Property \"" + std::string(InternalTestingProperty) +
                                         "\" is missing: no configuration was read");
    if (!internalTesting) {
        engine::Log::Error(internalTesting.Error() + "; internal testing stays off");
        _startFailed = true;
        return;
    }
    IsInternalApk = internalTesting.Value();
}

}  // namespace config
