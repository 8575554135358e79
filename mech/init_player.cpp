/*
 * Sets up a mech on the server from a resolved loadout and shows it on clients. Both Init
 * overloads store the records in fields, then SetUp hands race, stats and weapons to the mech's
 * components, lets it move and broadcasts the part identities. The handler of that call assembles
 * the visible robot, and the owning client answers with CmdPlayerReady, which goes on to the
 * controller. InitOnObserver assembles the robot from the stored records instead. SpawnHumanMech
 * joins validation, spawning and Init, while SpawnMechObject alone leaves the mech without a
 * loadout.
 */
#include "mech/init_player.h"

#include "engine/scene/transform.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/robot_parts.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace mech {
namespace {

// The identity of an entry, without the rest of the entry.
PartRef IdentityOf(const PartGenericInfo* entry) {
    // Copying the entry as its base type slices off everything the derived entry adds. Null passes
    // through.
    return entry ? std::make_shared<PartGenericInfo>(*entry) : nullptr;
}


}  // namespace

void InitPlayer::Awake() {
    // A controller assigned beforehand is kept. The search may also find none, which is why SetUp
    // and the handlers can fall back to components on this object.
    if (!PlayerMechController) PlayerMechController = GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
}

// Expects the stat totals in the loadout to be computed already: unlike the overload below, it
// does not call ComputeSetupStats before SetUp reads them.
void InitPlayer::Init(const ResolvedLoadout& loadout) {
    if (!ServerActive("Init")) return;
    // The records keep the entries alive through their Part.
    _bodyInfo.Set(loadout.Data.BodyInfo);
    // Without a pilot the field holds null, and InitOnObserver then assembles nothing.
    _vorpelInfo.Set(loadout.Pilot ? loadout.Pilot->ToVorpelInfo() : nullptr);
    _leftArmInfo.Set(loadout.Data.LeftArmInfo);
    _rightArmInfo.Set(loadout.Data.RightArmInfo);
    _shoulderInfo.Set(loadout.Data.ShoulderInfo);
    _tailInfo.Set(loadout.Data.TailInfo);
    SetUp(loadout);
}

bool InitPlayer::Init(std::shared_ptr<const Body> body, std::shared_ptr<const Vorpel> pilot,
                      std::shared_ptr<const LeftArm> leftArm, std::shared_ptr<const RightArm> rightArm,
                      std::shared_ptr<const Shoulder> shoulder, std::shared_ptr<const Tail> tail) {
    if (!ServerActive("Init")) return false;
    // Both refusals in this method come before any field is set or anything is sent, so a false
    // result leaves the mech as it was.
    if (!body || !pilot || !leftArm || !rightArm || !shoulder || !tail) {
        engine::Log::Error("Bot mech " + std::to_string(NetId()) + " not set up: a part of its loadout is missing");
        return false;
    }
    ResolvedLoadout loadout;
    loadout.Body = body;
    loadout.Pilot = pilot;
    loadout.LeftArm = leftArm;
    loadout.RightArm = rightArm;
    loadout.Shoulder = shoulder;
    loadout.Tail = tail;
    auto withEntry = [](const GenericPartData& entry, std::shared_ptr<const void> keepAlive) {
        CustomInfoRef record = mech::ToCustomInfo(entry);
        // The aliasing constructor points Part at the entry itself while sharing ownership through
        // keepAlive, so the record keeps the whole entry alive. It replaces the Common identity
        // made by ToCustomInfo, which gives the record the entry's own rarity.
        record->Part = std::shared_ptr<const PartGenericInfo>(std::move(keepAlive), &entry);
        return record;
    };
    loadout.Data.Vorpel = pilot;
    loadout.Data.BodyInfo = withEntry(*body, body);
    loadout.Data.LeftArmInfo = withEntry(*leftArm, leftArm);
    loadout.Data.RightArmInfo = withEntry(*rightArm, rightArm);
    loadout.Data.ShoulderInfo = withEntry(*shoulder, shoulder);
    loadout.Data.TailInfo = withEntry(*tail, tail);
    // Catalogue entries too can add up past what the stats hold.
    std::string refusal = ComputeSetupStats(loadout);
    if (!refusal.empty()) {
        engine::Log::Error("Bot mech " + std::to_string(NetId()) + " not set up: " + refusal);
        return false;
    }

    _bodyInfo.Set(loadout.Data.BodyInfo);
    _vorpelInfo.Set(pilot->ToVorpelInfo());
    _leftArmInfo.Set(loadout.Data.LeftArmInfo);
    _rightArmInfo.Set(loadout.Data.RightArmInfo);
    _shoulderInfo.Set(loadout.Data.ShoulderInfo);
    _tailInfo.Set(loadout.Data.TailInfo);
    SetUp(loadout);
    return true;
}

void InitPlayer::SetUp(const ResolvedLoadout& loadout) {
    auto* hub = PlayerMechController;
    // When there is a hub its pointer is used even if null; this object's own components are
    // searched only when there is no hub.
    mech::Stats* stats = hub ? hub->Stats : GetComponent<mech::Stats>();
    if (stats) {
        stats->Rules().MechRace = loadout.Body->PartRaceFilter;
        // The pilot is read from the field, not from the loadout, so _vorpelInfo must be filled
        // before SetUp is called.
        stats->SetNetworkVorpelInfo(_vorpelInfo.Get());
        stats->SetGroup(loadout.Body->PartRaceFilter);
    }
    if (hub) hub->Loadout = loadout;
    if (auto* shooter = hub ? hub->ShooterController : GetComponent<ShooterController>())
        shooter->SetWeapons(loadout.RightArm, loadout.LeftArm, loadout.Tail);
    if (stats) {
        stats->SetupStats(loadout.Hp, loadout.Speed, loadout.Skill, loadout.Morale, loadout.DamageToRechargeLeftArm,
                          loadout.Shoulder);
    }
    if (auto* movement = hub ? hub->MovementController : GetComponent<MovementController>())
        movement->NetworkCanControl(true);
    // Sent last, so that stats, weapons and control are in place on the server before the owner
    // can answer that it is ready.
    RpcInitPlayer(IdentityOf(loadout.Body.get()), _vorpelInfo.Get(), IdentityOf(loadout.LeftArm.get()),
                  IdentityOf(loadout.RightArm.get()), IdentityOf(loadout.Shoulder.get()),
                  IdentityOf(loadout.Tail.get()));
}

