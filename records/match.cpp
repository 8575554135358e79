/*
 * Fills the record of a new match from its creator's choices; what is not passed in, such as
 * InMatch, keeps its class default.
 */
#include "records/match.h"

#include <utility>

namespace lobby::MirrorLobby {

// A TRAINING match starts with a BotCount of 7, every other mode with 0.
Match::Match(std::string matchId, PlayerRef player, lobby::MatchMode matchType,
             lobby::MatchTeamMode matchPlayerModeType, bool publicMatch, int16_t matchMaxPlayers, bool isPlayer,
             bool publicId, int16_t mapIndex)
    : MatchId(std::move(matchId)),
      MatchMode(matchType),
      MatchTeamMode(matchPlayerModeType),
      MatchMaxPlayers(matchMaxPlayers),
      PublicMatch(publicMatch),
      PublicId(publicId),
      BotCount(matchType == lobby::MatchMode::TRAINING ? 7 : 0),
      MapIndex(mapIndex) {
    // Players is dereferenced unchecked because its default is an empty list, not nullopt.
    if (isPlayer)
        Players->push_back(std::move(player));
    else
        Admin = std::move(player);
}

}  // namespace lobby::MirrorLobby
