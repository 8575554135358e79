#pragma once
// Receives a mech's loadout. On the server it turns the loadout into
// catalogue entries and stats and tells every client what to build; on each
// client it builds the mech, and the owner reports it ready.
//
// A human's loadout arrives from its client: SpawnHumanMech checks it before
// anything is spawned, and a refused one is logged and spawns nothing.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "mech/catalogue_entries.h"
#include "mech/loadout_validation.h"
#include "mech/mech_catalogue.h"
#include "net/guid.h"
#include "net/networked_component.h"
#include "net/remote_call.h"
#include "net/synced.h"
#include "net/transport.h"

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace net {
class NetworkServer;
}

namespace mech {

class PlayerMechController;

class InitPlayer : public net::NetworkedComponent {
public:
    // For clients that join later (spectators).
    net::Synced<PartRaceFilter> _vorpelType{this, "_vorpelType"};
    net::Synced<CustomInfoRef> _bodyInfo{this, "_bodyInfo"};
    net::Synced<VorpelInfoRef> _vorpelInfo{this, "_vorpelInfo"};
    net::Synced<CustomInfoRef> _leftArmInfo{this, "_leftArmInfo"};
    net::Synced<CustomInfoRef> _rightArmInfo{this, "_rightArmInfo"};
    net::Synced<CustomInfoRef> _shoulderInfo{this, "_shoulderInfo"};
    net::Synced<CustomInfoRef> _tailInfo{this, "_tailInfo"};

    mech::PlayerMechController* PlayerMechController = nullptr;

    // ---- server ----
    // A human's loadout, already checked (ValidateLoadout).
    void Init(const ResolvedLoadout& loadout);
    // A bot's loadout of catalogue entries: every part at level 1. False
    // (logged) when an entry is missing.
    bool Init(std::shared_ptr<const Body> body, std::shared_ptr<const Vorpel> pilot,
              std::shared_ptr<const LeftArm> leftArm, std::shared_ptr<const RightArm> rightArm,
              std::shared_ptr<const Shoulder> shoulder, std::shared_ptr<const Tail> tail);

    // ---- calls ----
    void RpcInitPlayer(const PartRef& body, const VorpelInfoRef& pilot, const PartRef& leftArm,
                       const PartRef& rightArm, const PartRef& shoulder, const PartRef& tail);
    void CmdPlayerReady() { kCmdPlayerReady.Send(*this); }
    void TargetStartGame() { kTargetStartGame.Send(*this); }

    // A spectator's client: builds the mech from the synchronised records.
    void InitOnObserver();

    void Awake() override;

    static const net::ClientCall<InitPlayer, PartRef, VorpelInfoRef, PartRef, PartRef, PartRef, PartRef>
        kRpcInitPlayer;
    static const net::Command<InitPlayer> kCmdPlayerReady;
    static const net::TargetCall<InitPlayer> kTargetStartGame;

private:
    void SetUp(const ResolvedLoadout& loadout);
    void HandleRpcInitPlayer(PartRef body, VorpelInfoRef pilot, PartRef leftArm, PartRef rightArm,
                                PartRef shoulder, PartRef tail);
    void HandleCmdPlayerReady();
    void HandleTargetStartGame();
};

inline const net::ClientCall<InitPlayer, PartRef, VorpelInfoRef, PartRef, PartRef, PartRef, PartRef>
    InitPlayer::kRpcInitPlayer{"RpcInitPlayer", &InitPlayer::HandleRpcInitPlayer};
inline const net::Command<InitPlayer> InitPlayer::kCmdPlayerReady{"CmdPlayerReady", &InitPlayer::HandleCmdPlayerReady};
inline const net::TargetCall<InitPlayer> InitPlayer::kTargetStartGame{"TargetStartGame",
                                                                     &InitPlayer::HandleTargetStartGame};

// Where and for whom a mech is spawned.
struct MechSpawn {
    // The match's world; the server's own world when not set.
    engine::World* World = nullptr;
    net::ConnectionId Owner = 0;  // 0 for a bot
    std::optional<net::Guid> MatchKey;
    std::string MatchId;
    engine::Vector3 Position{0.0f, 1.08f, 0.0f};
    engine::Quaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The match object the mech is placed under; when set, its World is the mech's.
    engine::Transform* Parent = nullptr;
};

// Server: checks a human's loadout, then builds, spawns and sets up its mech.
// A refused loadout is logged ("Loadout refused for connection <id>: <why>")
// and nothing is spawned: nullptr.
engine::GameObject* SpawnHumanMech(net::NetworkServer& server, const MechCatalogue& catalogue,
                                   const ClientLoadout& loadout, const MechSpawn& spawn);

// Server: builds and spawns a mech without setting it up (bots set theirs up
// from entries); nullptr (logged) when the template cannot be built.
engine::GameObject* SpawnMechObject(net::NetworkServer& server, const MechSpawn& spawn);

}  // namespace mech
