#pragma once
// A server world and client worlds running the shipped mech template, the
// shipped catalogue and a floor, on manual clocks over any transport. Each
// connection gets a small player object carrying the match key, so the
// match's mechs reach exactly the connections of that match.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arena/arena_mech_components.h"
#include "engine/core/clock.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template_registry.h"
#include "engine/scene/world.h"
#include "mech/init_player.h"
#include "mech/loadout_validation.h"
#include "mech/mech_catalogue.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/robot_parts.h"
#include "mech/stats.h"
#include "net/guid.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "tests/support/net_rig.h"

namespace mech::test {

inline engine::TemplateRegistry& MechTemplates() {
    static engine::TemplateRegistry* registry = [] {
        engine::RegisterPhysicsComponents();
        RegisterPlayerMechComponents();
        arena::RegisterArenaMechComponents();
        auto* r = new engine::TemplateRegistry();
        // Other subsystems' templates may name components not registered here;
        // those files are left out, which these tests do not need.
        r->LoadFolder(std::filesystem::path(CLANQOR_ASSETS_DIR) / "templates");
        return r;
    }();
    return *registry;
}

inline MechCatalogueRef ShippedCatalogue() {
    static MechCatalogueRef catalogue = MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR);
    return catalogue;
}

// Beast parts number 1 and a Beast pilot: a loadout every user may own.
inline ClientLoadout ShippedLoadout() {
    ClientLoadout loadout;
    loadout.Body = std::make_shared<CustomInfo>(11, 3, 1, PartTypeFilter::BODY, PartRaceFilter::Beast);
    loadout.Pilot = std::make_shared<VorpelInfo>("v-1", "Pilot", "0x00", 10, 12, 3, 10, "Beast");
    loadout.LeftArm = std::make_shared<CustomInfo>(12, 1, 1, PartTypeFilter::LEFT_ARM, PartRaceFilter::Beast);
    loadout.RightArm = std::make_shared<CustomInfo>(13, 2, 1, PartTypeFilter::RIGHT_ARM, PartRaceFilter::Bird);
    loadout.Shoulder = std::make_shared<CustomInfo>(14, 1, 1, PartTypeFilter::SHOULDER, PartRaceFilter::Beast);
    loadout.Tail = std::make_shared<CustomInfo>(15, 1, 1, PartTypeFilter::TAIL, PartRaceFilter::Beast);
    return loadout;
}

// The arena floor, its top at the maps' floor height, where a mech's position stands.
inline void AddFloor(engine::World& world) {
    auto& floor = world.CreateGameObject("Floor");
    floor.AddComponent<engine::BoxCollider>(engine::Vector3(200.0f, 2.0f, 200.0f),
                                            engine::Vector3(0.0f, MovementController::GROUNDED_Y - 1.0f, 0.0f));
}

// A wall across x = `x`, from z -50 to 50.
inline engine::GameObject& AddWall(engine::World& world, float x) {
    auto& wall = world.CreateGameObject("Wall");
    wall.SetTag("Wall");
    wall.GetTransform().SetPosition({x, 2.0f, 0.0f});
    wall.AddComponent<engine::BoxCollider>(engine::Vector3(1.0f, 4.0f, 100.0f));
    return wall;
}

// The move stick of a test.
class Stick : public engine::Component, public MovementInput {
public:
    float GetHorizontalValue() const override { return H; }
    float GetVerticalValue() const override { return V; }
    float H = 0.0f;
    float V = 0.0f;
};

inline constexpr const char* kPlayerTemplate = "tests/match_player";
inline net::Guid MatchKey() {
    net::Guid key;
    for (size_t i = 0; i < key.Bytes.size(); ++i) key.Bytes[i] = static_cast<uint8_t>(0x40 + i);
    return key;
}

struct Side {
    engine::ManualClock Clock;
    std::unique_ptr<engine::World> World;
    Side() : World(std::make_unique<engine::World>(Clock, 1)) {
        World->SetTemplateRegistry(&MechTemplates());
        AddFloor(*World);
        auto& camera = World->CreateGameObject("Camera");
        camera.SetTag("MainCamera");  // looking along +z
    }
};

inline constexpr const char* kTornadoTemplate = "tests/tornado";

// A tornado as the movement sees it: an object with the "AirPositions" a
// carried mech follows.
inline engine::GameObject& BuildTornadoObject(engine::World& world) {
    auto& object = world.CreateGameObject("tornado");
    object.AddComponent<net::NetworkIdentity>().SetTemplateId(kTornadoTemplate);
    world.CreateGameObject("AirPositions", &object.GetTransform());
    return object;
}

inline engine::GameObject& BuildPlayerObject(engine::World& world) {
    auto& object = world.CreateGameObject("player");
    object.AddComponent<net::NetworkIdentity>().SetTemplateId(kPlayerTemplate);
    return object;
}

class MechRig : public testsupport::NetRig<Side> {
public:
    explicit MechRig(std::unique_ptr<net::ServerTransport> transport) {
        RobotParts::SharedCatalogue = ShippedCatalogue();
        Server = &_server.World->AddSystem(std::make_unique<net::NetworkServer>(std::move(transport)));
        Server->PlayerFactory = [this](net::ConnectionId) {
            auto& player = BuildPlayerObject(*_server.World);
            player.GetComponent<net::NetworkIdentity>()->SetMatchKey(MatchKey());
            return &player;
        };
    }
    ~MechRig() { Server->Stop(); }

    net::NetworkClient& AddClient(std::unique_ptr<net::ClientTransport> transport) {
        auto& client = AddClientSide(std::move(transport));
        client.RegisterSpawnHandler(kPlayerTemplate, [](engine::World& w) { return &BuildPlayerObject(w); });
        client.RegisterSpawnHandler(kTornadoTemplate, [](engine::World& w) { return &BuildTornadoObject(w); });
        return client;
    }

    // A tornado of the match, spawned on every client. Its air position moves
    // on the server and, as its synchronisation would, on the clients.
    struct Tornado {
        const MechRig* Rig = nullptr;
        engine::GameObject* Object = nullptr;
        uint32_t NetId = 0;

        engine::Transform* Air(net::NetworkIdentity* identity) const {
            return identity ? identity->GetTransform().Find("AirPositions") : nullptr;
        }
        engine::Transform* AirOnClient(size_t client) const { return Air(Rig->Clients.at(client)->Find(NetId)); }
        void MoveAir(const engine::Vector3& position) const {
            Air(Object->GetComponent<net::NetworkIdentity>())->SetPosition(position);
            for (size_t i = 0; i < Rig->Clients.size(); ++i)
                if (engine::Transform* air = AirOnClient(i)) air->SetPosition(position);
        }
    };
    Tornado SpawnTornado() {
        auto& object = BuildTornadoObject(ServerWorld());
        auto* identity = object.GetComponent<net::NetworkIdentity>();
        identity->SetMatchKey(MatchKey());
        Server->Spawn(object);
        return Tornado{this, &object, identity->NetId()};
    }


    // The connection id of client i, as the server knows it (connection order).
    net::ConnectionId ConnectionOf(size_t client) const { return Server->Connections().at(client); }

    MechSpawn SpawnFor(size_t client, engine::Vector3 position = {0.0f, 1.08f, 0.0f}) const {
        MechSpawn spawn;
        spawn.Owner = ConnectionOf(client);
        spawn.MatchKey = MatchKey();
        spawn.MatchId = "match-1";
        spawn.Position = position;
        return spawn;
    }


};

}  // namespace mech::test
