#pragma once
// The record of one match hosted by the server, and its network form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/scene/ref.h"
#include "records/lobby_enums.h"
#include "net/behaviour_ref.h"
#include "net/networked_component.h"
#include "net/record.h"

namespace lobby::MirrorLobby {

// A lobby player as the match lists hold it: a weak handle that reads as none
// once the player object is gone.
using PlayerRef = engine::Ref<net::NetworkedComponent>;
using PlayerList = std::optional<std::vector<PlayerRef>>;

class Match {
public:
    std::string MatchId;
    lobby::MatchMode MatchMode = lobby::MatchMode::LAST_STANDING;
    lobby::MatchTeamMode MatchTeamMode = lobby::MatchTeamMode::ALONE;
    int16_t MatchMaxPlayers = 0;
    bool PublicMatch = false;
    bool PublicId = false;
    bool InMatch = false;
    bool MatchEnd = false;
    bool MatchFull = false;
    uint16_t BotCount = 0;
    PlayerList Players = std::vector<PlayerRef>{};
    PlayerList Spectators = std::vector<PlayerRef>{};
    PlayerRef Admin;
    int16_t MapIndex = 0;

    // The empty record, as read from the network.
    Match() = default;
    // A new match. The caller draws the map for the mode and team mode and
    // passes its index; a creator who does not play becomes the admin, and
    // marking its lobby player as spectator is left to the caller.
    Match(std::string matchId, PlayerRef player, lobby::MatchMode matchType, lobby::MatchTeamMode matchPlayerModeType,
          bool publicMatch, int16_t matchMaxPlayers, bool isPlayer, bool publicId, int16_t mapIndex);
};

}  // namespace lobby::MirrorLobby

template <>
struct net::Record<lobby::MirrorLobby::Match> {
    using R = lobby::MirrorLobby::Match;
    static constexpr std::string_view Name = "Match";
    static constexpr auto Fields = std::tuple{
        Field("MatchId", &R::MatchId),
        Field("MatchMode", &R::MatchMode),
        Field("MatchTeamMode", &R::MatchTeamMode),
        Field("MatchMaxPlayers", &R::MatchMaxPlayers),
        Field("PublicMatch", &R::PublicMatch),
        Field("PublicId", &R::PublicId),
        Field("InMatch", &R::InMatch),
        Field("MatchEnd", &R::MatchEnd),
        Field("MatchFull", &R::MatchFull),
        Field("BotCount", &R::BotCount),
        Field("Players", &R::Players),
        Field("Spectators", &R::Spectators),
        Field("Admin", &R::Admin),
        Field("MapIndex", &R::MapIndex),
    };
};
