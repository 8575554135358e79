#pragma once
// The server's referee of one running match: counts the mechs that report
// ready, starts the match once, runs the end condition of its mode, keeps the
// living and dead lists that scores are made from, and ends the match.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arena/quorl.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/player_in_game_stats.h"
#include "mech/player_mech_controller.h"
#include "records/match.h"

namespace arena {

class MatchBots;
class MatchManager;
class MatchMech;
class MatchParticipant;
class MatchRegistry;

// What happens around the referee's decisions: the arena's set-up, the web
// service and the removal of the match. The server wires it; tests record it.
class MatchEnvironment {
public:
    virtual ~MatchEnvironment() = default;
    virtual void SpawnBoosterBoxes(MatchManager&) {}
    virtual void RemoveBoosterBoxes(MatchManager&) {}
    virtual void SpawnBloodMoon(MatchManager&) {}
    // A Quorl match: tokens start appearing in the arena.
    virtual void StartQuorlTokens(MatchManager&) {}
    // A last-standing free-for-all spends one energy point of each human at its start.
    virtual void SpendEnergy(const std::string& playerDatabaseId) { (void)playerDatabaseId; }
    // A kill in a public match moves rating from the dead mech to its killer; a death
    // without a killer costs PenalizedMMR.
    virtual void StealMMR(mech::Stats& killer, mech::Stats& dead) {
        (void)killer;
        (void)dead;
    }
    virtual uint16_t PenalizedMMR() const { return 0; }
    // Placement scores over the living and dead lists, by the match's own mode.
    virtual void AssignScores(MatchManager&) {}
    // Public matches: the ranking goes to the web service, which removes the match afterwards.
    virtual void UploadRanking(MatchManager& manager) { RemoveMatch(manager, 3.0); }
    virtual void RemoveMatch(MatchManager&, double delaySeconds) { (void)delaySeconds; }
};

class MatchManager : public engine::Component, public mech::MatchReadiness {
public:
    struct Timing {
        double FirstCheck = 15.0;       // end condition and fallback: first run
        double EndCheckInterval = 2.0;  // end condition period
        double FallbackInterval = 10.0;
        double TutorialBoxInterval = 10.0;
    };

    bool Active = false;
    bool MatchEnd = false;
    std::string MatchId;
    lobby::MatchTeamMode MatchPlayerModeType = lobby::MatchTeamMode::ALONE;
    lobby::MatchMode MatchType = lobby::MatchMode::LAST_STANDING;
    int32_t CurrentPlayersInMatchAlive = 0;
    std::shared_ptr<lobby::MirrorLobby::Match> Match;
    float MatchTimer = 0.0f;
    std::vector<mech::PlayerInGameStats> DeadPlayers;
    std::vector<mech::PlayerInGameStats> LivingPlayers;
    int32_t WinnerTeam0Count = 0;
    int32_t WinnerTeam1Count = 0;
    Timing Times;
    QuorlRules Quorl;

    void Initialize(std::shared_ptr<lobby::MirrorLobby::Match> match, MatchRegistry& registry,
                    MatchEnvironment& environment, MatchBots* bots);

    // mech::MatchReadiness: one flag per mech; a repeat changes nothing.
    void PlayerReadyToPlay(mech::PlayerMechController& mech) override;
    void AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                       bool penalized) override;
    void AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                         bool penalized) override;
    bool IsPublicMatch() const override { return Match && Match->PublicMatch; }
    void StealMMR(mech::Stats& killer, mech::Stats& dead) override {
        if (_environment) _environment->StealMMR(killer, dead);
    }
    uint16_t PenalizedMMR() const override { return _environment ? _environment->PenalizedMMR() : 0; }

    int16_t ReadyPlayerCount() const { return static_cast<int16_t>(_ready.size()); }
    // Runs once; later calls do nothing.
    void StartMatch();
    // Repeating checks; public so the scheduling can be tested on its own.
    void LastStandEndGameCondition();
    void LastStandEndGameConditionBy3PlayersTeam();
    void CollectQuorlEndGameConditionSingle();
    void CollectQuorlEndGameConditionByTeam();
    void RespawnBoosterBoxes();
    void CheckNotFillingMatch();

    void DisconnectLivingPlayer(MatchParticipant& player);
    void EndMatch();
    void EndTeamMatch(uint16_t winnerTeam);

    void Update() override;

    // The placement order of a free-for-all: survivors as added, then the dead
    // from the last to die to the first.
    std::vector<mech::PlayerInGameStats> PlacementOrder() const;

private:
    std::vector<MatchParticipant*> Participants() const;
    std::vector<MatchParticipant*> Watchers() const;
    // Every mech of the match, humans' first, then the bots'.
    std::vector<MatchMech*> Mechs() const;
    void PublishLivingCount(uint16_t count);
    void ScheduleEndCondition();

    MatchRegistry* _registry = nullptr;
    MatchEnvironment* _environment = nullptr;
    MatchBots* _bots = nullptr;
    std::vector<engine::Ref<mech::PlayerMechController>> _ready;
    bool _started = false;
};

}  // namespace arena
