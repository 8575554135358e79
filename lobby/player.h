#pragma once
// The lobby player: the networked object of each client connection. It holds
// the user's identity, pilot creature and match membership, and carries every
// lobby command of its client to the match maker. Everything a client sends is
// checked here, at the boundary, before the match maker sees it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "arena/mech_in_match.h"
#include "lobby/lobby_member.h"
#include "lobby/lobby_services.h"
#include "mech/generated_network_code.h"
#include "mech/loadout_records.h"
#include "net/guid.h"
#include "net/networked_component.h"
#include "net/remote_call.h"
#include "net/synced.h"

namespace lobby {

class MatchMaker;
class MirrorPlayersController;

namespace MirrorLobby {

using MatchRef = std::shared_ptr<Match>;

// What a client does with the server's calls (the scripted client, the lobby screens).
struct PlayerClientEvents {
    std::function<void(const std::string&)> ReturnServerVersion;
    std::function<void()> ConnectedSuccessfully;
    std::function<void()> PublicGameSelection;
    std::function<void(MatchMode, MatchTeamMode, int32_t)> CreateGame;
    std::function<void(bool, const std::string&, int16_t)> HostGame;
    std::function<void(MatchResult, const std::string&, int16_t, bool)> JoinGameResult;
    std::function<void()> BeginGame;
    std::function<void()> BeginGameSpectatorMode;
    std::function<void(uint16_t, uint16_t, uint16_t)> PlayerCountUpdated;
    std::function<void(int32_t)> SpectatorsCountUpdated;
    std::function<void(int16_t)> SyncTimerAutoStartPublicMatch;
    std::function<void()> ExitSpectateMode;
    std::function<void(MirrorMessage)> DisconnectWithMessage;
    std::function<void(const std::string&, const std::string&, int32_t, int32_t, bool)> DisconnectLivingPlayer;
    std::function<void()> EndGamePanel;
    std::function<void()> AssignScores;
    std::function<void(bool)> ReadyPlayerCountUpdated;
    std::function<void()> DisconnectGame;
};

// Server-wide limits of the boundary checks.
struct PlayerLimits {
    size_t MaxNameBytes = 64;
    size_t MaxDatabaseIdBytes = 128;
    size_t MaxTicketBytes = 256;
    size_t MaxGenesBytes = 256;
    // Failed joins and watches by identifier: this many, then a pause.
    int FailedIdAttempts = 5;
    double FailedIdWindow = 10.0;
    // Tolerance for the client's clock on the public countdown.
    double CountdownTolerance = 1.0;
    // A refused connection is closed this long after its message.
    double CloseAfterMessage = 1.0;
};

class Player : public net::NetworkedComponent, public LobbyMember, public arena::MatchParticipant {
public:
    static constexpr const char* kTemplateId = "lobby/player";

    net::Synced<std::string> PlayerName{this, "PlayerName"};
    net::Synced<std::string> PlayerDatabaseId{this, "PlayerDatabaseId"};
    net::Synced<mech::VorpelInfoRef> VorpelInfo{this, "VorpelInfo"};
    net::Synced<std::string> MatchId{this, "MatchId"};
    net::Synced<int16_t> PlayerIndex{this, "PlayerIndex"};
    net::Synced<int16_t> PlayerTeam{this, "PlayerTeam"};
    net::Synced<bool> Spectator{this, "Spectator"};
    net::Synced<bool> InMatch{this, "InMatch"};
    net::Synced<MatchRef> CurrentMatch{this, "CurrentMatch"};

    // ---- server wiring (process-wide) ----
    inline static std::string ServerVersion;
    inline static LobbyServices* Services = nullptr;
    inline static MatchHost* Host = nullptr;
    inline static PlayerLimits Limits;
    // The half-width of the rating window (the web service's setting).
    inline static int32_t MaxMmrDifToMatch = 200;
    // Seconds between searches while every open match is full.
    inline static double SearchRetryDelay = 4.0;

    // ---- client ----
    PlayerClientEvents Events;
    static Player* LocalPlayer();

