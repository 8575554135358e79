/*
 * Joins a mech's components to one another and passes the stats' requests on to the mech's other
 * components or to its match. Awake fills the component links and gives four of the components a
 * pointer back; the forwarding methods then do nothing, or return a neutral value, where a link is
 * missing. Calls meant for the match go through Match, which finds the manager among the parents
 * and keeps it. The last part registers builders that let templates create these components from
 * their fields.
 */
#include "mech/player_mech_controller.h"

#include <nlohmann/json.hpp>

#include "engine/physics/character_controller.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "mech/body_part.h"
#include "mech/check_ground.h"
#include "mech/init_player.h"
#include "mech/keep_grounded_state.h"
#include "mech/mech_boosters.h"
#include "mech/mech_stealth.h"
#include "mech/movement_controller.h"
#include "mech/robot_parts.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "mech/stats_components.h"
#include "net/network_identity.h"
#include "records/match_extensions.h"

namespace mech {

// Looks up only the links that are still null, so one set beforehand is kept. A component that is
// not found leaves its link null, which the methods below allow for.
void PlayerMechController::Awake() {
    engine::GameObject& self = GetGameObject();
    if (!InitPlayer) InitPlayer = self.GetComponentInChildren<mech::InitPlayer>(true);
    if (!Stats) Stats = self.GetComponentInChildren<mech::Stats>(true);
    if (!RobotParts) RobotParts = self.GetComponentInChildren<mech::RobotParts>(true);
    // Looked up on the mech's own object, unlike the others, which may sit on a child.
    if (!CharacterController) CharacterController = self.GetComponent<engine::CharacterController>();
    if (!MovementController) MovementController = self.GetComponentInChildren<mech::MovementController>(true);
    if (!KeepGroundedState) KeepGroundedState = self.GetComponentInChildren<mech::KeepGroundedState>(true);
    if (!ShooterController) ShooterController = self.GetComponentInChildren<mech::ShooterController>(true);
    if (!GrassComponent) GrassComponent = self.GetComponentInChildren<mech::MechStealth>(true);
    if (!BoosterController) BoosterController = self.GetComponentInChildren<mech::MechBoosters>(true);
    if (!QuorlController) QuorlController = self.GetComponentInChildren<mech::MechQuorl>(true);
    // The back links come after all lookups, so a component that follows its pointer finds the
    // hub's links already filled in.
    if (InitPlayer) InitPlayer->PlayerMechController = this;
    if (RobotParts) RobotParts->PlayerMechController = this;
    if (MovementController) MovementController->PlayerMechController = this;
    if (ShooterController) ShooterController->PlayerMechController = this;
}

// The network key wins over MatchId when both exist. An empty MatchId returns none before any
// conversion, so mechs without a match do not end up sharing a key made from empty text.
std::optional<net::Guid> PlayerMechController::MatchKey() const {
    auto* identity = GetComponent<net::NetworkIdentity>();
    if (identity && identity->MatchKey()) return identity->MatchKey();
    if (MatchId.empty()) return std::nullopt;
    return lobby::MatchExtensions::ToGuid(MatchId);
}

// Holds only on the server: on a client the result is false even for a human's mech, and IsHuman
// follows it. Connection 0 stands for no owner.
bool PlayerMechController::HasPlayer() const {
    auto* identity = GetComponent<net::NetworkIdentity>();
    return identity && identity->IsServer() && identity->ConnectionToClient() != 0;
}

void PlayerMechController::SetCombatState(float seconds) {
    if (GrassComponent) GrassComponent->SetCombatState(seconds);
}

// The two drops are independent, so a mech lacking one of the controllers still leaves what the
// other carries.
void PlayerMechController::DropBooster() {
    if (BoosterController) BoosterController->DropBooster();
    if (QuorlController) QuorlController->DropCarriedQuorl();
}

bool PlayerMechController::HiddenInGrass() const { return GrassComponent && GrassComponent->IsHidden(); }

void PlayerMechController::SetMovementSpeed(float speed) {
    if (MovementController) MovementController->NetworkSpeed(speed);
}

// The flag is set before the match is told, so the manager already reads it as true inside
// PlayerReadyToPlay. It stays set when there is no match to tell.
void PlayerMechController::PlayerReady() {
    ReportedReady = true;
    if (auto* readiness = Match())
        readiness->PlayerReadyToPlay(*this);
}

// MatchReadiness is not itself a component, so the reference is kept as a Component and cast
// across on each use. When it yields nothing, the parents are searched again, so a mech placed
// under a manager later still finds it.
MatchReadiness* PlayerMechController::Match() const {
    if (auto* kept = dynamic_cast<MatchReadiness*>(_match.Get()))
        return kept;
    auto* found = GetGameObject().GetComponentInParent<MatchReadiness>(true);
    // The cast of a null result is null too, so a failed search is not remembered as an answer.
    _match = dynamic_cast<engine::Component*>(found);
    return found;
}

// A mech without a match counts as not public.
bool PlayerMechController::IsPublicMatch() const {
    auto* match = Match();
    return match && match->IsPublicMatch();
}

void PlayerMechController::StealMMR(mech::Stats& killer, mech::Stats& dead) {
    if (auto* match = Match()) match->StealMMR(killer, dead);
}

// Without a match the penalty is 0, the same as the interface's default.
uint16_t PlayerMechController::PenalizedMMR() const {
    auto* match = Match();
    return match ? match->PenalizedMMR() : 0;
}

void PlayerMechController::AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills,
                                         int32_t score, bool penalized) {
    if (auto* match = Match()) match->AddDeadPlayer(id, name, kills, score, penalized);
}

