/*
 * Keeps the client's energy counter in step with the web service and sends the server's spends.
 * Update waits for a due time, moves it on by a day and asks for the count; the reply then
 * replaces both the shared count and the due time. Start has to run first, as it sets the first
 * due time.
 */
#include "services/match_energy_controller.h"

#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "services/auth_token.h"
#include "services/web_requests_manager.h"

namespace services {
namespace {

constexpr auto OneDay = std::chrono::hours(24);

}  // namespace

bool SpendsEnergy(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) {
    return mode == lobby::MatchMode::LAST_STANDING && teamMode == lobby::MatchTeamMode::ALONE;
}

void SpendMatchEnergy(WebRequestsManager& web, lobby::MatchMode mode, lobby::MatchTeamMode teamMode,
                      const std::vector<std::string>& confirmedUserIds) {
    if (!SpendsEnergy(mode, teamMode)) return;
    for (const std::string& userId : confirmedUserIds) {
        if (!userId.empty()) web.DecreaseEnergy(userId);
    }
}

std::optional<std::chrono::system_clock::time_point> ParseEnergyTime(std::string_view text) {
    std::tm fields{};
    int consumed = 0;
    // sscanf needs a terminated string, which a view does not promise.
    const std::string copy(text);
    // %n stores how many characters were read and is not counted in the result, so a full match
    // gives 6. For "2030-05-01T10:20:30Z" it stores 19 and leaves "Z" as the rest; any other
    // trailing text is refused below.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed) != 6) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(static_cast<std::size_t>(consumed));
    const bool utc = rest == "Z";
    if (!rest.empty() && !utc) return std::nullopt;
    // The clock counts nanoseconds in 64 bits, so it ends in 2262: a later year from the service is not a time
    // we can wait for.
    if (fields.tm_mon < 1 || fields.tm_mon > 12 || fields.tm_mday < 1 || fields.tm_mday > 31 || fields.tm_hour < 0 ||
        fields.tm_hour > 23 || fields.tm_min < 0 || fields.tm_min > 59 || fields.tm_sec < 0 || fields.tm_sec > 60 ||
        fields.tm_year < 1970 || fields.tm_year > 2200) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0, so 2030-05 becomes 130 and 4. The range
    // checks above need the calendar values and must come first.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // Lets mktime work out whether daylight saving time applies on that date.
    fields.tm_isdst = -1;
    const std::time_t seconds = utc ? timegm(&fields) : std::mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

MatchEnergyController::MatchEnergyController(WallClock now) : _now(std::move(now)) {}

std::chrono::system_clock::time_point MatchEnergyController::Now() const {
    return _now ? _now() : std::chrono::system_clock::now();
}

void MatchEnergyController::Start() {
    _timeForEnergy = Now();
}

void MatchEnergyController::Update() {
    if (Now() < _timeForEnergy) return;
    // Moved on before asking; otherwise each frame until the reply arrives would send another
    // request.
    _timeForEnergy += OneDay;
    UpdateEnergyCount();
}

void MatchEnergyController::UpdateEnergyCount() {
    WebRequestsManager* web = WebRequestsManager::Instance();
    if (web == nullptr) return;
    const std::time_t now = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    localtime_r(&now, &local);
    web->RefreshEnergy(Authentication::AuthToken::PlayerDatabaseId, local.tm_hour, Asker(this),
                       [this](std::optional<EnergyJson> reply) {
                           // Without a reply the old count stays, and so does the due time Update
                           // has already moved on.
                           if (!reply) return;
                           EnergyCount = reply->EnergyCount;
                           if (auto next = ParseEnergyTime(reply->TimeForEnergy)) {
                               _timeForEnergy = *next;
                           } else {
                               engine::Log::Error("<color=red>Date Format from server incorrect</color>");
                               // The count is still taken when the time cannot be read; the next
                               // refresh is then a day from now.
                               _timeForEnergy = Now() + OneDay;
                           }
                       });
}

}  // namespace services
