#pragma once
// A mech and a lobby player as the match rules see them, recording what they
// are told: for the arena's and the lobby's rule tests.

#include <string>
#include <vector>

#include "arena/match_seams.h"
#include "net/networked_component.h"

namespace testsupport {

// A mech that is alive until told otherwise.
class FakeMech : public arena::MatchMech {
public:
    bool Dead = false;
    int16_t Team = 0;
    uint16_t Kills = 0;
    int16_t Rating = 0;
    uint16_t LivingShown = 0;
    int LivingStates = 0;
    bool Immune = false;
    int Started = 0;

    bool IsDead() const override { return Dead; }
    int16_t PlayerTeam() const override { return Team; }
    uint16_t KillCount() const override { return Kills; }
    int16_t CurrentMmr() const override { return Rating; }
    void SetCurrentPlayerNumber(uint16_t n) override { LivingShown = n; }
    void SetLivingState(bool) override { ++LivingStates; }
    void SetDamageImmune() override { Immune = true; }
    void TargetStartGame() override { ++Started; }
};

class FakeParticipant : public net::NetworkedComponent, public arena::MatchParticipant {
public:
    std::string Id = "id";
    std::string Name = "name";
    bool InTheMatch = false;
    bool HasMech = false;
    FakeMech MechState;
    arena::MatchManager* Manager = nullptr;
    std::vector<int16_t> Timers;
    int EndGames = 0, TeamEndGames = 0, ScoresAssigned = 0, LeftView = 0;

    std::string ParticipantDatabaseId() const override { return Id; }
    std::string ParticipantName() const override { return Name; }
    bool ParticipantInMatch() const override { return InTheMatch; }
    arena::MatchMech* ParticipantMech() override { return HasMech ? &MechState : nullptr; }
    void SetMatchManager(arena::MatchManager* manager) override { Manager = manager; }
    void SyncTimerAutoStartPublicMatch(int16_t seconds) override { Timers.push_back(seconds); }
    void PlayerEndGame() override { ++EndGames; }
    void PlayerTeamEndGame(const std::string&) override { ++TeamEndGames; }
    void TargetAssignScores() override { ++ScoresAssigned; }
    void LeaveMatchView() override { ++LeftView; }
};

}  // namespace testsupport
