/*
 * Runs one client's lobby session on the server and hands the server's answers to the client as
 * events. A command passes Admit, then its own checks, and only then reaches the match maker, the
 * web services or the match host. A session goes from confirmed identity to a match by searching,
 * hosting, joining or watching, and Free keeps it to one match or search at a time. Web answers
 * come back later through callbacks, so the loadout answer checks the match again.
 * ServerDisconnect leaves the match, while DisconnectWithMessage closes the connection itself.
 */
#include "lobby/player.h"

#include <algorithm>
#include <cmath>

#include "arena/match_manager.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "lobby/match_maker.h"
#include "lobby/mirror_players_controller.h"
#include "lobby/stored_loadout.h"
#include "mech/init_player.h"
#include "mech/stats.h"
#include "net/argument_check.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "records/match_extensions.h"

namespace lobby::MirrorLobby {

namespace {

// Set in OnStartClient and cleared in OnStopClient, so it is null on a process that runs no local
// player.
Player* g_localPlayer = nullptr;

// Both enumerations in range; anything else costs the sender like a malformed message.
net::ArgumentCheck Modes(MatchMode matchType, MatchTeamMode teamMode) {
    // The values come off the wire and may hold a number outside the enumeration. The check takes
    // the first and last allowed value, so a mode added outside these ends must move them.
    net::ArgumentCheck check;
    check.Enum("matchType", matchType, MatchMode::LAST_STANDING, MatchMode::TUTORIAL)
        .Enum("matchPlayerModeType", teamMode, MatchTeamMode::ALONE, MatchTeamMode::THREE_PLAYERS_TEAM);
    return check;
}

// Names travel as text the server logs and other clients show: printable and bounded.
bool PlainText(const std::string& text, size_t maxBytes) {
    // The cast matters where char is signed: the byte 0xC3 of a UTF-8 letter would read as -61 and
    // count as a control character. Empty text fails too.
    return !text.empty() && text.size() <= maxBytes &&
           std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Compares by object, not by account or index. A match without a list has nobody listed, so the
// answer is false rather than an error.
bool Listed(const std::optional<std::vector<PlayerRef>>& list, const Player& player) {
    return list && std::any_of(list->begin(), list->end(), [&](const PlayerRef& p) { return p.Get() == &player; });
}

MatchMaker* Maker() { return MatchMaker::Instance(); }

}  // namespace

// ---- call table ----
const net::Command<Player> Player::kCmdGetServerVersion{"CmdGetServerVersion", &Player::HandleCmdGetServerVersion};
// The template arguments repeat the handler's parameters in order, so changing a handler's
// signature means changing its entry here and its declaration.
const net::Command<Player> Player::kCmdGetMMR{"CmdGetMMR", &Player::HandleCmdGetMMR};
const net::Command<Player, bool> Player::kCmdReadyPlayerCountUpdated{"CmdReadyPlayerCountUpdated",
                                                                     &Player::HandleCmdReadyPlayerCountUpdated};
const net::Command<Player, std::string, std::string, bool, std::string> Player::kCmdSetPlayerInitialInfo{
    "CmdSetPlayerInitialInfo", &Player::HandleCmdSetPlayerInitialInfo};
const net::Command<Player, mech::VorpelInfoRef> Player::kCmdSetVorpelInfo{"CmdSetVorpelInfo",
                                                                          &Player::HandleCmdSetVorpelInfo};
const net::Command<Player, bool, MatchMode, MatchTeamMode, bool, bool, int32_t> Player::kCmdHostGame{
    "CmdHostGame", &Player::HandleCmdHostGame};
const net::Command<Player> Player::kCmdDisconnectGame{"CmdDisconnectGame", &Player::HandleCmdDisconnectGame};
const net::Command<Player, uint32_t> Player::kCmdKickPlayer{"CmdKickPlayer", &Player::HandleCmdKickPlayer};
const net::Command<Player, uint32_t> Player::kCmdBanPlayer{"CmdBanPlayer", &Player::HandleCmdBanPlayer};
const net::Command<Player, std::string> Player::kCmdJoinToPrivateMatch{"CmdJoinToPrivateMatch",
                                                                       &Player::HandleCmdJoinToPrivateMatch};
const net::Command<Player, MatchMode, MatchTeamMode> Player::kCmdSearchGame{"CmdSearchGame",
                                                                            &Player::HandleCmdSearchGame};
const net::Command<Player> Player::kCmdSearchGameToSpectate{"CmdSearchGameToSpectate",
                                                            &Player::HandleCmdSearchGameToSpectate};
const net::Command<Player, std::string> Player::kCmdSearchGameToSpectateById{
    "CmdSearchGameToSpectateById", &Player::HandleCmdSearchGameToSpectateById};
const net::Command<Player, std::string> Player::kCmdStartMatchByCommand{"CmdStartMatchByCommand",
                                                                        &Player::HandleCmdStartMatchByCommand};
const net::Command<Player, mech::CustomInfoRef, mech::VorpelInfoRef, mech::CustomInfoRef, mech::CustomInfoRef,
                   mech::CustomInfoRef, mech::CustomInfoRef>
    Player::kCmdInitializePlayer{"CmdInitializePlayer", &Player::HandleCmdInitializePlayer};
const net::Command<Player> Player::kCmdInitializeSpectator{"CmdInitializeSpectator",
                                                           &Player::HandleCmdInitializeSpectator};

const net::ClientCall<Player, bool> Player::kRpcReadyPlayerCountUpdated{"RpcReadyPlayerCountUpdated",
                                                                        &Player::RaiseEvent<&PlayerClientEvents::ReadyPlayerCountUpdated>};
// Three calls have a handler of their own instead of raising the event directly: this one filters
// by local player, and the host and join results store the identifier and index first.
const net::ClientCall<Player> Player::kRpcDisconnectGame{"RpcDisconnectGame", &Player::HandleRpcDisconnectGame};

const net::TargetCall<Player, std::string> Player::kTargetReturnServerVersion{
    "TargetReturnServerVersion", &Player::RaiseEvent<&PlayerClientEvents::ReturnServerVersion>};
const net::TargetCall<Player, std::string, std::string, int32_t, int32_t, bool> Player::kTargetDisconnectLivingPlayer{
    "TargetDisconnectLivingPlayer", &Player::RaiseEvent<&PlayerClientEvents::DisconnectLivingPlayer>};
const net::TargetCall<Player, int16_t> Player::kTargetSyncTimerAutoStartPublicMatch{
    "TargetSyncTimerAutoStartPublicMatch", &Player::RaiseEvent<&PlayerClientEvents::SyncTimerAutoStartPublicMatch>};
const net::TargetCall<Player, MirrorMessage> Player::kTargetDisconnectWithMessage{
    "TargetDisconnectWithMessage", &Player::RaiseEvent<&PlayerClientEvents::DisconnectWithMessage>};
const net::TargetCall<Player> Player::kTargetConnectedSuccessfully{"TargetConnectedSuccessfully",
                                                                   &Player::RaiseEvent<&PlayerClientEvents::ConnectedSuccessfully>};
const net::TargetCall<Player> Player::kTargetPublicGameSelection{"TargetPublicGameSelection",
                                                                 &Player::RaiseEvent<&PlayerClientEvents::PublicGameSelection>};
const net::TargetCall<Player, uint16_t, uint16_t, uint16_t> Player::kTargetPlayerCountUpdated{
    "TargetPlayerCountUpdated", &Player::RaiseEvent<&PlayerClientEvents::PlayerCountUpdated>};
const net::TargetCall<Player, int32_t> Player::kTargetSpectatorsCountUpdated{
    "TargetSpectatorsCountUpdated", &Player::RaiseEvent<&PlayerClientEvents::SpectatorsCountUpdated>};
const net::TargetCall<Player> Player::kTargetExitSpectateMode{"TargetExitSpectateMode",
                                                              &Player::RaiseEvent<&PlayerClientEvents::ExitSpectateMode>};
const net::TargetCall<Player> Player::kTargetEndGamePanel{"TargetEndGamePanel", &Player::RaiseEvent<&PlayerClientEvents::EndGamePanel>};
const net::TargetCall<Player> Player::kTargetAssignScores{"TargetAssignScores", &Player::RaiseEvent<&PlayerClientEvents::AssignScores>};
const net::TargetCall<Player, bool, std::string, int16_t> Player::kTargetHostGame{"TargetHostGame",
                                                                                   &Player::HandleTargetHostGame};
const net::TargetCall<Player, MatchResult, std::string, int16_t, bool> Player::kTargetJoinGameResult{
    "TargetJoinGameResult", &Player::HandleTargetJoinGameResult};
const net::TargetCall<Player, MatchMode, MatchTeamMode, int32_t> Player::kTargetCreateGame{
    "TargetCreateGame", &Player::RaiseEvent<&PlayerClientEvents::CreateGame>};
const net::TargetCall<Player> Player::kTargetBeginGame{"TargetBeginGame", &Player::RaiseEvent<&PlayerClientEvents::BeginGame>};
const net::TargetCall<Player> Player::kTargetBeginGameSpectatorMode{"TargetBeginGameSpectatorMode",
                                                                    &Player::RaiseEvent<&PlayerClientEvents::BeginGameSpectatorMode>};

Player* Player::LocalPlayer() { return g_localPlayer; }

// The identity component is needed beside Player, which reaches its match key and its server
// through it.
engine::GameObject& BuildPlayerObject(engine::World& world) {
    engine::GameObject& object = world.CreateGameObject("LobbyPlayer");
    object.AddComponent<net::NetworkIdentity>().SetTemplateId(Player::kTemplateId);
    object.AddComponent<Player>();
    return object;
}

// ---- lifecycle ----

void Player::OnStartServer() {
    // The player's own match key, made from its network id, for example the text "42" for id 42.
    // It holds while the player is in no match and is restored on leaving one.
    _netIdGuid = MatchExtensions::ToGuid(std::to_string(NetId()));
    SetMatchKeyTo(_netIdGuid);
    // Without this start value, SecondsSilent would measure from before the player existed until
    // its first command arrived.
    _lastHeard = World().Time();
}

// A connection that simply drops ends here, so it leaves its match and the player list by the same
// path as a player who asks to leave.
void Player::OnStopServer() {
    engine::Log::Info("Client Stopped on Server");
    ServerDisconnect();
}

void Player::OnStartClient() {
    if (IsLocalPlayer()) {
        g_localPlayer = this;
        // This goes out before any identity is sent, which is why the server admits the version
        // request early.
        CmdGetServerVersion();
    }
}

void Player::OnStopClient() {
    // Another player object may already have become the local one, so only the registered one
    // clears the pointer.
    if (g_localPlayer == this)
        g_localPlayer = nullptr;
}

// Counts from the last command that reached Admit, including one then refused for lack of
// identity. MirrorPlayersController uses it to tell a dropped connection from a live one.
double Player::SecondsSilent() const { return World().Time() - _lastHeard; }

void Player::SetMatchKeyTo(const net::Guid& key) {
    if (auto* identity = Identity())
        identity->SetMatchKey(key);
}

// ---- boundary ----

void Player::Refuse(std::string_view command, std::string_view why) {
    engine::Log::Warning(std::string(command) + " refused for connection " + std::to_string(ConnectionToClient()) +
                         ": " + std::string(why));
}

// The common gate of the command handlers. It refuses everything once closing has begun, and
// everything before the identity is confirmed unless the caller passes beforeIdentity. A new
// handler must call it before touching any state.
bool Player::Admit(std::string_view command, bool beforeIdentity) {
    if (_closing)
        return false;
    // Noted before the identity test, so a client still waiting for its confirmation counts as
    // heard.
    _lastHeard = World().Time();
    if (!beforeIdentity && !_identityConfirmed) {
        Refuse(command, "identity not confirmed");
        return false;
    }
    return true;
}

// Four signs are tested because they change at different moments: a search waiting for its retry
// has no match yet, and a match can be known by its identifier apart from the record in
// CurrentMatch.
bool Player::Free() const {
    return !CurrentMatch.Get() && !_searching && _hostedMatchId.empty() && MatchId.Get().empty();
}

void Player::Joined(const std::string& matchId, int16_t index, bool publicId) {
    engine::Log::Info("<color=green>Game Found Successfully</color>");
    // The key is derived from the match identifier alone, as it is for the host, so players of the
    // same match end up with the same key. It is set before the result is sent.
    SetMatchKeyTo(MatchExtensions::ToGuid(matchId));
    kTargetJoinGameResult.Send(*this, MatchResult::Success, matchId, index, publicId);
}

// Shared start of the two commands that take an identifier typed by the client. It also covers a
// missing match maker, so the callers may use theirs without a test after it returns true. Each
// refusal sends a join result, so the client is not left waiting.
bool Player::AdmitIdAttempt(std::string_view command, bool publicIdInReply) {
    if (!Maker() || !Free()) {
        Refuse(command, "already in a match or a search");
        kTargetJoinGameResult.Send(*this, MatchResult::MatchError, std::string(), int16_t{-1}, publicIdInReply);
        return false;
    }
    if (!TakeIdAttempt()) {
        Refuse(command, "too many failed attempts");
        // A client over its limit gets the same result as for an unknown identifier.
        kTargetJoinGameResult.Send(*this, MatchResult::NotExists, std::string(), int16_t{-1}, publicIdInReply);
        return false;
    }
    return true;
}

// Tells whether another try is allowed but does not count it; only CountFailedIdAttempt does,
// after a miss. With a limit of 5, the fifth miss closes the window to further tries, while
// successful joins cost nothing.
bool Player::TakeIdAttempt() {
    const double now = World().Time();
    // The window is fixed, not sliding: the first try after it runs out starts a new one with a
    // count of zero.
    if (now - _failedIdWindowStart >= Limits.FailedIdWindow) {
        _failedIdWindowStart = now;
        _failedIdAttempts = 0;
    }
    return _failedIdAttempts < Limits.FailedIdAttempts;
}

// Private joins and spectating by identifier draw on the same count, so switching between the two
// commands gives no extra tries.
void Player::CountFailedIdAttempt() { ++_failedIdAttempts; }

// Clears the flag as well as the timer, since the retry tests the flag before it searches again
// and Free reads it too.
void Player::CancelSearch() {
    _searching = false;
    _searchRetry.Cancel();
}

// ---- commands ----

void Player::HandleCmdGetServerVersion() {
    // Admitted before identity, because the client asks for the version as soon as it starts.
    if (!Admit("CmdGetServerVersion", true))
        return;
    kTargetReturnServerVersion.Send(*this, ServerVersion);
}

void Player::HandleCmdSetPlayerInitialInfo(std::string name, std::string databaseId, bool isRoomManager,
                                           std::string identityTicket) {
    (void)isRoomManager;  // a claim: only the web service's answer counts
    if (!Admit("CmdSetPlayerInitialInfo", true))
        return;
    if (_identifyTaken) {
        Refuse("CmdSetPlayerInitialInfo", "already identified");
        return;
    }
    // Taken before the checks and before the web service answers, so a connection has one try and
    // a second message cannot start another confirmation meanwhile.
    _identifyTaken = true;
    const bool bounded = AcceptArguments(net::ArgumentCheck()
                                             .Length("name", name, Limits.MaxNameBytes)
                                             .Length("databaseId", databaseId, Limits.MaxDatabaseIdBytes)
                                             .Length("identityTicket", identityTicket, Limits.MaxTicketBytes));
    // The length check comes first and PlainText adds what it leaves open: no empty name or id and
    // no control characters. A server without web services refuses everyone here, as nothing could
    // confirm the identity.
    if (!bounded || !PlainText(name, Limits.MaxNameBytes) || !PlainText(databaseId, Limits.MaxDatabaseIdBytes) ||
        identityTicket.empty() || !Services) {
        Refuse("CmdSetPlayerInitialInfo", "malformed identity");
        DisconnectWithMessage(MirrorMessage::PLAYER_FAILED_TO_CONNECT);
        return;
    }
    Services->ConfirmIdentity(identityTicket, engine::Ref<engine::Component>(this),
                              [this, name, databaseId](std::optional<ConfirmedPlayer> confirmed) {
                                  // A valid ticket is not enough: it must belong to the account
                                  // the client named. A ticket for account A sent with the id of
                                  // account B is refused.
                                  if (!confirmed || confirmed->Id != databaseId) {
                                      Refuse("CmdSetPlayerInitialInfo", "identity not confirmed by the web service");
                                      DisconnectWithMessage(MirrorMessage::PLAYER_FAILED_TO_CONNECT);
                                      return;
                                  }
                                  Identified(name, *confirmed);
                              });
}

// Runs only after confirmation. The name and id published are those of the web service, and the
// name the client sent is dropped.
void Player::Identified(std::string claimedName, const ConfirmedPlayer& confirmed) {
    (void)claimedName;
    // Set before the player is listed, because the success message invites further commands and
    // Admit would refuse them otherwise.
    _identityConfirmed = true;
    _confirmedRoomManager = confirmed.IsRoomManager;
    PlayerName.Set(confirmed.Username);
    PlayerDatabaseId.Set(confirmed.Id);
    // The controller sends the success message itself when it lists the player, and may close the
    // connection instead. The direct send below serves only a server without a controller, so the
    // message is not doubled.
    if (auto* players = MirrorPlayersController::Instance())
        players->ConnectPlayer(*this);
    else
        kTargetConnectedSuccessfully.Send(*this);
}

void Player::HandleCmdGetMMR() {
    if (!Admit("CmdGetMMR") || !Services)
        return;
    // Asks for the confirmed account id, never for one given with the command.
    Services->GetMMR(PlayerDatabaseId.Get(), engine::Ref<engine::Component>(this),
                     [this](std::optional<PlayerRating> rating) {
                         if (!rating) {
                             engine::Log::Warning("No rating for " + PlayerDatabaseId.Get() + ": disconnecting");
                             // Leaving comes first, so the player is off the list and out of its
                             // match before the delayed close runs.
                             ServerDisconnect();
                             DisconnectWithMessage(MirrorMessage::PLAYER_FAILED_TO_CONNECT);
                             return;
                         }
                         _mmr = rating->Mmr;
                         _rank = rating->Rank;
                         // HandleCmdSearchGame refuses until this is set, so a rating of 0 that
                         // was fetched can be told from one that was not.
                         _mmrKnown = true;
                         kTargetPublicGameSelection.Send(*this);
                     });
}

void Player::HandleCmdReadyPlayerCountUpdated(bool ready) {
    if (!Admit("CmdReadyPlayerCountUpdated"))
        return;
    if (!CurrentMatch.Get() || !Listed(CurrentMatch.Get()->Players, *this) || ready == _ready)
        return;  // only real changes of a listed player are relayed
    _ready = ready;
    kRpcReadyPlayerCountUpdated.Send(*this, ready);
}

void Player::HandleCmdSetVorpelInfo(mech::VorpelInfoRef vorpel) {
    if (!Admit("CmdSetVorpelInfo"))
        return;
    // A null value passes unchecked and clears the published one. Otherwise each text is bounded
    // before it is stored and published.
    if (vorpel && !AcceptArguments(net::ArgumentCheck()
                                       .Length("Genes", vorpel->Genes, Limits.MaxGenesBytes)
                                       .Length("VorpelId", vorpel->VorpelId, Limits.MaxDatabaseIdBytes)
                                       .Length("Name", vorpel->Name, Limits.MaxNameBytes)
                                       .Length("Class", vorpel->Class, Limits.MaxNameBytes)))
        return;
    VorpelInfo.Set(std::move(vorpel));
}

void Player::HandleCmdHostGame(bool publicMatch, MatchMode matchType, MatchTeamMode teamMode, bool isPlayer,
                               bool publicId, int32_t extraMMRAllowed) {
    (void)extraMMRAllowed;  // the window is the one this server offered, never the client's number
    if (!Admit("CmdHostGame"))
        return;
    // The offer is taken and reset in one step, before any check, so it serves a single host
    // request even if that request is refused. A later one starts from 0 unless a new search makes
    // another offer.
    const int32_t offered = std::exchange(_offeredExtraMMR, 0);
    // The reply carries the server's current identifier and index, because the client overwrites
    // its own copies with whatever arrives.
    auto refuse = [&](std::string_view why) {
        Refuse("CmdHostGame", why);
        engine::Log::Info("<color=red>Game hosted failed</color>");
        kTargetHostGame.Send(*this, false, MatchId.Get(), PlayerIndex.Get());
    };
    if (!AcceptArguments(Modes(matchType, teamMode)) || !MatchMaker::IsPlayable(matchType, teamMode))
        return refuse("no such mode and team mode");
    if (!Free())
        return refuse("already in a match or a search");
    // A host who does not play only runs the match, so the right is needed. The next test keeps
    // such hosts to private matches.
    if (!isPlayer && !IsRoomManager())
        return refuse("hosting without playing needs the room-manager right");
    if (publicMatch && !isPlayer)
        return refuse("a public match is hosted by a player");
    MatchMaker* maker = Maker();
    if (!maker)
        return refuse("no match maker");
    const std::string matchId = maker->GetRandomMatchId();
    int16_t index = -1;
    // Only a public match uses the rating offer. If the last search ended with 300 extra, a public
    // match is hosted with 300 and a private one with 0.
    if (!maker->HostGame(matchId, PlayerRef(this), publicMatch, matchType, teamMode, index, isPlayer, publicId,
                         publicMatch ? offered : 0))
        return refuse("the match maker refused");
    // Kept beside MatchId so that Free still sees a hosted match; SetMatchId with an empty
    // identifier clears it.
    _hostedMatchId = matchId;
    MatchId.Set(matchId);
    // Written without publishing, since the reply below carries the index to the client.
    PlayerIndex.Raw() = index;
    engine::Log::Info("<color=green>Game hosted successfully</color>");
    SetMatchKeyTo(MatchExtensions::ToGuid(matchId));
    kTargetHostGame.Send(*this, true, matchId, index);
}

void Player::HandleCmdDisconnectGame() {
    if (!Admit("CmdDisconnectGame", true))
        return;
    ServerDisconnect();
}

// Serves both commands. Being the admin is not enough; the sender must also hold the room-manager
// right. An id that matches no listed player ends without effect.
void Player::KickOrBan(uint32_t netId, bool ban) {
    const char* command = ban ? "CmdBanPlayer" : "CmdKickPlayer";
    if (!Admit(command))
        return;
    const MatchRef& match = CurrentMatch.Get();
    if (!match || match->Admin.Get() != this || !IsRoomManager()) {
        Refuse(command, "not the admin of the match");
        return;
    }
    if (!match->Players)
        return;
    // Walks a copy, because the target's leave goes through the match maker, which may change the
    // match's own list.
    for (const PlayerRef& listed : std::vector<PlayerRef>(*match->Players)) {
        auto* target = dynamic_cast<Player*>(listed.Get());
        if (!target || target->NetId() != netId)
            continue;
        engine::Log::Info(std::string(ban ? "Ban" : "Kick") + " of account " + target->PlayerDatabaseId.Get() +
                          " by admin " + PlayerDatabaseId.Get() + " in match " + match->MatchId);
        // The ban is requested and the log line written while the match and the target are still
        // untouched by the leave.
        if (ban && Services)
            Services->BanPlayer(target->PlayerDatabaseId.Get(), target->PlayerName.Get());
        // Leave first, then close: the match hears of the departure at once instead of waiting for
        // the connection to end.
        target->ServerDisconnect();
        target->DisconnectWithMessage(MirrorMessage::NONE);
        return;
    }
}

void Player::HandleCmdKickPlayer(uint32_t netId) { KickOrBan(netId, false); }
void Player::HandleCmdBanPlayer(uint32_t netId) { KickOrBan(netId, true); }

void Player::HandleCmdJoinToPrivateMatch(std::string matchId) {
    if (!Admit("CmdJoinToPrivateMatch"))
        return;
    MatchMaker* maker = Maker();
    if (!AdmitIdAttempt("CmdJoinToPrivateMatch", true))
        return;
    // The default answers for a malformed identifier, which never reaches JoinGame and so has no
    // result of its own.
    MatchResult result = MatchResult::NotExists;
    int16_t index = -1;
    bool publicId = true;
    // The shape is tested first, so the match maker looks up only well-formed identifiers. Both
    // kinds of miss count against the limit.
    if (!MatchMaker::IsMatchIdShape(matchId) ||
        !maker->JoinGame(result, matchId, PlayerRef(this), index, publicId, false)) {
        CountFailedIdAttempt();
        if (!MatchMaker::IsMatchIdShape(matchId))
            matchId.clear();  // never echo a malformed identifier back
        kTargetJoinGameResult.Send(*this, result, matchId, PlayerIndex.Get(), true);
        return;
    }
    PlayerIndex.Set(index);
    MatchId.Set(matchId);
    Joined(matchId, index, publicId);
}

void Player::HandleCmdSearchGame(MatchMode matchType, MatchTeamMode teamMode) {
    if (!Admit("CmdSearchGame"))
        return;
    // Training and tutorial may be playable, yet they have no public search.
    if (!AcceptArguments(Modes(matchType, teamMode)) || !MatchMaker::IsPlayable(matchType, teamMode) ||
        matchType == MatchMode::TRAINING || matchType == MatchMode::TUTORIAL) {
        Refuse("CmdSearchGame", "no public search of that mode");
        return;
    }
    if (!_mmrKnown) {
        Refuse("CmdSearchGame", "rating not fetched");
        return;
    }
    if (!Free()) {
        Refuse("CmdSearchGame", "already in a match or a search");
        return;
    }
    // The first search adds nothing to the rating window; only retries widen it.
    ServerSearchGame(matchType, teamMode, 0);
}

// One search step. An empty lobby list makes the client host, a full one schedules a wider retry,
// and a hit joins. The step either ends the search or leaves exactly one retry pending.
void Player::ServerSearchGame(MatchMode matchType, MatchTeamMode matchPlayerModeType, int32_t extraMMRAllowed) {
    if (!ServerActive("ServerSearchGame"))
        return;
    MatchMaker* maker = Maker();
    if (!maker)
        return;
    // Drops any pending retry first, so two timers cannot run for one player. Every outcome but a
    // full lobby then leaves the player not searching.
    CancelSearch();
    int16_t index = -1;
    std::string matchId;
    bool publicId = true;
    const MatchResult result =
        maker->SearchPublicGame(PlayerRef(this), index, matchId, matchType, matchPlayerModeType, publicId,
                                extraMMRAllowed);
    switch (result) {
    case MatchResult::LobbysEmpty:
        // Remembered on the server for the host request that should follow, which takes its window
        // from here.
        _offeredExtraMMR = extraMMRAllowed;
        kTargetCreateGame.Send(*this, matchType, matchPlayerModeType, extraMMRAllowed);
        return;
    case MatchResult::LobbysFull: {
        _searching = true;
        // The window widens by half the base width per retry; it saturates instead of wrapping.
        const int64_t widened = static_cast<int64_t>(extraMMRAllowed) + MaxMmrDifToMatch / 2;
        // With a base width of 200 the searches carry 0, 100, 200 and so on. At 32700 the next
        // would be 32800, so it stops at 32767 and stays there.
        const auto next = static_cast<int32_t>(std::min<int64_t>(widened, INT16_MAX));
        _searchRetry = Invoke(
            [this, matchType, matchPlayerModeType, next] {
                // A second guard beside the cancelled timer: a search ended in the meantime must
                // not put the player into a match.
                if (_searching)
                    ServerSearchGame(matchType, matchPlayerModeType, next);
            },
            SearchRetryDelay);
        return;
    }
    case MatchResult::Success:
        // Neither value is published here, because Joined sends both in its result and the client
        // stores them from it.
        MatchId.Raw() = matchId;
        PlayerIndex.Raw() = index;
        Joined(matchId, index, publicId);
        return;
    default:
        return;
    }
}

void Player::HandleCmdSearchGameToSpectate() {
    if (!Admit("CmdSearchGameToSpectate"))
        return;
    MatchMaker* maker = Maker();
    if (!maker || !Free()) {
        Refuse("CmdSearchGameToSpectate", "already in a match or a search");
        return;
    }
    int16_t index = -1;
    std::string matchId;
    bool publicId = true;
    // Finding nothing to watch is no failure of the client's: nothing is sent, nothing counts
    // against a limit, and the player stays free.
    if (!maker->SearchGameToSpectate(PlayerRef(this), index, matchId, publicId))
        return;
    MatchId.Set(matchId);
    Joined(matchId, index, publicId);
}

void Player::HandleCmdSearchGameToSpectateById(std::string matchId) {
    if (!Admit("CmdSearchGameToSpectateById"))
        return;
    MatchMaker* maker = Maker();
    if (!AdmitIdAttempt("CmdSearchGameToSpectateById", false))
        return;
    // Stays -1 unless the match maker sets it. A spectator's index goes out in the result but is
    // not stored in PlayerIndex.
    int16_t index = -1;
    bool publicId = false;
    if (!MatchMaker::IsMatchIdShape(matchId) || !maker->JoinGameAsSpectator(matchId, PlayerRef(this), index, publicId)) {
        CountFailedIdAttempt();
        kTargetJoinGameResult.Send(*this, MatchResult::NotExists,
                                   MatchMaker::IsMatchIdShape(matchId) ? matchId : std::string(), PlayerIndex.Get(),
                                   publicId);
        return;
    }
    MatchId.Set(matchId);
    Joined(matchId, index, publicId);
}

void Player::HandleCmdStartMatchByCommand(std::string matchId) {
    if (!Admit("CmdStartMatchByCommand"))
        return;
    const MatchRef& match = CurrentMatch.Get();
    MatchMaker* maker = Maker();
    // The identifier must name the match the sender is in, and the match maker must still list it.
    // The null test of the match has to stay ahead of the read of its identifier.
    if (!maker || !match || match->MatchId != matchId || !maker->IsLive(matchId)) {
        Refuse("CmdStartMatchByCommand", "not the sender's own match");
        return;
    }
    if (match->InMatch)
        return;  // already begun: harmless
    const bool isAdmin = match->Admin.Get() == this && IsRoomManager();
    if (!isAdmin && !Listed(match->Players, *this)) {
        Refuse("CmdStartMatchByCommand", "neither a listed player nor the admin");
        return;
    }
    // Starts false for a missing or empty list, since a loop over nobody would otherwise report
    // that all are ready.
    bool allReady = match->Players && !match->Players->empty();
    if (match->Players)
        for (const PlayerRef& listed : *match->Players) {
            auto* p = dynamic_cast<Player*>(listed.Get());
            // A listed entry that no longer leads to a Player counts as not ready and holds the
            // start back.
            allReady = allReady && p && p->Ready();
        }
    bool countdownOver = false;
    if (match->PublicMatch)
        if (auto* stage = maker->StageOf(matchId))
            countdownOver = stage->TimerLobby() <= Limits.CountdownTolerance && stage->TimerLobby() > -1.0f;
    if (!allReady && !countdownOver) {
        Refuse("CmdStartMatchByCommand", "not every player is ready");
        return;
    }
    maker->BeginGame(matchId);
}

// Returns the reason a mech may not be made now, or an empty string when it may. It is asked
// twice, when the command arrives and when the stored data does.
std::string Player::MechRefusal() const {
    const MatchRef& match = CurrentMatch.Get();
    if (!match || !match->InMatch || match->MatchEnd || Spectator.Get() || !Listed(match->Players, *this))
        return "not a player of a begun match";
    // Having a mech already is no refusal by itself: it can be swapped until the manager is active
    // or the mech is dead.
    if (_mech.Get()) {
        auto* manager = _matchManager.Get();
        if ((manager && manager->Active) || _mech.IsDead())
            return "the mech can no longer be replaced";
    }
    if (!Host)
        return "no match host";
    return {};
}

void Player::HandleCmdInitializePlayer(mech::CustomInfoRef body, mech::VorpelInfoRef vorpel,
                                       mech::CustomInfoRef leftArm, mech::CustomInfoRef rightArm,
                                       mech::CustomInfoRef shoulder, mech::CustomInfoRef tail) {
    if (!Admit("CmdInitializePlayer"))
        return;
    if (const std::string why = MechRefusal(); !why.empty()) {
        Refuse("CmdInitializePlayer", why);
        return;
    }
    // One check at a time. A second command during the wait could otherwise spawn and replace
    // mechs in the order the answers happen to arrive.
    if (_loadoutPending) {
        Refuse("CmdInitializePlayer", "a loadout is already being checked");
        return;
    }
    if (!Services) {
        Refuse("CmdInitializePlayer", "no web service");
        return;
    }
    // What the player owns, as the web service stores it for the confirmed account, decides the mech.
    _loadoutPending = true;
    mech::ClientLoadout sent{body, vorpel, leftArm, rightArm, shoulder, tail};
    // The client's parts travel into the callback by move and are only compared with the stored
    // data there.
    Services->GetStoredData(PlayerDatabaseId.Get(), engine::Ref<engine::Component>(this),
                            [this, sent = std::move(sent)](std::optional<mech::StoredData> stored) {
                                // Cleared before anything can refuse, so a failed loadout does not
                                // block the next try.
                                _loadoutPending = false;
                                TakeLoadout(sent, stored);
                            });
}

void Player::TakeLoadout(const mech::ClientLoadout& sent, const std::optional<mech::StoredData>& stored) {
    // The player may have left its match, or the match gone on, while the service answered.
    if (const std::string why = MechRefusal(); !why.empty()) {
        Refuse("CmdInitializePlayer", why);
        return;
    }
    if (!stored) {
        engine::Log::Warning("No stored data for " + PlayerDatabaseId.Get() + ": no mech for it");
        return;
    }
    const OwnedLoadout owned = ResolveOwnedLoadout(sent, *stored);
    if (!owned.Accepted()) {
        // The refusal is handed to the server because the command has long returned, so it can no
        // longer be refused as part of its own handling.
        if (net::NetworkServer* server = Identity() ? Identity()->Server() : nullptr)
            server->RefuseCommandLater(ConnectionToClient(), "CmdInitializePlayer", owned.Refusal);
        return;
    }
    // The old mech goes before the new one is spawned, so the player never has two. If the spawn
    // then fails, the player is left without one and InMatch stays as it was.
    if (mech::PlayerMechController* existing = _mech.Get()) {
        Host->DestroyMech(existing->GetGameObject());
        _mech = arena::MechInMatch();
    }
    // Set before the spawn, and read again below for the mech's own team value.
    PlayerTeam.Set(GetPlayerTeam());
    engine::GameObject* object = Host->SpawnPlayerMech(*this, owned.Loadout);
    if (!object)
        return;
    auto* hub = object->GetComponent<mech::PlayerMechController>();
    _mech = arena::MechInMatch(hub);
    if (hub) {
        hub->DatabaseId = PlayerDatabaseId.Get();
        if (hub->Stats) {
            hub->Stats->SetNetworkPlayerTeam(PlayerTeam.Get());
            hub->Stats->SetNetworkName(PlayerName.Get());
            hub->Stats->SetNetworkPlayerNetId(NetId());
            // The rating is kept in a wider type than the mech's field. Clamping turns 40000 into
            // 32767, where a plain cast would wrap to -25536.
            hub->Stats->SetNetworkCurrentMMR(static_cast<int16_t>(std::clamp(_mmr, -32768, 32767)));
            hub->Stats->Rules().MMR = static_cast<int16_t>(std::clamp(_mmr, -32768, 32767));
        }
    }
    InMatch.Set(true);
}

void Player::HandleCmdInitializeSpectator() {
    if (!Admit("CmdInitializeSpectator"))
        return;
    const MatchRef& match = CurrentMatch.Get();
    // The admin counts as watching even when not on the spectator list, which covers a host who
    // does not play.
    const bool watches = match && (Listed(match->Spectators, *this) || match->Admin.Get() == this);
    if (!watches) {
        Refuse("CmdInitializeSpectator", "not watching a match");
        return;
    }
    InMatch.Set(true);
}

// ---- server operations ----

void Player::SetCurrentMatch(std::shared_ptr<Match> match) {
    // The record changes in place, so a new value is published even when the
    // pointer is the same: set it away and back.
    CurrentMatch.Set(nullptr);
    CurrentMatch.Set(std::move(match));
    // Entering a match ends the search, or a retry still pending could put the player into a
    // second one. Clearing the match leaves the search alone.
    if (CurrentMatch.Get())
        CancelSearch();
}

// With publish false the value changes on the server only, for callers that send it to the client
// some other way.
void Player::SetPlayerIndex(int16_t index, bool publish) {
    if (publish)
        PlayerIndex.Set(index);
    else
        PlayerIndex.Raw() = index;
}

void Player::SetMatchId(const std::string& matchId, bool publish) {
    if (publish)
        MatchId.Set(matchId);
    else
        MatchId.Raw() = matchId;
    // Without this, Free would go on seeing the hosted match after the player has left it.
    if (matchId.empty())
        _hostedMatchId.clear();
}

arena::MatchManager* Player::ManagerOfMatch() const { return _matchManager.Get(); }

void Player::SetMatchManager(arena::MatchManager* manager) { _matchManager = manager; }

void Player::PlayerCountUpdated(uint16_t playerCount, uint16_t playerMaxCount) {
    if (!ServerActive("PlayerCountUpdated"))
        return;
    const auto& match = CurrentMatch.Get();
    // The bot count is read from the current match, and is 0 when there is none.
    kTargetPlayerCountUpdated.Send(*this, playerCount, match ? match->BotCount : uint16_t{0}, playerMaxCount);
}

void Player::SpectatorCountUpdated(int32_t spectatorCount) {
    if (ServerActive("SpectatorCountUpdated"))
        kTargetSpectatorsCountUpdated.Send(*this, spectatorCount);
}

void Player::ExitSpectateMode() {
    if (ServerActive("ExitSpectateMode"))
        kTargetExitSpectateMode.Send(*this);
}

void Player::StartGame() {
    if (ServerActive("StartGame"))
        kTargetBeginGame.Send(*this);
}

void Player::StartGameSpectatorMode() {
    if (ServerActive("StartGameSpectatorMode"))
        kTargetBeginGameSpectatorMode.Send(*this);
}

void Player::SyncTimerAutoStartPublicMatch(int16_t seconds) {
    if (ServerActive("SyncTimerAutoStartPublicMatch"))
        kTargetSyncTimerAutoStartPublicMatch.Send(*this, seconds);
}

void Player::TargetDisconnectLivingPlayer(const std::string& id, const std::string& name, int32_t kills,
                                          int32_t score, bool penalized) {
    kTargetDisconnectLivingPlayer.Send(*this, id, name, kills, score, penalized);
}

// Returns the player to its own key without leaving: the match, the identifier and the index stay
// as they are.
void Player::LeaveMatchView() { SetMatchKeyTo(_netIdGuid); }

void Player::PlayerEndGame() {
    if (!ServerActive("PlayerEndGame"))
        return;
    // Immunity starts at once, so the mech takes no damage in the three seconds before the end
    // panel.
    _mech.SetDamageImmune();
    // The player is passed as a parameter, not captured. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone by the time the
    // first wait ends.
    StartRoutine([](Player* self) -> engine::Routine {
        co_await engine::Wait(3.0);
        self->kTargetEndGamePanel.Send(*self);
        co_await engine::Wait(1.0);
    }(this));
}

void Player::PlayerTeamEndGame(const std::string& teamName) {
    (void)teamName;
    if (!ServerActive("PlayerTeamEndGame"))
        return;
    _mech.SetDamageImmune();
    StartRoutine([](Player* self) -> engine::Routine {
        co_await engine::Wait(3.0);
        // The client learns that its match is over and goes back to the lobby.
        self->kTargetEndGamePanel.Send(*self);
        co_await engine::Wait(1.0);
        // The mech is looked up after the waits, about four seconds on, because it may have been
        // replaced or destroyed by then.
        if (mech::PlayerMechController* mech = self->_mech.Get(); mech && Host)
            Host->DestroyMech(mech->GetGameObject());
    }(this));
}

void Player::DelayedDisconnect(double seconds) {
    Invoke([this] { ServerDisconnect(); }, seconds);
}

// Leaves the match, the search and the player list, but keeps the connection open. It can run more
// than once, for instance on a kick and again when the connection stops, and _left keeps the
// notice and the report from repeating.
void Player::ServerDisconnect() {
    CancelSearch();
    // Sent before the key changes below, while the player still carries the key of its match.
    if (IsServer() && !_left)
        kRpcDisconnectGame.Send(*this);
    SetMatchKeyTo(_netIdGuid);
    if (auto* players = MirrorPlayersController::Instance())
        players->DisconnectPlayer(*this);
    // A copy, because the match maker may clear MatchId while it handles the leave.
    const std::string matchId = MatchId.Get();
    if (MatchMaker* maker = Maker(); maker && !_left) {
        // Set before the call, so a leave that leads back here does not report itself again.
        _left = true;  // a leave is reported once
        maker->PlayerDisconnected(PlayerRef(this), matchId);
    }
}

void Player::DisconnectWithMessage(MirrorMessage message) {
    if (_closing)
        return;
    // From here on Admit refuses the player's commands, and a second call returns above, so the
    // first message is the one the client gets.
    _closing = true;
    kTargetDisconnectWithMessage.Send(*this, message);
    const net::ConnectionId connection = ConnectionToClient();
    net::NetworkServer* server = Identity() ? Identity()->Server() : nullptr;
    if (!server || connection == 0)
        return;
    // The close waits so that the message can reach the client first. The server and connection
    // are captured by value and not looked up again when the timer fires.
    Invoke([server, connection] { server->Disconnect(connection); }, Limits.CloseAfterMessage);
}

int16_t Player::GetPlayerTeam() const {
    const auto& match = CurrentMatch.Get();
    if (!match)
        return -1;
    switch (match->MatchTeamMode) {
    case MatchTeamMode::ALONE:
    case MatchTeamMode::TWO_PLAYERS_TEAM:
        return PlayerIndex.Get();
    case MatchTeamMode::THREE_PLAYERS_TEAM:
        // Even and odd indexes form the two teams: 0, 2 and 4 are team 0, and 1, 3 and 5 are team
        // 1.
        return static_cast<int16_t>(PlayerIndex.Get() % 2);
    }
    return -1;
}

// ---- client side ----

void Player::HandleRpcDisconnectGame() {
    // The notice concerns the player who left, so only the client that owns this object raises the
    // event.
    if (IsLocalPlayer())
        RaiseEvent<&PlayerClientEvents::DisconnectGame>();
}

void Player::HandleTargetHostGame(bool success, std::string matchId, int16_t playerIndex) {
    // Stored before the event is raised, so a listener that reads the player sees the new values.
    // The identifier is copied first, because the event then takes the string by move.
    PlayerIndex.Raw() = playerIndex;
    MatchId.Raw() = matchId;
    RaiseEvent<&PlayerClientEvents::HostGame>(success, std::move(matchId), playerIndex);
}

void Player::HandleTargetJoinGameResult(MatchResult result, std::string matchId, int16_t playerIndex, bool publicId) {
    PlayerIndex.Raw() = playerIndex;
    MatchId.Raw() = matchId;
    RaiseEvent<&PlayerClientEvents::JoinGameResult>(result, std::move(matchId), playerIndex, publicId);
}

}  // namespace lobby::MirrorLobby
