#pragma once
// Match energy: the client's counter, refreshed from the web service at the
// times it announces, and the server's spend of one point per human at the
// start of a last-standing free-for-all.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "records/lobby_enums.h"

namespace services {

class WebRequestsManager;

// Only a last-standing match played alone costs energy.
bool SpendsEnergy(lobby::MatchMode mode, lobby::MatchTeamMode teamMode);
// Sends one spend per confirmed user id when the match costs energy; the service decides the new balance.
void SpendMatchEnergy(WebRequestsManager& web, lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                      const std::vector<std::string>& confirmedUserIds);

// "YYYY-MM-DDTHH:MM:SS" in local time (a final "Z": UTC).
std::optional<std::chrono::system_clock::time_point> ParseEnergyTime(std::string_view text);

// The counter's side (client). EnergyCount is shared by every instance.
class MatchEnergyController : public engine::Component {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    inline static int32_t EnergyCount = 0;

    explicit MatchEnergyController(WallClock now = {});

    void Start() override;
    // Refreshes when the announced time has passed (the first frame always does).
    void Update() override;
    void UpdateEnergyCount();

    // The text the counter shows.
    std::string CounterText() const { return std::to_string(EnergyCount); }
    std::chrono::system_clock::time_point TimeForEnergy() const { return _timeForEnergy; }

private:
    std::chrono::system_clock::time_point Now() const;

    WallClock _now;
    std::chrono::system_clock::time_point _timeForEnergy;
};

}  // namespace services
