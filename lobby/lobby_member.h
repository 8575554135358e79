#pragma once
// A lobby player as the match maker sees it: its rating, its place in a
// match and the calls that tell its client what happened.

#include <cstdint>
#include <memory>
#include <string>

#include "arena/match_seams.h"
#include "records/lobby_enums.h"
#include "records/match.h"

namespace lobby {

// The rest of a lobby player, as the match's rules see it, is its
// arena::MatchParticipant side.
class LobbyMember {
public:
    virtual ~LobbyMember() = default;
    virtual int32_t Mmr() const = 0;
    // The referee of the begun match the member plays in, or null.
    virtual arena::MatchManager* ManagerOfMatch() const = 0;
    virtual bool IsSpectator() const = 0;
    // The synchronised Spectator, published.
    virtual void SetSpectator(bool spectator) = 0;
    // The match record, published; null leaves the match.
    virtual void SetCurrentMatch(std::shared_ptr<MirrorLobby::Match> match) = 0;
    virtual const std::shared_ptr<MirrorLobby::Match>& CurrentMatchRecord() const = 0;
    // PlayerIndex and MatchId: `publish` false writes the fields without the
    // change bit (the client learns them from the join result).
    virtual void SetPlayerIndex(int16_t index, bool publish) = 0;
    virtual void SetMatchId(const std::string& matchId, bool publish) = 0;

    virtual void PlayerCountUpdated(uint16_t playerCount, uint16_t playerMaxCount) = 0;
    virtual void SpectatorCountUpdated(int32_t spectatorCount) = 0;
    virtual void ExitSpectateMode() = 0;
    virtual void StartGame() = 0;
    virtual void StartGameSpectatorMode() = 0;
    virtual void TargetDisconnectLivingPlayer(const std::string& id, const std::string& name, int32_t kills,
                                              int32_t score, bool penalized) = 0;
    virtual void ServerSearchGame(MatchMode matchType, MatchTeamMode matchPlayerModeType, int32_t extraMMRAllowed) = 0;
    virtual void DelayedDisconnect(double seconds) = 0;
};

// The member behind a listed player, or null when it is gone.
inline LobbyMember* AsMember(const MirrorLobby::PlayerRef& player) {
    return dynamic_cast<LobbyMember*>(player.Get());
}

}  // namespace lobby