    // ---- server state ----
    bool IdentityConfirmed() const { return _identityConfirmed; }
    bool IsRoomManager() const { return _identityConfirmed && _confirmedRoomManager; }
    bool Searching() const { return _searching; }
    bool Ready() const { return _ready; }
    net::Guid NetIdGuid() const { return _netIdGuid; }
    arena::MechInMatch& Mech() { return _mech; }
    // Seconds since the client was last heard from (any command).
    double SecondsSilent() const;
    void SetMmr(int32_t mmr) { _mmr = mmr; }

    // LobbyMember / MatchParticipant
    int32_t Mmr() const override { return _mmr; }
    arena::MatchManager* ManagerOfMatch() const override;
    bool IsSpectator() const override { return Spectator.Get(); }
    void SetSpectator(bool spectator) override { Spectator.Set(spectator); }
    void SetCurrentMatch(std::shared_ptr<Match> match) override;
    const std::shared_ptr<Match>& CurrentMatchRecord() const override { return CurrentMatch.Get(); }
    void SetPlayerIndex(int16_t index, bool publish) override;
    void SetMatchId(const std::string& matchId, bool publish) override;
    void PlayerCountUpdated(uint16_t playerCount, uint16_t playerMaxCount) override;
    void SpectatorCountUpdated(int32_t spectatorCount) override;
    void ExitSpectateMode() override;
    void StartGame() override;
    void StartGameSpectatorMode() override;
    void TargetDisconnectLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                                      bool penalized) override;
    void ServerSearchGame(MatchMode matchType, MatchTeamMode matchPlayerModeType, int32_t extraMMRAllowed) override;
    void DelayedDisconnect(double seconds) override;
    std::string ParticipantDatabaseId() const override { return PlayerDatabaseId.Get(); }
    std::string ParticipantName() const override { return PlayerName.Get(); }
    bool ParticipantInMatch() const override { return InMatch.Get(); }
    arena::MatchMech* ParticipantMech() override { return _mech.Present() ? &_mech : nullptr; }
    void SetMatchManager(arena::MatchManager* manager) override;
    void SyncTimerAutoStartPublicMatch(int16_t seconds) override;
    void PlayerEndGame() override;
    void PlayerTeamEndGame(const std::string& teamName) override;
    void TargetAssignScores() override { kTargetAssignScores.Send(*this); }
    void LeaveMatchView() override;

    // Leaving: the match key back, off the connected list, out of the match.
    void ServerDisconnect();
    // Sends the message, then closes the connection from the server's side.
    void DisconnectWithMessage(MirrorMessage message);
    // The player's team by the current match's team mode; -1 outside the table.
    int16_t GetPlayerTeam() const;

    void OnStartServer() override;
    void OnStopServer() override;
    void OnStartClient() override;
    void OnStopClient() override;

    // ---- commands (client side senders) ----
    void CmdGetServerVersion() { kCmdGetServerVersion.Send(*this); }
    void CmdGetMMR() { kCmdGetMMR.Send(*this); }
    void CmdReadyPlayerCountUpdated(bool ready) { kCmdReadyPlayerCountUpdated.Send(*this, ready); }
    void CmdSetPlayerInitialInfo(const std::string& name, const std::string& databaseId, bool isRoomManager,
                                 const std::string& identityTicket) {
        kCmdSetPlayerInitialInfo.Send(*this, name, databaseId, isRoomManager, identityTicket);
    }
    void CmdSetVorpelInfo(const mech::VorpelInfoRef& vorpel) { kCmdSetVorpelInfo.Send(*this, vorpel); }
    void CmdHostGame(bool publicMatch, MatchMode matchType, MatchTeamMode teamMode, bool isPlayer, bool publicId,
                     int32_t extraMMRAllowed) {
        kCmdHostGame.Send(*this, publicMatch, matchType, teamMode, isPlayer, publicId, extraMMRAllowed);
    }
    void CmdDisconnectGame() { kCmdDisconnectGame.Send(*this); }
    void CmdKickPlayer(uint32_t netId) { kCmdKickPlayer.Send(*this, netId); }
    void CmdBanPlayer(uint32_t netId) { kCmdBanPlayer.Send(*this, netId); }
    void CmdJoinToPrivateMatch(const std::string& matchId) { kCmdJoinToPrivateMatch.Send(*this, matchId); }
    void CmdSearchGame(MatchMode matchType, MatchTeamMode teamMode) { kCmdSearchGame.Send(*this, matchType, teamMode); }
    void CmdSearchGameToSpectate() { kCmdSearchGameToSpectate.Send(*this); }
    void CmdSearchGameToSpectateById(const std::string& matchId) { kCmdSearchGameToSpectateById.Send(*this, matchId); }
    void CmdStartMatchByCommand(const std::string& matchId) { kCmdStartMatchByCommand.Send(*this, matchId); }
    void CmdInitializePlayer(const mech::CustomInfoRef& body, const mech::VorpelInfoRef& vorpel,
                             const mech::CustomInfoRef& leftArm, const mech::CustomInfoRef& rightArm,
                             const mech::CustomInfoRef& shoulder, const mech::CustomInfoRef& tail) {
        kCmdInitializePlayer.Send(*this, body, vorpel, leftArm, rightArm, shoulder, tail);
    }
    void CmdInitializeSpectator() { kCmdInitializeSpectator.Send(*this); }

