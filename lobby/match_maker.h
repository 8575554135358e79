#pragma once
// The dedicated server's registry of live matches: hosting, joining by
// identifier, public searches by mode, team mode and rating, spectators,
// beginning, bots on the lobby stage's request, and tear-down.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arena/match_lobby_stage.h"
#include "arena/match_seams.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "records/lobby_enums.h"
#include "records/match.h"

namespace lobby {

class LobbyMember;

struct MatchMakerSettings {
    int16_t AloneMaxPlayers = 6;
    int16_t TwoPlayersTeamMaxPlayers = 4;
    int16_t ThreePlayersTeamMaxPlayers = 6;
    int16_t MaxNumberOfNotFullMatchesPerType = 4;
    int32_t MaxMmrDifToMatch = 200;
    arena::LobbyStageSettings LobbyStage;
};

class MatchMaker : public engine::Component, public arena::MatchRegistry {
public:
    static constexpr std::string_view MaxNotFullProperty = "maxNumberOfNotFullMatchesPerType";
    // The lobby stage's countdowns, in whole seconds; each is optional.
    static constexpr std::string_view CountdownProperty = "lobbyCountdownSeconds";
    static constexpr std::string_view CountdownPerJoinProperty = "lobbyCountdownPerJoinSeconds";
    static constexpr std::string_view CloseTimerProperty = "lobbyCloseSeconds";
    static constexpr int kMatchIdLength = 5;

    struct LiveMatch {
        std::shared_ptr<MirrorLobby::Match> Record;
        engine::Ref<arena::MatchLobbyStage> Stage;
    };

    MatchMakerSettings Settings;
    // The map of a new match; -1 when no map serves the mode and team mode.
    std::function<int16_t(MatchMode, MatchTeamMode)> SelectMap;
    // One symbol of a match identifier, 0 to 35, from a cryptographic source
    // unless a test sets it.
    std::function<int()> DrawIdSymbol;
    // The match has begun: its referee is made (in its own world) by the server.
    std::function<void(const std::shared_ptr<MirrorLobby::Match>&)> OnBeginMatch;
    // The match is gone from the lists.
    std::function<void(const std::string& matchId)> OnMatchClosed;

    static MatchMaker* Instance();
    MatchMaker();
    ~MatchMaker() override;

    // The combinations a match can be made of; anything else is refused.
    static bool IsPlayable(MatchMode matchType, MatchTeamMode matchPlayerModeType);
    // An identifier of the match maker's alphabet and length.
    static bool IsMatchIdShape(const std::string& matchId);

    std::string GetRandomMatchId();
    // -1 for combinations outside the table.
    int16_t GetMaxPlayerMatchNumber(MatchMode matchType, MatchTeamMode matchPlayerModeType) const;

    bool HostGame(const std::string& matchId, const MirrorLobby::PlayerRef& player, bool publicMatch,
                  MatchMode matchType, MatchTeamMode matchPlayerModeType, int16_t& playerIndex, bool isPlayer,
                  bool publicId, int32_t extraMMRAllowed);
    bool JoinGame(MatchResult& result, const std::string& matchId, const MirrorLobby::PlayerRef& player,
                  int16_t& playerIndex, bool& publicId, bool publicMatch);
    bool JoinGameAsSpectator(const std::string& matchId, const MirrorLobby::PlayerRef& player, int16_t& playerIndex,
                             bool& publicId);
    MatchResult SearchPublicGame(const MirrorLobby::PlayerRef& player, int16_t& playerIndex, std::string& matchId,
                                 MatchMode matchType, MatchTeamMode matchPlayerModeType, bool& publicId,
                                 int32_t extraMMRAllowed);
    bool SearchGameToSpectate(const MirrorLobby::PlayerRef& player, int16_t& playerIndex, std::string& matchId,
                              bool& publicId);
    void BeginGame(const std::string& matchId);
    void PlayerDisconnected(const MirrorLobby::PlayerRef& player, const std::string& matchId);

    // arena::MatchRegistry
    bool IsLive(const std::string& matchId) const override;
    void CloseMatch(MirrorLobby::Match& match, int32_t extraMMRAllowed) override;
    void AddBot(MirrorLobby::Match& match) override;

    std::vector<std::string> MatchIds() const;
    const std::vector<LiveMatch>& Matches() const { return _matches; }
    std::shared_ptr<MirrorLobby::Match> FindMatch(const std::string& matchId) const;
    arena::MatchLobbyStage* StageOf(const std::string& matchId) const;
    // Mean rating of the match's humans (whole part), 0 with none.
    static float GetMatchMMR(const MirrorLobby::Match& match);

    void Start() override;

private:
    std::vector<LiveMatch>::iterator Find(const std::string& matchId);
    void TearDown(const std::string& matchId);
    void CountNoticeToEverybody(const MirrorLobby::Match& match);
    void SpectatorNoticeTo(const std::vector<MirrorLobby::PlayerRef>& list, const MirrorLobby::Match& match);

    std::vector<LiveMatch> _matches;
};

// A symbol 0 to 35 drawn uniformly from the operating system's cryptographic source.
int CryptoIdSymbol();

}  // namespace lobby
