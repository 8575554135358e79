#pragma once
// A server world (and client worlds when asked) running the shipped mech,
// projectile and effect templates, the shipped catalogue and a floor, on
// manual clocks. Bots are spawned from catalogue entries; a test may hand a
// mech weapons of its own.

#include <filesystem>
#include <memory>

#include "arena/arena_mech_components.h"
#include "arena/weapon_components.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/template_registry.h"
#include "mech/shooter_controller.h"
#include "net/memory_transport.h"
#include "records/match_extensions.h"
#include "tests/mech/mech_rig.h"

namespace arena::test {

inline engine::TemplateRegistry& WeaponTemplates() {
    static engine::TemplateRegistry* registry = [] {
        engine::RegisterPhysicsComponents();
        mech::RegisterPlayerMechComponents();
        arena::RegisterArenaMechComponents();
        arena::RegisterWeaponComponents();
        auto* r = new engine::TemplateRegistry();
        r->LoadFolder(std::filesystem::path(CLANQOR_ASSETS_DIR) / "templates");
        return r;
    }();
    return *registry;
}

struct WeaponSide {
    engine::ManualClock Clock;
    std::unique_ptr<engine::World> World;
    WeaponSide() : World(std::make_unique<engine::World>(Clock, 7)) {
        World->SetTemplateRegistry(&WeaponTemplates());
        mech::test::AddFloor(*World);
        World->CreateGameObject("Camera").SetTag("MainCamera");
    }
};

// Weapons of a bot: catalogue entries by race and number.
struct BotWeapons {
    mech::PartRaceFilter RightRace = mech::PartRaceFilter::Aquatic;
    uint16_t RightId = 1;  // blaster
    mech::PartRaceFilter LeftRace = mech::PartRaceFilter::Aquatic;
    uint16_t LeftId = 1;  // cannon
    mech::PartRaceFilter TailRace = mech::PartRaceFilter::Aquatic;
    uint16_t TailId = 1;  // dash
};

class WeaponRig : public testsupport::NetRig<WeaponSide> {
public:
    explicit WeaponRig(std::unique_ptr<net::ServerTransport> transport) {
        mech::RobotParts::SharedCatalogue = mech::test::ShippedCatalogue();
        Server = &_server.World->AddSystem(std::make_unique<net::NetworkServer>(std::move(transport)));
        Server->PlayerFactory = [this](net::ConnectionId) {
            auto& player = mech::test::BuildPlayerObject(*_server.World);
            player.GetComponent<net::NetworkIdentity>()->SetMatchKey(mech::test::MatchKey());
            return &player;
        };
    }
    ~WeaponRig() { Server->Stop(); }

    net::NetworkClient& AddClient(std::unique_ptr<net::ClientTransport> transport) {
        auto& client = AddClientSide(std::move(transport));
        client.RegisterSpawnHandler(mech::test::kPlayerTemplate,
                                    [](engine::World& w) { return &mech::test::BuildPlayerObject(w); });
        return client;
    }

    // A bot of the rig's match (or of another), set up and facing +z.
    mech::PlayerMechController& SpawnBot(engine::Vector3 position, int16_t team, BotWeapons weapons = {},
                                         const char* matchId = "match-1") {
        const mech::MechCatalogue& c = *mech::test::ShippedCatalogue();
        mech::MechSpawn spawn;
        spawn.MatchId = matchId;
        spawn.MatchKey = std::string(matchId) == "match-1" ? mech::test::MatchKey() : lobby::MatchExtensions::ToGuid(matchId);
        spawn.Position = position;
        engine::GameObject* object = mech::SpawnMechObject(*Server, spawn);
        auto* hub = object->GetComponent<mech::PlayerMechController>();
        object->GetComponent<mech::InitPlayer>()->Init(
            c.MechBodyDb.Find(mech::PartRaceFilter::Beast, 1), c.VorpelDb.Find(mech::PartRaceFilter::Beast, 1),
            c.LeftArmDb.Find(weapons.LeftRace, weapons.LeftId), c.RightArmDb.Find(weapons.RightRace, weapons.RightId),
            c.ShouldersDb.Find(mech::PartRaceFilter::Beast, 1), c.TailDb.Find(weapons.TailRace, weapons.TailId));
        hub->Stats->SetNetworkPlayerTeam(team);
        // No regeneration: every change of life is a hit.
        hub->Stats->Rules().LifePercentToRecover = 0.0f;
        return *hub;
    }

    engine::World& World() { return ServerWorld(); }
    // Runs the server world alone for `seconds`.
    void Run(double seconds) { Step(static_cast<int>(seconds / 0.02 + 0.5)); }
};

}  // namespace arena::test