void InitPlayer::RpcInitPlayer(const PartRef& body, const VorpelInfoRef& pilot, const PartRef& leftArm,
                               const PartRef& rightArm, const PartRef& shoulder, const PartRef& tail) {
    kRpcInitPlayer.Send(*this, body, pilot, leftArm, rightArm, shoulder, tail);
}

void InitPlayer::HandleRpcInitPlayer(PartRef body, VorpelInfoRef pilot, PartRef leftArm, PartRef rightArm,
                                        PartRef shoulder, PartRef tail) {
    // AssembleRobot takes references, so all six must be present before they are dereferenced. A
    // rejected call also sends no ready answer.
    if (!body || !pilot || !leftArm || !rightArm || !shoulder || !tail) {
        engine::Log::Error("RpcInitPlayer for mech " + std::to_string(NetId()) + " names no part for a slot");
        return;
    }
    auto* hub = PlayerMechController;
    if (mech::Stats* stats = hub ? hub->Stats : GetComponent<mech::Stats>()) {
        stats->Rules().MechRace = body->PartRaceFilter;
        stats->SetGroup(body->PartRaceFilter);
    }
    if (auto* parts = hub ? hub->RobotParts : GetComponent<RobotParts>())
        parts->AssembleRobot(*body, *pilot, *leftArm, *rightArm, *shoulder, *tail);
    // Only the owner's client answers, and after the assembly step, so other clients showing the
    // mech do not report it ready.
    if (IsOwned()) CmdPlayerReady();
}

void InitPlayer::HandleCmdPlayerReady() {
    if (PlayerMechController) PlayerMechController->PlayerReady();
}

void InitPlayer::HandleTargetStartGame() {
    if (PlayerMechController) PlayerMechController->StartGame();
}

void InitPlayer::InitOnObserver() {
    auto* hub = PlayerMechController;
    // Set before the records are checked, so the mech is marked as a spectator's even when it
    // cannot be shown yet.
    if (mech::Stats* stats = hub ? hub->Stats : GetComponent<mech::Stats>()) stats->Rules().OnSpectatorClient = true;
    const CustomInfoRef* records[] = {&_bodyInfo.Get(), &_leftArmInfo.Get(), &_rightArmInfo.Get(),
                                      &_shoulderInfo.Get(), &_tailInfo.Get()};
    for (const CustomInfoRef* record : records) {
        if (!*record || !(*record)->Part) {
            engine::Log::Error("Mech " + std::to_string(NetId()) + " cannot be shown: its loadout has not arrived");
            return;
        }
    }
    if (!_vorpelInfo.Get()) return;
    if (auto* parts = hub ? hub->RobotParts : GetComponent<RobotParts>()) {
        parts->AssembleRobot(*_bodyInfo.Get()->Part, *_vorpelInfo.Get(), *_leftArmInfo.Get()->Part, *_rightArmInfo.Get()->Part,
                             *_shoulderInfo.Get()->Part, *_tailInfo.Get()->Part);
    }
}

// ---------------------------------------------------------------- spawning

engine::GameObject* SpawnMechObject(net::NetworkServer& server, const MechSpawn& spawn) {
    // The parent's world wins over spawn.World, and the server's own world is used when neither is
    // given.
    engine::World& world = spawn.Parent ? spawn.Parent->GetGameObject().World()
                                        : (spawn.World ? *spawn.World : server.World());
    engine::GameObject* object =
        world.Instantiate(PlayerMechController::kTemplateId, spawn.Position, spawn.Rotation, spawn.Parent);
    if (!object) return nullptr;
    auto* identity = object->GetComponent<net::NetworkIdentity>();
    auto* hub = object->GetComponent<PlayerMechController>();
    if (!identity || !hub) {
        engine::Log::Error(std::string("Template ") + PlayerMechController::kTemplateId +
                           " lacks a NetworkIdentity or a PlayerMechController");
        world.Destroy(object);
        return nullptr;
    }
    // The match id and key are set before Spawn, so the object is already tied to its match when
    // the server spawns it.
    hub->MatchId = spawn.MatchId;
    identity->SetMatchKey(spawn.MatchKey);
    // A failed spawn destroys the object, so a null result leaves no mech behind in the world.
    if (!server.Spawn(*object, spawn.Owner)) {
        world.Destroy(object);
        return nullptr;
    }
    return object;
}

engine::GameObject* SpawnHumanMech(net::NetworkServer& server, const MechCatalogue& catalogue,
                                   const ClientLoadout& loadout, const MechSpawn& spawn) {
    // Validation runs before anything is created, so a refused loadout costs only a warning and a
    // null result.
    LoadoutValidation validation = ValidateLoadout(loadout, catalogue);
    if (!validation.Accepted()) {
        engine::Log::Warning("Loadout refused for connection " + std::to_string(spawn.Owner) + ": " +
                             validation.Refusal);
        return nullptr;
    }
    engine::GameObject* object = SpawnMechObject(server, spawn);
    if (!object) return nullptr;
    object->GetComponent<InitPlayer>()->Init(*validation.Loadout);
    return object;
}

}  // namespace mech