// Once the mech has been taken off its parent, this reaches the manager only if an earlier call to
// Match found it. Otherwise the line is dropped silently.
void PlayerMechController::AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills,
                                           int32_t score, bool penalized) {
    if (auto* match = Match()) match->AddLivingPlayer(id, name, kills, score, penalized);
}

void PlayerMechController::StartGame() {
    GameStarted = true;
    // Camera, listener, panels and the match timer belong to the client's
    // presentation; the movement marker is the mech's own.
    if (MovementController && MovementController->MovementDirectionSprite)
        MovementController->MovementDirectionSprite->GetGameObject().SetActive(true);
}

// ---------------------------------------------------------------- templates

namespace {

using Fields = nlohmann::ordered_json;

// Serves as the second callback for components that read no fields; it accepts whatever it is
// given.
void CheckNoFields(const Fields&) {}

}  // namespace

// Each registration pairs a builder, which adds the component and fills it in, with a callback
// that reads the same fields without an object and discards the values. A field added to one must
// be added to the other to keep them in step.
void RegisterPlayerMechComponents() {
    using engine::ComponentFactory;
    using engine::GameObject;
    // An existing registration is left in place rather than replaced by this one.
    if (!ComponentFactory::Has("NetworkIdentity")) {
        ComponentFactory::Register("NetworkIdentity", [](GameObject& object, const Fields& fields) {
            auto& identity = object.AddComponent<net::NetworkIdentity>();
            std::string id = engine::FieldString(fields, "templateId", "");
            // An absent or empty templateId leaves the identity's own value untouched.
            if (!id.empty()) identity.SetTemplateId(id);
        }, [](const Fields& fields) { (void)engine::FieldString(fields, "templateId", ""); });
    }
    RegisterStatsComponents();
    ComponentFactory::Register("PlayerMechController", [](GameObject& object, const Fields&) {
        object.AddComponent<PlayerMechController>();
    }, CheckNoFields);
    ComponentFactory::Register("InitPlayer", [](GameObject& object, const Fields&) {
        object.AddComponent<InitPlayer>();
    }, CheckNoFields);
    ComponentFactory::Register("RobotParts", [](GameObject& object, const Fields& fields) {
        auto& parts = object.AddComponent<RobotParts>();
        // Only the path is stored here; RobotParts turns it into a transform when it resolves its
        // base.
        parts.TransformRobotBasePath = engine::FieldString(fields, "transformRobotBase", "");
    }, [](const Fields& fields) { (void)engine::FieldString(fields, "transformRobotBase", ""); });
    ComponentFactory::Register("BodyPart", [](GameObject& object, const Fields&) {
        object.AddComponent<BodyPart>();
    }, CheckNoFields);
    ComponentFactory::Register("MovementController", [](GameObject& object, const Fields& fields) {
        auto& movement = object.AddComponent<MovementController>();
        // The component's own initial value is the fallback, so the default speed is defined in
        // one place.
        movement.JumpSpeed = engine::FieldFloat(fields, "jumpSpeed", movement.JumpSpeed);
        movement.MovementDirectionSpritePath = engine::FieldString(fields, "movementDirectionSprite", "");
    }, [](const Fields& fields) {
        (void)engine::FieldFloat(fields, "jumpSpeed", 0.0f);
        (void)engine::FieldString(fields, "movementDirectionSprite", "");
    });
    ComponentFactory::Register("ShooterController", [](GameObject& object, const Fields& fields) {
        auto& shooter = object.AddComponent<ShooterController>();
        shooter.LaunchPositionPath = engine::FieldString(fields, "LaunchPosition", "");
        // The mask passes through a signed int and back, which keeps its bits: 0x80000000 becomes
        // -2147483648 and returns as 0x80000000.
        shooter.WallLayer = static_cast<uint32_t>(engine::FieldInt(fields, "WallLayer", static_cast<int>(shooter.WallLayer)));
        shooter.FloorLayer =
            static_cast<uint32_t>(engine::FieldInt(fields, "FloorLayer", static_cast<int>(shooter.FloorLayer)));
    }, [](const Fields& fields) {
        (void)engine::FieldString(fields, "LaunchPosition", "");
        (void)engine::FieldInt(fields, "WallLayer", 0);
        (void)engine::FieldInt(fields, "FloorLayer", 0);
    });
    ComponentFactory::Register("KeepGroundedState", [](GameObject& object, const Fields& fields) {
        auto& keep = object.AddComponent<KeepGroundedState>();
        keep.ShadowPath = engine::FieldString(fields, "shadowTransform", "");
    }, [](const Fields& fields) { (void)engine::FieldString(fields, "shadowTransform", ""); });
    ComponentFactory::Register("CheckGround", [](GameObject& object, const Fields& fields) {
        auto& check = object.AddComponent<CheckGround>();
        check.MarkId = engine::FieldInt(fields, "markId", 0);
        // The fallback of 1 sets only the lowest bit of the mask.
        check.GroundLayerMask = static_cast<uint32_t>(engine::FieldInt(fields, "groundLayerMask", 1));
    }, [](const Fields& fields) {
        (void)engine::FieldInt(fields, "markId", 0);
        (void)engine::FieldInt(fields, "groundLayerMask", 1);
    });
}

}  // namespace mech
