#pragma once
// The end-of-match line of one mech: handed to the match manager and the
// end-of-match panels when the mech dies or survives the match.

#include <cstdint>
#include <string>
#include <utility>

namespace mech {

struct PlayerInGameStats {
    // Identifier that bots carry in place of a database id.
    static constexpr const char* BotId = "-1";

    std::string Username;
    std::string Id;  // the player's database id, BotId for a bot
    int32_t KillCount = 0;
    int32_t Score = 0;  // the mech's MMR at the end of its match
    bool Penalized = false;

    PlayerInGameStats() = default;
    PlayerInGameStats(std::string id, std::string username, int32_t killCount, int32_t score, bool penalized)
        : Username(std::move(username)), Id(std::move(id)), KillCount(killCount), Score(score), Penalized(penalized) {}

    bool operator==(const PlayerInGameStats&) const = default;
};

}  // namespace mech
