#pragma once
// The lobby stage of one match still gathering players: the countdown shown
// before a public match starts by itself, and the hidden timer that closes a
// public match left with one participant or tops it up with a bot.

#include <cstdint>
#include <memory>

#include "engine/scene/component.h"
#include "records/match.h"

namespace arena {

class MatchRegistry;

// The countdown lengths are the server's settings; these are the defaults.
struct LobbyStageSettings {
    int16_t TimeToWaitForPublicMatch = 30;      // full countdown, seconds
    int16_t TimeToWaitJoinForPublicMatch = 10;  // seconds added per join
    int16_t TimeToClose = 20;                   // upper bound of the close timer, seconds
};

class MatchLobbyStage : public engine::Component {
public:
    static constexpr int16_t kTimerSyncJoins = 5;

    LobbyStageSettings Settings;

    void StartLobbyStage(std::shared_ptr<lobby::MirrorLobby::Match> match, int32_t extraMMRAllowed,
                         MatchRegistry& registry);
    void SyncLobbyTimers();
    void ResetLobbyTimer() { _timerLobby = -1.0f; }
    void Update() override;
    void Close1PlayerMatch();

    // Whole seconds left of the public countdown, -1 when it is not running;
    // the server's own clock for the start command of a public match.
    float TimerLobby() const { return _timerLobby; }
    float TimerClose() const { return _timerClose; }
    int32_t ExtraMMRAllowed() const { return _extraMMRAllowed; }
    const std::shared_ptr<lobby::MirrorLobby::Match>& Match() const { return _match; }

private:
    std::shared_ptr<lobby::MirrorLobby::Match> _match;
    MatchRegistry* _registry = nullptr;
    int16_t _timerSyncCount = kTimerSyncJoins;
    float _timerLobby = -1.0f;
    float _timerClose = 0.0f;
    int32_t _extraMMRAllowed = 0;
};

}  // namespace arena