    static const net::Command<Player> kCmdGetServerVersion;
    static const net::Command<Player> kCmdGetMMR;
    static const net::Command<Player, bool> kCmdReadyPlayerCountUpdated;
    static const net::Command<Player, std::string, std::string, bool, std::string> kCmdSetPlayerInitialInfo;
    static const net::Command<Player, mech::VorpelInfoRef> kCmdSetVorpelInfo;
    static const net::Command<Player, bool, MatchMode, MatchTeamMode, bool, bool, int32_t> kCmdHostGame;
    static const net::Command<Player> kCmdDisconnectGame;
    static const net::Command<Player, uint32_t> kCmdKickPlayer;
    static const net::Command<Player, uint32_t> kCmdBanPlayer;
    static const net::Command<Player, std::string> kCmdJoinToPrivateMatch;
    static const net::Command<Player, MatchMode, MatchTeamMode> kCmdSearchGame;
    static const net::Command<Player> kCmdSearchGameToSpectate;
    static const net::Command<Player, std::string> kCmdSearchGameToSpectateById;
    static const net::Command<Player, std::string> kCmdStartMatchByCommand;
    static const net::Command<Player, mech::CustomInfoRef, mech::VorpelInfoRef, mech::CustomInfoRef,
                              mech::CustomInfoRef, mech::CustomInfoRef, mech::CustomInfoRef>
        kCmdInitializePlayer;
    static const net::Command<Player> kCmdInitializeSpectator;

    static const net::ClientCall<Player, bool> kRpcReadyPlayerCountUpdated;
    static const net::ClientCall<Player> kRpcDisconnectGame;

    static const net::TargetCall<Player, std::string> kTargetReturnServerVersion;
    static const net::TargetCall<Player, std::string, std::string, int32_t, int32_t, bool>
        kTargetDisconnectLivingPlayer;
    static const net::TargetCall<Player, int16_t> kTargetSyncTimerAutoStartPublicMatch;
    static const net::TargetCall<Player, MirrorMessage> kTargetDisconnectWithMessage;
    static const net::TargetCall<Player> kTargetConnectedSuccessfully;
    static const net::TargetCall<Player> kTargetPublicGameSelection;
    static const net::TargetCall<Player, uint16_t, uint16_t, uint16_t> kTargetPlayerCountUpdated;
    static const net::TargetCall<Player, int32_t> kTargetSpectatorsCountUpdated;
    static const net::TargetCall<Player> kTargetExitSpectateMode;
    static const net::TargetCall<Player> kTargetEndGamePanel;
    static const net::TargetCall<Player> kTargetAssignScores;
    static const net::TargetCall<Player, bool, std::string, int16_t> kTargetHostGame;
    static const net::TargetCall<Player, MatchResult, std::string, int16_t, bool> kTargetJoinGameResult;
    static const net::TargetCall<Player, MatchMode, MatchTeamMode, int32_t> kTargetCreateGame;
    static const net::TargetCall<Player> kTargetBeginGame;
    static const net::TargetCall<Player> kTargetBeginGameSpectatorMode;

private:
    // ---- boundary ----
    // The command may run: the sender is heard, and (unless `beforeIdentity`)
    // its identity is confirmed. A refused command is logged and counted.
    bool Admit(std::string_view command, bool beforeIdentity = false);
    void Refuse(std::string_view command, std::string_view why);
    // In no match, no search and hosting nothing: may start a new membership.
    bool Free() const;
    bool TakeIdAttempt();
    // A join or watch by identifier may be tried: free, and not over the failed-attempt limit.
    bool AdmitIdAttempt(std::string_view command, bool publicIdInReply);
    // The join went through: the match's objects come into view and the client hears of it.
    void Joined(const std::string& matchId, int16_t index, bool publicId);
    void CountFailedIdAttempt();
    void CancelSearch();
    void SetMatchKeyTo(const net::Guid& key);

