/*
 * Drives the two timers of a public match that is still filling. StartLobbyStage binds the match
 * and arms the close timer, SyncLobbyTimers restarts or extends the countdown, and Update runs
 * both down. When the close timer expires, Close1PlayerMatch closes the match or adds a bot and
 * rearms the timer, so the cycle repeats until the match is full or under way.
 */
#include "arena/match_lobby_stage.h"

#include <algorithm>
#include <cmath>

#include "arena/match_seams.h"
#include "engine/scene/world.h"

namespace arena {

namespace {

int Participants(const lobby::MirrorLobby::Match& match) {
    return static_cast<int>(match.Players ? match.Players->size() : 0) + match.BotCount;
}

}  // namespace

void MatchLobbyStage::StartLobbyStage(std::shared_ptr<lobby::MirrorLobby::Match> match, int32_t extraMMRAllowed,
                                      MatchRegistry& registry) {
    _match = std::move(match);
    _registry = &registry;
    if (!_match || !_match->PublicMatch)
        return;
    _extraMMRAllowed = extraMMRAllowed;
    _timerClose = extraMMRAllowed > 0 ? 1.0f : static_cast<float>(Settings.TimeToClose);
}

void MatchLobbyStage::SyncLobbyTimers() {
    if (!_match || !_match->PublicMatch)
        return;
    const float full = static_cast<float>(Settings.TimeToWaitForPublicMatch);
    const bool noPlayers = !_match->Players || _match->Players->empty();
    float countdown = _timerLobby;
    // With the default settings, 15 seconds left become 25, and 25 become 30 because of the cap.
    // After kTimerSyncJoins extensions the countdown is only sent out again, not lengthened.
    if (noPlayers || _timerLobby <= 0.0f) {
        countdown = full;
    } else if (_timerSyncCount > 0) {
        --_timerSyncCount;
        countdown = std::min(full, _timerLobby + static_cast<float>(Settings.TimeToWaitJoinForPublicMatch));
    }
    // Players get whole seconds, 12.7 as 12, while the stored countdown keeps its fraction.
    const auto seconds = static_cast<int16_t>(std::trunc(countdown));
    if (_match->Players)
        for (const auto& player : *_match->Players)
            if (MatchParticipant* participant = AsParticipant(player))
                participant->SyncTimerAutoStartPublicMatch(seconds);
    _timerLobby = countdown;
    _timerClose = static_cast<float>(World().Rng().Range(5, Settings.TimeToClose));
}

void MatchLobbyStage::Update() {
    const float dt = World().DeltaTime();
    if (_timerLobby > 0.0f)
        _timerLobby -= dt;
    if (_timerClose > 0.0f) {
        _timerClose -= dt;
        if (_timerClose <= 0.0f)
            Close1PlayerMatch();
    }
}

void MatchLobbyStage::Close1PlayerMatch() {
    if (!_match || !_registry)
        return;
    const int participants = Participants(*_match);
    if (_extraMMRAllowed == 0 && participants == 1) {
        auto keep = _match;  // closing drops the match maker's hold on it
        _registry->CloseMatch(*keep, 0);
        return;
    }
    if (participants < _match->MatchMaxPlayers) {
        _registry->AddBot(*_match);
        if (!_match->InMatch) {
            SyncLobbyTimers();
            // Must follow SyncLobbyTimers, which has just set a longer delay; this shorter one
            // brings the next bot sooner.
            _timerClose = static_cast<float>(World().Rng().Range(1, 5));
        }
    }
}

}  // namespace arena
