/*
 * Works out how much rating a kill moves, the mean rating of a match and the scores given by
 * placement. The functions keep no state and change only the records passed to them. Both score
 * functions trim the settings' list in their own way and share one helper that hands out the
 * entries. The controller holds the settings and publishes itself as the process's instance at
 * Start.
 */
#include "services/mmr_controller.h"

#include <algorithm>
#include <limits>

#include "config/app_configuration.h"
#include "engine/core/log.h"

namespace services {
namespace {

MMRController* instance = nullptr;

// Walks the placement order and hands out the list's entries.
void AddInPlacementOrder(const std::vector<int32_t>& scores, std::vector<mech::PlayerInGameStats>& livingPlayers,
                         std::vector<mech::PlayerInGameStats>& deadPlayers) {
    // One index runs through both lists. With scores 30, 20, 15, one living player A and the dead
    // B then C, A gets 30, C 20 and B 15; if C is penalised, B gets 20. Records beyond the end of
    // the scores get nothing.
    std::size_t index = 0;
    const auto give = [&](mech::PlayerInGameStats& record) {
        if (index >= scores.size() || record.Penalized) return;
        // Summed in 64 bits and then clamped, so a large score stops at the int32 limit instead of
        // overflowing.
        const int64_t sum = static_cast<int64_t>(record.Score) + scores[index++];
        record.Score = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                                std::numeric_limits<int32_t>::max()));
    };
    for (auto& record : livingPlayers) give(record);
    for (auto it = deadPlayers.rbegin(); it != deadPlayers.rend(); ++it) give(*it);
}

bool PlacesScores(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) {
    return mode == lobby::MatchMode::LAST_STANDING && teamMode == lobby::MatchTeamMode::ALONE;
}

}  // namespace

int32_t MMRToSteal(const MMRSettings& settings, int32_t killerMMR, int32_t deadMMR) {
    const int64_t difference = static_cast<int64_t>(deadMMR) - killerMMR;
    // With the default settings, a killer at 1000 and a victim at 1250 give 250 / 100 = 2 steps,
    // so 8 + 4 * 2 = 16 points. A weaker victim gives 0 steps and 8 points; five steps or more
    // give 28. A zero MMRRange counts as no steps, which avoids dividing by zero.
    int64_t steps = settings.MMRRange == 0 ? 0 : difference / settings.MMRRange;
    steps = std::min<int64_t>(std::max<int64_t>(steps, 0), settings.MaxRange);
    return static_cast<int32_t>(settings.MinMMRToSteal + static_cast<int64_t>(settings.MMRAugment) * steps);
}

int16_t SaturatingAdd(int16_t value, int32_t change) {
    const int64_t sum = static_cast<int64_t>(value) + change;
    return static_cast<int16_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

std::pair<int16_t, int16_t> AfterSteal(int16_t killerCurrentMMR, int16_t deadCurrentMMR, int32_t amount) {
    // Each side saturates by itself: a victim at -32765 who loses 8 stops at -32768, while the
    // killer still gains 8.
    return {SaturatingAdd(killerCurrentMMR, amount), SaturatingAdd(deadCurrentMMR, -amount)};
}

float MatchMMR(std::span<const int32_t> playerMMRs) {
    if (playerMMRs.empty()) return 0.0f;
    int64_t sum = 0;
    for (int32_t mmr : playerMMRs) sum += mmr;
    // The size is cast to signed so that a negative sum stays negative. The division drops the
    // fraction before the conversion: 1000 and 1001 give 1000.
    return static_cast<float>(sum / static_cast<int64_t>(playerMMRs.size()));
}

void ServerAssignScores(const MMRSettings& settings, lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                        std::vector<mech::PlayerInGameStats>& livingPlayers,
                        std::vector<mech::PlayerInGameStats>& deadPlayers) {
    if (!PlacesScores(mode, teamMode)) return;
    const std::size_t participants = livingPlayers.size() + deadPlayers.size();
    std::vector<int32_t> scores = settings.ScoresLastStanding;
    // Cuts from the low end only, so the winner's entry stays: 3 participants leave 30, 20, 15, 10
    // of the default list.
    if (scores.size() > participants + 1) scores.resize(participants + 1);
    AddInPlacementOrder(scores, livingPlayers, deadPlayers);
}

void ClientAssignScores(const MMRSettings& settings, lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                        std::vector<mech::PlayerInGameStats>& livingPlayers,
                        std::vector<mech::PlayerInGameStats>& deadPlayers) {
    const std::size_t participants = livingPlayers.size() + deadPlayers.size();
    if (participants == 1 || !PlacesScores(mode, teamMode)) return;
    std::vector<int32_t> scores = settings.ScoresLastStanding;
    std::size_t first = 0;
    std::size_t last = scores.size();
    // Each round drops the highest and the lowest entry. With 3 participants the seven default
    // entries shrink to five, then to three: 15, 10, 6.
    while (last - first > participants + 1) {
        ++first;
        if (last - first > 0) --last;
    }
    AddInPlacementOrder(std::vector<int32_t>(scores.begin() + first, scores.begin() + last), livingPlayers,
                        deadPlayers);
}

MMRController::MMRController(MMRSettings settings) : _settings(std::move(settings)) {}

MMRController::~MMRController() {
    // A controller started later may have taken the slot, and its pointer must survive this one's
    // end.
    if (instance == this) instance = nullptr;
}

MMRController* MMRController::Instance() {
    return instance;
}

void MMRController::Start() {
    instance = this;
    const config::AppConfiguration* configuration = config::AppConfiguration::Instance();
    // Without a configuration the limit from the constructor's settings stays and the start does
    // not count as failed; a value that cannot be read does set StartFailed.
    if (configuration == nullptr) return;
    const auto value = configuration->GetInt32(MaxMmrDifProperty);
    if (!value) {
        engine::Log::Error(value.Error());
        _startFailed = true;
        return;
    }
    _settings.MaxMmrDifToMatch = value.Value();
}

}  // namespace services
