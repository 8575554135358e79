/*
 * Holds state for the match maker without any logic of its own: setters keep the last value, which
 * the getters give back, while notifications go into lists or counters for a test to read. Nothing
 * is sent anywhere, and several arguments, such as the bool flags, are dropped.
 */
#pragma once
// A lobby player as the match maker sees it, recording what it is told.

#include <string>
#include <vector>

#include "arena/match_manager.h"
#include "lobby/lobby_member.h"
#include "tests/support/match_fakes.h"

namespace lobby::test {

class FakeMember : public testsupport::FakeParticipant, public LobbyMember {
public:
    int32_t Rating = 1000;
    bool Spectating = false;
    std::shared_ptr<MirrorLobby::Match> Record;
    int16_t Index = -1;
    std::string CurrentId;

    struct Count {
        uint16_t Players, Max;
    };
    // Updates in order of arrival, repeats included, so a test can check how often a count was
    // sent as well as its value.
    std::vector<Count> Counts;
    std::vector<int32_t> SpectatorCounts;
    int Begun = 0, BegunWatching = 0, ExitedSpectating = 0;
    std::vector<int32_t> Searches;  // extra MMR of each re-search
    std::vector<double> DelayedDisconnects;
    std::vector<std::string> LeaversReported;

    int32_t Mmr() const override { return Rating; }
    // Manager is inherited, not a field declared here.
    arena::MatchManager* ManagerOfMatch() const override { return Manager; }
    bool IsSpectator() const override { return Spectating; }
    void SetSpectator(bool spectator) override { Spectating = spectator; }
    void SetCurrentMatch(std::shared_ptr<MirrorLobby::Match> match) override { Record = std::move(match); }
    // Refers to the field itself, so the next SetCurrentMatch changes what a caller sees; copy the
    // pointer to hold on to the earlier match.
    const std::shared_ptr<MirrorLobby::Match>& CurrentMatchRecord() const override { return Record; }
    void SetPlayerIndex(int16_t index, bool) override { Index = index; }
    void SetMatchId(const std::string& id, bool) override { CurrentId = id; }
    void PlayerCountUpdated(uint16_t players, uint16_t max) override { Counts.push_back({players, max}); }
    void SpectatorCountUpdated(int32_t n) override { SpectatorCounts.push_back(n); }
    void ExitSpectateMode() override { ++ExitedSpectating; }
    void StartGame() override { ++Begun; }
    void StartGameSpectatorMode() override { ++BegunWatching; }
    // Keeps only the id of the player who left; the other arguments are ignored.
    void TargetDisconnectLivingPlayer(const std::string& id, const std::string&, int32_t, int32_t, bool) override {
        LeaversReported.push_back(id);
    }
    void ServerSearchGame(MatchMode, MatchTeamMode, int32_t extra) override { Searches.push_back(extra); }
    void DelayedDisconnect(double seconds) override { DelayedDisconnects.push_back(seconds); }
};

}  // namespace lobby::test