    // ---- command handlers ----
    void HandleCmdGetServerVersion();
    void HandleCmdGetMMR();
    void HandleCmdReadyPlayerCountUpdated(bool ready);
    void HandleCmdSetPlayerInitialInfo(std::string name, std::string databaseId, bool isRoomManager,
                                       std::string identityTicket);
    void HandleCmdSetVorpelInfo(mech::VorpelInfoRef vorpel);
    void HandleCmdHostGame(bool publicMatch, MatchMode matchType, MatchTeamMode teamMode, bool isPlayer,
                           bool publicId, int32_t extraMMRAllowed);
    void HandleCmdDisconnectGame();
    void HandleCmdKickPlayer(uint32_t netId);
    void HandleCmdBanPlayer(uint32_t netId);
    void HandleCmdJoinToPrivateMatch(std::string matchId);
    void HandleCmdSearchGame(MatchMode matchType, MatchTeamMode teamMode);
    void HandleCmdSearchGameToSpectate();
    void HandleCmdSearchGameToSpectateById(std::string matchId);
    void HandleCmdStartMatchByCommand(std::string matchId);
    void HandleCmdInitializePlayer(mech::CustomInfoRef body, mech::VorpelInfoRef vorpel, mech::CustomInfoRef leftArm,
                                   mech::CustomInfoRef rightArm, mech::CustomInfoRef shoulder,
                                   mech::CustomInfoRef tail);
    void HandleCmdInitializeSpectator();
    // Why the player may not have a mech (re)placed now; empty when it may.
    std::string MechRefusal() const;
    // The stored data came: the mech is set up from the player's own records.
    void TakeLoadout(const mech::ClientLoadout& sent, const std::optional<mech::StoredData>& stored);
    void KickOrBan(uint32_t netId, bool ban);
    void Identified(std::string claimedName, const ConfirmedPlayer& confirmed);

    // ---- client handlers ----
    // A call whose only work on the client is to hand its arguments to the client's event.
    template <auto Event, typename... Args>
    void RaiseEvent(Args... args) {
        if (Events.*Event)
            (Events.*Event)(std::move(args)...);
    }
    void HandleRpcDisconnectGame();
    void HandleTargetHostGame(bool success, std::string matchId, int16_t playerIndex);
    void HandleTargetJoinGameResult(MatchResult result, std::string matchId, int16_t playerIndex, bool publicId);

    net::Guid _netIdGuid{};
    bool _identifyTaken = false;
    bool _identityConfirmed = false;
    bool _confirmedRoomManager = false;
    bool _mmrKnown = false;
    int32_t _mmr = 0;
    int32_t _rank = -1;
    // The window this server last offered in TargetCreateGame; spent by the next host.
    int32_t _offeredExtraMMR = 0;
    bool _searching = false;
    engine::InvokeHandle _searchRetry;
    std::string _hostedMatchId;
    bool _ready = false;
    // A loadout waits for the player's stored data.
    bool _loadoutPending = false;
    bool _left = false;
    bool _closing = false;
    double _lastHeard = 0.0;
    int _failedIdAttempts = 0;
    double _failedIdWindowStart = 0.0;
    engine::Ref<arena::MatchManager> _matchManager;
    arena::MechInMatch _mech;
};

// The object of one connection's lobby player, on the server and on clients alike.
engine::GameObject& BuildPlayerObject(engine::World& world);

}  // namespace MirrorLobby
}  // namespace lobby
