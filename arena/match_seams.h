#pragma once
// What the match rules of the arena need from the rest of the server: the
// lobby player of each human, its mech, the bots and the match maker. The
// lobby and the mech sit beside or above these rules, so they come in through
// these interfaces and the rules stay testable on their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/match.h"

namespace arena {

class MatchManager;

// A mech of the match as the referee sees it: a human's or a bot's.
class MatchMech {
public:
    virtual ~MatchMech() = default;
    virtual bool IsDead() const = 0;
    virtual int16_t PlayerTeam() const = 0;
    virtual uint16_t KillCount() const = 0;
    virtual int16_t CurrentMmr() const = 0;
    // Quorl tokens the mech holds (0 outside the collection).
    virtual uint16_t QuorlCount() const = 0;
    virtual void SetCurrentPlayerNumber(uint16_t livingMechs) = 0;
    // Records the mech as a survivor (AddLivingPlayer) and tells the clients.
    virtual void SetLivingState(bool penalized) = 0;
    virtual void SetDamageImmune() = 0;
    // Starts the match on the owner's client (a bot has none: nothing happens).
    virtual void TargetStartGame() = 0;
};

// A human of the match: its lobby player on the server.
class MatchParticipant {
public:
    virtual ~MatchParticipant() = default;
    virtual std::string ParticipantDatabaseId() const = 0;
    virtual std::string ParticipantName() const = 0;
    // The participant has entered the running match (mech spawned or view loaded).
    virtual bool ParticipantInMatch() const = 0;
    // The participant's mech, or null when it has none (any more).
    virtual MatchMech* ParticipantMech() = 0;
    virtual void SetMatchManager(MatchManager* manager) = 0;
    virtual void SyncTimerAutoStartPublicMatch(int16_t seconds) = 0;
    // The end-of-match routines, and the targeted call that lets the client score.
    virtual void PlayerEndGame() = 0;
    virtual void PlayerTeamEndGame(const std::string& teamName) = 0;
    virtual void TargetAssignScores() = 0;
    // Stops seeing the match's objects: the match key goes back to the player's own.
    virtual void LeaveMatchView() = 0;
};

// The participant behind a listed player, or null when the object is gone or
// is not a participant.
MatchParticipant* AsParticipant(const lobby::MirrorLobby::PlayerRef& player);

// The match maker, as the lobby stage and the match manager call it.
class MatchRegistry {
public:
    virtual ~MatchRegistry() = default;
    // The match is still live (its identifier is listed).
    virtual bool IsLive(const std::string& matchId) const = 0;
    virtual void CloseMatch(lobby::MirrorLobby::Match& match, int32_t extraMMRAllowed) = 0;
    virtual void AddBot(lobby::MirrorLobby::Match& match) = 0;
};

// The bots of one match (built by the bots' own rules).
class MatchBots {
public:
    virtual ~MatchBots() = default;
    virtual void InitializeBot(MatchManager& manager, int botIndex) = 0;
    virtual void StartMatch() = 0;
    virtual std::vector<MatchMech*> ActiveBots() = 0;
};

}  // namespace arena
