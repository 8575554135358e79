/*
 * Keeps one process-wide set of unowned service pointers and resolves each on every call, so a
 * replaced set takes effect at the next call, while references obtained earlier still point to the
 * old service.
 */
#include "frontend/frontend_services.h"

#include "engine/platform/device_language.h"
#include "engine/platform/preferences.h"

namespace frontend {
namespace {

FrontendServices& Current() {
    static FrontendServices services;
    return services;
}

template <class T>
T& OrStandIn(T* service) {
    static T standIn;
    return service ? *service : standIn;
}

}  // namespace

PlayerSession& Session() { return OrStandIn(Current().Session); }
LoadingPanels& Loading() { return OrStandIn(Current().Loading); }
SocialMediaFan& SocialMedia() { return OrStandIn(Current().SocialMedia); }
GarageDescription& Garage() { return OrStandIn(Current().Garage); }
SceneChanger& Scenes() { return OrStandIn(Current().Scenes); }

engine::Preferences& Preferences() {
    return Current().Preferences ? *Current().Preferences : engine::Preferences::Default();
}

std::string DeviceLanguage() {
    return Current().DeviceLanguage ? Current().DeviceLanguage() : engine::DeviceLanguage();
}

void SetFrontendServices(FrontendServices services) {
    Current() = std::move(services);
}

}  // namespace frontend
