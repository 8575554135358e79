#pragma once
// Rating moved by kills, the mean rating of a match and the placement scores
// of a free-for-all. The rules are pure functions of their arguments: a
// server hosting many matches passes each match's own mode and team mode.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "mech/player_in_game_stats.h"
#include "records/lobby_enums.h"

namespace services {

struct MMRSettings {
    int16_t MaxRange = 5;          // most rating steps taken in one kill
    int16_t MMRRange = 100;        // MMR points per step
    uint16_t MMRAugment = 4;       // MMR moved per step
    uint16_t MinMMRToSteal = 8;    // MMR moved by every kill
    int32_t MaxMmrDifToMatch = 200;
    uint16_t PenalizedMMR = 10;    // lost by a mech that dies without a killer in a public match
    // Entry 0 for the winner, then by placement.
    std::vector<int32_t> ScoresLastStanding{30, 20, 15, 10, 6, 3, 1};
};

// MMR a kill moves from the dead mech to its killer, from their start-of-match ratings.
int32_t MMRToSteal(const MMRSettings& settings, int32_t killerMMR, int32_t deadMMR);
// 16-bit ratings after a kill; they saturate, never wrap.
std::pair<int16_t, int16_t> AfterSteal(int16_t killerCurrentMMR, int16_t deadCurrentMMR, int32_t amount);
int16_t SaturatingAdd(int16_t value, int32_t change);

// Mean rating of the players (whole part); 0 for none.
float MatchMMR(std::span<const int32_t> playerMMRs);

// Adds the server's placement scores: living in list order, then dead from the
// last to die to the first; a penalised record gets nothing and uses no entry.
void ServerAssignScores(const MMRSettings& settings, lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                        std::vector<mech::PlayerInGameStats>& livingPlayers,
                        std::vector<mech::PlayerInGameStats>& deadPlayers);
// The end-of-match panel's scores: the list trimmed from both ends, and none for a match of one.
void ClientAssignScores(const MMRSettings& settings, lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                        std::vector<mech::PlayerInGameStats>& livingPlayers,
                        std::vector<mech::PlayerInGameStats>& deadPlayers);

// The process's rating settings; "maxMmrDifToMatch" comes from the configuration at start.
class MMRController : public engine::Component {
public:
    static constexpr const char* MaxMmrDifProperty = "maxMmrDifToMatch";

    explicit MMRController(MMRSettings settings = {});
    ~MMRController() override;
    static MMRController* Instance();

    void Start() override;
    bool StartFailed() const { return _startFailed; }
    const MMRSettings& Settings() const { return _settings; }

private:
    MMRSettings _settings;
    bool _startFailed = false;
};

}  // namespace services
