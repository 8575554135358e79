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
    uint16_t Tokens = 0;
    uint16_t LivingShown = 0;
    int LivingStates = 0;
    bool Immune = false;
    int Started = 0;
    // When set, each survivor record appends its mech here, in the order they come.
    std::vector<const FakeMech*>* Survivors = nullptr;

    bool IsDead() const override { return Dead; }
    int16_t PlayerTeam() const override { return Team; }
    uint16_t KillCount() const override { return Kills; }
    int16_t CurrentMmr() const override { return Rating; }
    uint16_t QuorlCount() const override { return Tokens; }
    void SetCurrentPlayerNumber(uint16_t n) override { LivingShown = n; }
    void SetLivingState(bool) override {
        ++LivingStates;
        if (Survivors)
            Survivors->push_back(this);
    }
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
    std::string TeamText;
    int EndGames = 0, TeamEndGames = 0, ScoresAssigned = 0, LeftView = 0;

    std::string ParticipantDatabaseId() const override { return Id; }
    std::string ParticipantName() const override { return Name; }
    bool ParticipantInMatch() const override { return InTheMatch; }
    arena::MatchMech* ParticipantMech() override { return HasMech ? &MechState : nullptr; }
    void SetMatchManager(arena::MatchManager* manager) override { Manager = manager; }
    void SyncTimerAutoStartPublicMatch(int16_t seconds) override { Timers.push_back(seconds); }
    void PlayerEndGame() override { ++EndGames; }
    void PlayerTeamEndGame(const std::string& text) override {
        ++TeamEndGames;
        TeamText = text;
    }
    void TargetAssignScores() override { ++ScoresAssigned; }
    void LeaveMatchView() override { ++LeftView; }
};

}  // namespace testsupport
