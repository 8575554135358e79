#include "app/dedicated_server.h"

#include <chrono>
#include <string>
#include <thread>

#include "app/version.h"
#include "arena/arena_map_components.h"
#include "arena/arena_mech_components.h"
#include "arena/buffs_controller.h"
#include "arena/weapon_components.h"
#include "engine/core/log.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/template_registry.h"
#include "config/app_configuration.h"
#include "config/developper_settings.h"
#include "lobby/auto_host_client.h"
#include "mech/mech_catalogue.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "mech/stats_components.h"
#include "net/net_components.h"
#include "services/web_requests_manager.h"

namespace app {
namespace {

// Template component types, before any template is built.
void RegisterComponentTypes() {
    net::RegisterNetComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterNavComponents();
    arena::RegisterArenaMapComponents();
    mech::RegisterPlayerMechComponents();
    mech::RegisterStatsComponents();
    arena::RegisterArenaMechComponents();
    arena::RegisterWeaponComponents();
}

// Every mech's stats and buffs start from the template's values, overridden by
// the configuration's keys; a missing or malformed key keeps the template value.
template <class Settings>
void ApplyConfiguration(Settings& settings) {
    if (const auto* config = config::AppConfiguration::Instance()) {
        for (const std::string& error : settings.ReadFrom(*config)) {
            engine::Log::Warning(error);
        }
    }
}

}  // namespace

std::filesystem::path DedicatedServer::DefaultAssetsFolder() { return CLANQOR_DEFAULT_ASSETS_DIR; }

DedicatedServer::DedicatedServer(std::uint64_t seed, std::filesystem::path assetsFolder)
    : _assetsFolder(std::move(assetsFolder)), _world(_clock, seed) {
    RegisterComponentTypes();
    mech::Stats::ApplyConfiguration = [](mech::StatsSettings& s) { ApplyConfiguration(s); };
    arena::BuffsController::ApplyConfiguration = [](arena::BuffSettings& s) { ApplyConfiguration(s); };

    // Added in start order: the world starts components in the order they were added.
    engine::GameObject& shell = _world.CreateGameObject("Application");
    _configuration = &shell.AddComponent<config::AppConfiguration>();
    _developperSettings = &shell.AddComponent<config::DevelopperSettings>(true);
    _autoHostClient = &shell.AddComponent<lobby::AutoHostClient>(std::string(Version));
    // Driven by this world's frames: replies are handled between frames, on this thread.
    _webRequestsManager = &shell.AddComponent<services::WebRequestsManager>(true, std::string(Version));
}

bool DedicatedServer::Start() {
    _world.Frame();

    // Each component reports its own missing or malformed key, so an operator
    // sees all of them at once; the server runs only when none failed.
    // The web client needs the server key and the outbox in the data folder.
    const bool ready = !_developperSettings->StartFailed() && !_autoHostClient->StartFailed() &&
                       !_webRequestsManager->StartFailed();
    if (!ready) {
        engine::Log::Error("Server not started: fix " + _configuration->FilePath().string());
    }
    return LoadTemplates() && ready;
}

bool DedicatedServer::LoadTemplates() {
    engine::TemplateRegistry& templates = engine::TemplateRegistry::Global();
    templates.Clear();
    // The registry logs each refused file itself, with its file and field.
    bool ready = templates.LoadFolder(_assetsFolder / "templates");
    if (ready) {
        std::vector<std::string> problems;
        try {
            mech::MechCatalogueRef catalogue = mech::MechCatalogue::LoadFromAssets(_assetsFolder);
            problems = arena::CheckWeaponTemplates(templates, *catalogue);
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
        for (const std::string& problem : problems) engine::Log::Error(problem);
        ready = problems.empty();
    }
    if (!ready) engine::Log::Error("Server not started: fix the content under " + _assetsFolder.string());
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
