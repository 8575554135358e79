#include "frontend/developper_settings.h"

#include "frontend/app_configuration.h"
#include "frontend/startup_log.h"

namespace frontend {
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

bool DevelopperSettings::Start() {
    if (instance != nullptr) {
        return true;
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
        LogError(internalTesting.Error() + "; internal testing stays off");
        return false;
    }
    IsInternalApk = internalTesting.Value();
    return true;
}

}  // namespace frontend
