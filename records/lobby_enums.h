#pragma once
// Lobby enumerations. Values are fixed: they travel as int32, unchecked.

#include <cstdint>

namespace lobby {

enum class MatchMode : int32_t { LAST_STANDING = 0, QUORL_COLLECTION = 1, TRAINING = 2, TUTORIAL = 3 };

enum class MatchTeamMode : int32_t { ALONE = 0, TWO_PLAYERS_TEAM = 1, THREE_PLAYERS_TEAM = 2 };

enum class MatchResult : int32_t {
    Success = 0,
    NotExists = 1,
    MatchFull = 2,
    MatchStarted = 3,
    MatchError = 4,
    LobbysFull = 5,
    LobbysEmpty = 6,
};

enum class MirrorMessage : int32_t {
    SERVER_NOT_FOUND = 0,
    NONE = 1,
    USER_ALREADY_CONNECTED = 2,
    PLAYER_FAILED_TO_CONNECT = 3,
};

}  // namespace lobby
