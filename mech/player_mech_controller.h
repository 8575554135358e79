#pragma once
// The hub of a mech, human or bot: links the mech's components, holds the
// match it belongs to and its loadout once set up, and stands for the rest of
// the mech and its match towards the stats.

#include <optional>
#include <string>

#include "mech/loadout_validation.h"
#include "net/guid.h"
#include "mech/stats_surroundings.h"
#include "engine/scene/component.h"

namespace engine {
class CharacterController;
}

namespace mech {

class InitPlayer;
class KeepGroundedState;
class MechBoosters;
class MechQuorl;
class MechStealth;
class PlayerMechController;
class MovementController;
class RobotParts;
class ShooterController;
class Stats;

// The match manager's side of a mech's readiness; the match manager among the
// mech's parents implements it.
class MatchReadiness {
public:
    virtual ~MatchReadiness() = default;
    virtual void PlayerReadyToPlay(PlayerMechController& mech) = 0;
    // The end-of-match lines of the mechs that die or survive.
    virtual void AddDeadPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) {}
    virtual void AddLivingPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) {}
    virtual bool IsPublicMatch() const { return false; }
    // A public match's rating: what a kill moves to the killer, what a death without one costs.
    virtual void StealMMR(Stats& killer, Stats& dead) {
        (void)killer;
        (void)dead;
    }
    virtual uint16_t PenalizedMMR() const { return 0; }
};

class PlayerMechController : public engine::Component, public StatsSurroundings {
public:
    // Template id of the mech every match builds, human or bot.
    static constexpr const char* kTemplateId = "mech/mech";

    std::string MatchId;
    mech::InitPlayer* InitPlayer = nullptr;
    mech::Stats* Stats = nullptr;
    mech::RobotParts* RobotParts = nullptr;
    engine::CharacterController* CharacterController = nullptr;
    mech::MovementController* MovementController = nullptr;
    mech::KeepGroundedState* KeepGroundedState = nullptr;
    mech::ShooterController* ShooterController = nullptr;
    mech::MechStealth* GrassComponent = nullptr;
    mech::MechBoosters* BoosterController = nullptr;
    mech::MechQuorl* QuorlController = nullptr;
    // The entries and records the server set the mech up with; the weapons
    // read their arms and tail here.
    std::optional<ResolvedLoadout> Loadout;
    // The owner reported its mech built; the owner's client started the game.
    bool ReportedReady = false;
    bool GameStarted = false;

    void Awake() override;

    // A human's mech has an owning connection on the server; a bot's has none.
    bool HasPlayer() const;
    // The key of the match the mech plays in: its network match key, or for a
    // mech not spawned the key made from MatchId; none without either.
    std::optional<net::Guid> MatchKey() const;
    // Owner's client, when the match starts.
    void StartGame();
    // Server, when the owner reports its mech built.
    void PlayerReady();

    // StatsSurroundings.
    void SetCombatState(float seconds) override;
    bool HiddenInGrass() const override;
    void SetMovementSpeed(float speed) override;
    // The stats' death hook: the mech leaves its boosters and its Quorl tokens.
    void DropBooster() override;
    bool IsPublicMatch() const override;
    void StealMMR(mech::Stats& killer, mech::Stats& dead) override;
    uint16_t PenalizedMMR() const override;
    void AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                       bool penalized) override;
    void AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                         bool penalized) override;
    bool IsHuman() const override { return HasPlayer(); }
    std::string PlayerDatabaseId() const override { return DatabaseId; }
    // The owner's database id at the web service, set by its lobby player.
    std::string DatabaseId;

private:
    // The match manager among the mech's parents, when there is one. Kept
    // once found: a survivor is taken off its parent before it is recorded.
    MatchReadiness* Match() const;
    mutable engine::Ref<engine::Component> _match;
};

// Makes the mech and set-up components available to templates under their
// class names, with "Stats", and "NetworkIdentity" unless already registered.
// Safe to call more than once.
void RegisterPlayerMechComponents();

}  // namespace mech
