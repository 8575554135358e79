/*
 * Keeps the list of live matches and takes each one from hosting through joining to its begin and
 * its end. Players enter through HostGame, JoinGame or SearchPublicGame and leave through
 * PlayerDisconnected; a public match that reaches its capacity goes on to BeginGame, while one
 * that does not fill or is left empty ends in TearDown, which takes it off the list. Records are
 * shared, so a method that holds its own pointer can still notify members after the match has left
 * the list. Start has to run before Instance returns this object, and it also reads the settings
 * that later matches use.
 */
#include "lobby/match_maker.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "config/app_configuration.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "arena/match_manager.h"
#include "lobby/lobby_member.h"

namespace lobby {

namespace {

MatchMaker* g_instance = nullptr;

using MirrorLobby::Match;
using MirrorLobby::PlayerRef;

// The list is optional in the record; the first access creates it empty, so callers can edit it in
// place. The reference points into the record and is good only while the record lives.
std::vector<PlayerRef>& Players(Match& match) {
    if (!match.Players)
        match.Players.emplace();
    return *match.Players;
}

std::vector<PlayerRef>& Spectators(Match& match) {
    if (!match.Spectators)
        match.Spectators.emplace();
    return *match.Spectators;
}

bool Listed(const std::vector<PlayerRef>& list, const PlayerRef& player) {
    return std::any_of(list.begin(), list.end(), [&](const PlayerRef& p) { return p == player; });
}

// Sizes and list positions serve as seat counts and player indices, so entries that are no longer
// valid have to go before either is used.
void DropGone(std::vector<PlayerRef>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const PlayerRef& p) { return !p.Valid(); }), list.end());
}

// A count above 65535 stays at 65535; a plain cast would turn 65536 into 0.
uint16_t ToU16(size_t value) { return static_cast<uint16_t>(std::min<size_t>(value, 65535)); }

// Bots count as players here: 2 humans and 1 bot in a match for 6 are announced as 3 of 6. A
// missing list counts as no humans, and a negative capacity is sent as 0, because the cast would
// turn -1 into 65535.
void CountNotice(LobbyMember& member, const Match& match) {
    const size_t players = match.Players ? match.Players->size() : 0;
    member.PlayerCountUpdated(ToU16(players + match.BotCount),
                              static_cast<uint16_t>(std::max<int16_t>(match.MatchMaxPlayers, 0)));
}

void SpectatorNotice(LobbyMember& member, const Match& match) {
    member.SpectatorCountUpdated(static_cast<int32_t>(match.Spectators ? match.Spectators->size() : 0));
}

// Who is visited is fixed when the loop starts: a member that a notice adds is not called in this
// round, and one that a notice removes still is, as long as AsMember finds it.
template <typename Fn>
void ForEachMember(const std::optional<std::vector<PlayerRef>>& list, Fn&& fn) {
    if (!list)
        return;
    // A copy: a notice may lead to a leave that edits the list.
    const std::vector<PlayerRef> copy = *list;
    for (const PlayerRef& player : copy)
        if (LobbyMember* member = AsMember(player))
            fn(*member);
}

}  // namespace

int CryptoIdSymbol() {
    // 252 is the largest multiple of 36 below 256: rejecting the rest keeps every symbol equally likely.
    for (;;) {
        unsigned char byte = 0;
        // Any result but 1 means that no random byte was delivered. Going on could leave byte at
        // 0, which becomes the letter A in a match id, so the draw throws instead.
        if (RAND_bytes(&byte, 1) != 1)
            throw std::runtime_error("the cryptographic random source failed");
        // 252 is 7 x 36, so each remainder comes from exactly seven byte values. Without the
        // rejection, 252 to 255 would give the remainders 0 to 3 an eighth one.
        if (byte < 252)
            return byte % 36;
    }
}

MatchMaker* MatchMaker::Instance() { return g_instance; }

// Id symbols are drawn through this member, which starts out as the cryptographic source.
MatchMaker::MatchMaker() : DrawIdSymbol(CryptoIdSymbol) {}

// The pointer is cleared only while it still names this object; if another match maker has started
// since, it has taken the pointer over and must stay reachable.
MatchMaker::~MatchMaker() {
    if (g_instance == this)
        g_instance = nullptr;
}

void MatchMaker::Start() {
    g_instance = this;
    if (auto* configuration = config::AppConfiguration::Instance()) {
        std::vector<std::string> errors;
        configuration->GetInt16(MaxNotFullProperty).TakeInto(Settings.MaxNumberOfNotFullMatchesPerType, errors);
        arena::LobbyStageSettings& stage = Settings.LobbyStage;
        const std::pair<std::string_view, int16_t*> countdowns[] = {
            {CountdownProperty, &stage.TimeToWaitForPublicMatch},
            {CountdownPerJoinProperty, &stage.TimeToWaitJoinForPublicMatch},
            {CloseTimerProperty, &stage.TimeToClose},
        };
        for (const auto& [key, field] : countdowns) {
            // A countdown that is not configured is no error; the field keeps the value it has.
            if (!configuration->GetProperty(key))
                continue;
            // The value is read into a local that starts from the present setting, and the field
            // is written only after the range check. A configured 0 therefore adds an error and
            // leaves the earlier countdown in force.
            int16_t seconds = *field;
            configuration->GetInt16(key).TakeInto(seconds, errors);
            // A countdown of no time would begin or close a match before anyone could join it.
            if (seconds < 1)
                errors.push_back(std::string(key) + " must be at least 1 second");
            else
                *field = seconds;
        }
        for (const std::string& error : errors)
            engine::Log::Error(error);
    }
}

// HostGame asks this before it creates anything, so a pair refused here never becomes a match. The
// return after the switch covers a value that is none of the enumerators.
bool MatchMaker::IsPlayable(MatchMode matchType, MatchTeamMode matchPlayerModeType) {
    switch (matchPlayerModeType) {
    case MatchTeamMode::ALONE:
        return matchType == MatchMode::LAST_STANDING || matchType == MatchMode::QUORL_COLLECTION ||
               matchType == MatchMode::TRAINING || matchType == MatchMode::TUTORIAL;
    case MatchTeamMode::THREE_PLAYERS_TEAM:
        return matchType == MatchMode::LAST_STANDING || matchType == MatchMode::QUORL_COLLECTION;
    case MatchTeamMode::TWO_PLAYERS_TEAM:
        // No menu offers it and it has no end condition: a match of it would never end.
        return false;
    }
    return false;
}

// The accepted alphabet is the one GetRandomMatchId writes: capital letters and digits. An id with
// a lower-case letter or of another length is refused.
bool MatchMaker::IsMatchIdShape(const std::string& matchId) {
    return matchId.size() == kMatchIdLength && std::all_of(matchId.begin(), matchId.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Draws whole ids until one is not used by a live match; the id of a match that was torn down is
// free again. Nothing is reserved here, which is why HostGame tests the id once more.
std::string MatchMaker::GetRandomMatchId() {
    std::string id;
    do {
        id.clear();
        for (int i = 0; i < kMatchIdLength; ++i) {
            // 0 to 25 give A to Z and 26 to 35 give 0 to 9, so 27 becomes the digit 1. The clamp
            // keeps a source that returns a number outside this range from producing characters
            // that IsMatchIdShape refuses.
            const int r = std::clamp(DrawIdSymbol(), 0, 35);
            id += r < 26 ? static_cast<char>('A' + r) : static_cast<char>('0' + (r - 26));
        }
    } while (IsLive(id));
    engine::Log::Info("Random Match ID: " + id);
    return id;
}

// Training played alone is a match for one, whatever the settings say. An unknown team mode gives
// -1, which HostGame refuses like any capacity not above 0.
int16_t MatchMaker::GetMaxPlayerMatchNumber(MatchMode matchType, MatchTeamMode matchPlayerModeType) const {
    switch (matchPlayerModeType) {
    case MatchTeamMode::THREE_PLAYERS_TEAM:
        return Settings.ThreePlayersTeamMaxPlayers;
    case MatchTeamMode::TWO_PLAYERS_TEAM:
        return Settings.TwoPlayersTeamMaxPlayers;
    case MatchTeamMode::ALONE:
        return matchType == MatchMode::TRAINING ? int16_t{1} : Settings.AloneMaxPlayers;
    }
    return -1;
}

// The iterator holds only until the list changes: adding a match or erasing one can invalidate it.
// FindMatch is the choice where the record has to outlive its entry.
std::vector<MatchMaker::LiveMatch>::iterator MatchMaker::Find(const std::string& matchId) {
    return std::find_if(_matches.begin(), _matches.end(),
                        [&](const LiveMatch& m) { return m.Record->MatchId == matchId; });
}

std::shared_ptr<Match> MatchMaker::FindMatch(const std::string& matchId) const {
    for (const LiveMatch& m : _matches)
        if (m.Record->MatchId == matchId)
            return m.Record;
    return nullptr;
}

// Null stands both for an id that is not live and for a stage that is gone, so callers need a
// single test.
arena::MatchLobbyStage* MatchMaker::StageOf(const std::string& matchId) const {
    for (const LiveMatch& m : _matches)
        if (m.Record->MatchId == matchId)
            return m.Stage.Get();
    return nullptr;
}

bool MatchMaker::IsLive(const std::string& matchId) const { return FindMatch(matchId) != nullptr; }

std::vector<std::string> MatchMaker::MatchIds() const {
    std::vector<std::string> ids;
    for (const LiveMatch& m : _matches)
        ids.push_back(m.Record->MatchId);
    return ids;
}

// The average covers the listed humans that still have a member behind them; bots do not count,
// and a match without any such player rates 0. The sum is kept in 64 bits so that large ratings
// cannot overflow it. The division is done on integers: 1000 and 1001 give 1000.
float MatchMaker::GetMatchMMR(const Match& match) {
    if (!match.Players || match.Players->empty())
        return 0.0f;
    int64_t sum = 0;
    int count = 0;
    for (const PlayerRef& player : *match.Players)
        if (LobbyMember* member = AsMember(player)) {
            sum += member->Mmr();
            ++count;
        }
    return count == 0 ? 0.0f : static_cast<float>(sum / count);
}

// The notice carries totals and not a change, so a member that is both listed and the admin can
// receive it twice with the same numbers.
void MatchMaker::CountNoticeToEverybody(const Match& match) {
    ForEachMember(match.Players, [&](LobbyMember& m) { CountNotice(m, match); });
    ForEachMember(match.Spectators, [&](LobbyMember& m) { CountNotice(m, match); });
    if (LobbyMember* admin = AsMember(match.Admin))
        CountNotice(*admin, match);
}

bool MatchMaker::HostGame(const std::string& matchId, const PlayerRef& player, bool publicMatch, MatchMode matchType,
                          MatchTeamMode matchPlayerModeType, int16_t& playerIndex, bool isPlayer, bool publicId,
                          int32_t extraMMRAllowed) {
    // The caller sees -1 after every refusal and also for a host that does not play; a host that
    // plays gets 0 near the end.
    playerIndex = -1;
    LobbyMember* host = AsMember(player);
    if (!host)
        return false;
    if (IsLive(matchId)) {
        engine::Log::Info("Match ID already exists");
        return false;
    }
    // Everything that can refuse is decided before any list is touched.
    if (!IsPlayable(matchType, matchPlayerModeType) || !IsMatchIdShape(matchId))
        return false;
    const int16_t capacity = GetMaxPlayerMatchNumber(matchType, matchPlayerModeType);
    // Without a SelectMap hook the match uses map index 0. A hook can refuse the match by
    // returning a negative index.
    const int16_t mapIndex = SelectMap ? SelectMap(matchType, matchPlayerModeType) : int16_t{0};
    if (capacity <= 0 || mapIndex < 0)
        return false;

    auto record = std::make_shared<Match>(matchId, player, matchType, matchPlayerModeType, publicMatch, capacity,
                                          isPlayer, publicId, mapIndex);
    if (!isPlayer)
        host->SetSpectator(true);
    auto& stageObject = World().CreateGameObject("MatchLobbyStage " + matchId, &GetTransform());
    auto& stage = stageObject.AddComponent<arena::MatchLobbyStage>();
    // The settings go in before the stage is started, so that it begins with the values that Start
    // may have read from the configuration.
    stage.Settings = Settings.LobbyStage;
    stage.StartLobbyStage(record, extraMMRAllowed, *this);
    _matches.push_back({record, engine::Ref<arena::MatchLobbyStage>(stage)});
    engine::Log::Info("Match generated:" + matchId);
    host->SetCurrentMatch(record);
    if (isPlayer)
        playerIndex = 0;
    CountNotice(*host, *record);
    return true;
}

// The tests run in a fixed order, and the first that fails decides the result: match and player
// must exist, the match must not have begun, and it must have room and the requested visibility.
// The joiner's own state is touched only after all of them pass.
bool MatchMaker::JoinGame(MatchResult& result, const std::string& matchId, const PlayerRef& player,
                          int16_t& playerIndex, bool& publicId, bool publicMatch) {
    playerIndex = -1;
    publicId = true;
    auto it = Find(matchId);
    LobbyMember* joiner = AsMember(player);
    if (it == _matches.end() || !joiner) {
        result = MatchResult::NotExists;
        return false;
    }
    auto record = it->Record;
    auto& players = Players(*record);
    DropGone(players);
    if (record->InMatch) {
        result = MatchResult::MatchStarted;
        return false;
    }
    // Bots take up seats: with a capacity of 6, 4 humans and 2 bots leave no room. A private match
    // asked for as public, or the reverse, gets the same MatchFull answer.
    const bool full = static_cast<int>(players.size()) + record->BotCount >= record->MatchMaxPlayers;
    if (record->MatchFull || full || record->PublicMatch != publicMatch) {
        result = MatchResult::MatchFull;
        return false;
    }
    // Entries dropped above can leave gaps, so those who stay are renumbered to their list
    // positions before the newcomer takes the next one. If 1 of the players 0, 1 and 2 is gone,
    // the former 2 becomes 1 and the newcomer gets 2.
    for (size_t i = 0; i < players.size(); ++i)
        if (LobbyMember* member = AsMember(players[i]))
            member->SetPlayerIndex(static_cast<int16_t>(i), true);
    playerIndex = static_cast<int16_t>(players.size());
    if (!Listed(players, player))
        players.push_back(player);
    joiner->SetCurrentMatch(record);
    SpectatorNotice(*joiner, *record);
    if (auto* stage = it->Stage.Get())
        stage->SyncLobbyTimers();
    CountNoticeToEverybody(*record);
    publicId = record->PublicId;
    joiner->SetSpectator(false);
    engine::Log::Info("Match joined");
    result = MatchResult::Success;
    // A public match is full, and begins, when humans and bots reach its capacity.
    if (static_cast<int>(players.size()) + record->BotCount >= record->MatchMaxPlayers) {
        // A private match is only marked full here; it does not begin by itself.
        record->MatchFull = true;
        if (record->PublicMatch)
            BeginGame(matchId);
    }
    return true;
}

// A watcher takes no seat, so capacity is not tested and playerIndex stays -1. The match may be
// waiting or already begun.
bool MatchMaker::JoinGameAsSpectator(const std::string& matchId, const PlayerRef& player, int16_t& playerIndex,
                                     bool& publicId) {
    playerIndex = -1;
    publicId = false;
    auto record = FindMatch(matchId);
    LobbyMember* watcher = AsMember(player);
    if (!record || !watcher) {
        engine::Log::Info("Match ID: " + matchId + " does not exist");
        return false;
    }
    watcher->SetCurrentMatch(record);
    watcher->SetSpectator(true);
    publicId = record->PublicId;
    auto& spectators = Spectators(*record);
    // A repeated request must not list the watcher twice, since the size of this list is the count
    // that is sent out.
    if (!Listed(spectators, player))
        spectators.push_back(player);
    ForEachMember(record->Spectators, [&](LobbyMember& m) { SpectatorNotice(m, *record); });
    ForEachMember(record->Players, [&](LobbyMember& m) { SpectatorNotice(m, *record); });
    if (LobbyMember* admin = AsMember(record->Admin))
        SpectatorNotice(*admin, *record);
    // A watcher of a waiting match gets nothing more here, because BeginGame starts spectator mode
    // for those listed by then.
    if (record->InMatch) {
        watcher->StartGameSpectatorMode();
        engine::Log::Info("Match started joined");
    } else {
        engine::Log::Info("Match joined");
    }
    return true;
}

// Works in two steps: it picks the open public match of the wanted kind whose average rating is
// closest to the searcher's, then joins it only if the difference lies within the allowed window.
// matchId is filled in only on success.
MatchResult MatchMaker::SearchPublicGame(const PlayerRef& player, int16_t& playerIndex, std::string& matchId,
                                         MatchMode matchType, MatchTeamMode matchPlayerModeType, bool& publicId,
                                         int32_t extraMMRAllowed) {
    playerIndex = -1;
    matchId.clear();
    publicId = true;
    LobbyMember* searcher = AsMember(player);
    if (!searcher)
        return MatchResult::MatchError;
    if (_matches.empty())
        return MatchResult::LobbysEmpty;
    int candidates = 0;
    std::shared_ptr<Match> best;
    float bestDifference = 0.0f;
    float bestMmr = 0.0f;
    for (const LiveMatch& live : _matches) {
        const Match& m = *live.Record;
        const float matchMmr = GetMatchMMR(m);
        engine::Log::Info("Checking match " + m.MatchId + " | inMatch " + (m.InMatch ? "True" : "False") +
                          " | playerCount " + std::to_string(m.Players ? m.Players->size() : 0) + " | publicMatch " +
                          (m.PublicMatch ? "True" : "False") + "| MatchType " +
                          std::to_string(static_cast<int>(m.MatchMode)) + "| MatchPlayerModeType " +
                          std::to_string(static_cast<int>(m.MatchTeamMode)) + " | MatchMMR " +
                          std::to_string(static_cast<int>(matchMmr)) + " | extraMMRAllowed " +
                          std::to_string(extraMMRAllowed));
        if (m.InMatch || m.MatchFull || !m.PublicMatch || m.MatchMode != matchType ||
            m.MatchTeamMode != matchPlayerModeType)
            continue;
        ++candidates;
        const float difference = std::fabs(static_cast<float>(searcher->Mmr()) - matchMmr);
        // The strict comparison keeps the earlier match when two are equally close.
        if (!best || difference < bestDifference) {
            best = live.Record;
            bestDifference = difference;
            bestMmr = matchMmr;
        }
    }
    if (best) {
        engine::Log::Info("Player MMR " + std::to_string(searcher->Mmr()) + "  trying to join match MMR " +
                          std::to_string(static_cast<int>(bestMmr)));
        MatchResult joinResult = MatchResult::NotExists;
        // For a searcher rated 1000 and matches averaging 900 and 1300, the first is chosen with a
        // difference of 100. With a base limit of 80 and an extra of 40 the window is 120 and the
        // join is tried; with no extra it is 80 and is not. Only the closest match needs the test,
        // as the others are no closer.
        const double window = static_cast<double>(extraMMRAllowed) + Settings.MaxMmrDifToMatch;
        if (bestDifference <= window && JoinGame(joinResult, best->MatchId, player, playerIndex, publicId, true)) {
            matchId = best->MatchId;
            return MatchResult::Success;
        }
    }
    // Tells the caller whether the number of open matches of this kind has reached the limit: with
    // a limit of 3, two candidates give LobbysEmpty and three give LobbysFull, even though none
    // was joined.
    return candidates < Settings.MaxNumberOfNotFullMatchesPerType ? MatchResult::LobbysEmpty : MatchResult::LobbysFull;
}

bool MatchMaker::SearchGameToSpectate(const PlayerRef& player, int16_t& playerIndex, std::string& matchId,
                                      bool& publicId) {
    playerIndex = -1;
    matchId.clear();
    publicId = true;
    // The loop runs over a copy because joining sends notices, and these may change the list. The
    // copied entries also keep their records alive while m refers to them.
    for (const LiveMatch& live : std::vector<LiveMatch>(_matches)) {
        const Match& m = *live.Record;
        engine::Log::Info("Checking match " + m.MatchId + " | inMatch " + (m.InMatch ? "True" : "False") +
                          " | matchFull " + (m.MatchFull ? "True" : "False") + " | publicMatch " +
                          (m.PublicMatch ? "True" : "False") + "| MatchType " +
                          std::to_string(static_cast<int>(m.MatchMode)) + "| MatchPlayerModeType " +
                          std::to_string(static_cast<int>(m.MatchTeamMode)));
        const size_t humans = m.Players ? m.Players->size() : 0;
        // Only humans are counted against the capacity, so a begun match for 6 with 4 humans and 2
        // bots is passed over.
        if (m.InMatch && m.PublicMatch && !m.MatchEnd &&
            static_cast<int>(humans) >= m.MatchMaxPlayers &&
            JoinGameAsSpectator(m.MatchId, player, playerIndex, publicId)) {
            matchId = m.MatchId;
            return true;
        }
    }
    return false;
}

void MatchMaker::BeginGame(const std::string& matchId) {
    auto it = Find(matchId);
    if (it == _matches.end() || it->Record->InMatch)
        return;
    auto record = it->Record;
    // Both marks are set before any notice goes out: a join that arrives in response is refused,
    // and a second begin returns at the test above.
    record->InMatch = true;
    record->MatchFull = true;
    // Indices are renumbered at the begin too, so no two players share a start point or a team.
    auto& players = Players(*record);
    DropGone(players);
    for (size_t i = 0; i < players.size(); ++i)
        if (LobbyMember* member = AsMember(players[i]))
            member->SetPlayerIndex(static_cast<int16_t>(i), true);
    ForEachMember(record->Players, [](LobbyMember& m) { m.StartGame(); });
    ForEachMember(record->Spectators, [](LobbyMember& m) { m.StartGameSpectatorMode(); });
    if (LobbyMember* admin = AsMember(record->Admin))
        admin->StartGameSpectatorMode();
    // The hook runs once the indices are final and the members have been told to start.
    if (OnBeginMatch)
        OnBeginMatch(record);
    // The lobby stage is only switched off; its object remains until TearDown destroys it.
    if (auto* stage = it->Stage.Get())
        stage->SetEnabled(false);
}

void MatchMaker::AddBot(Match& match) {
    if (!IsLive(match.MatchId) || match.InMatch)
        return;
    const int participants = static_cast<int>(match.Players ? match.Players->size() : 0) + match.BotCount;
    // The counter stops at 65535 so that it cannot wrap round.
    if (participants >= match.MatchMaxPlayers || match.BotCount == 65535)
        return;
    ++match.BotCount;
    CountNoticeToEverybody(match);
    // participants was counted before the bot was added, hence the + 1: with 5 of 6 seats taken,
    // this bot is the sixth and a public match begins.
    if (match.PublicMatch && participants + 1 >= match.MatchMaxPlayers)
        BeginGame(match.MatchId);
}

// Erasing the entry gives up the list's share of the record, so a caller that goes on using the
// record must hold its own pointer. The entry is gone before OnMatchClosed runs, and the hook
// therefore finds the id no longer live.
void MatchMaker::TearDown(const std::string& matchId) {
    auto it = Find(matchId);
    if (it == _matches.end())
        return;
    if (auto* stage = it->Stage.Get())
        World().Destroy(&stage->GetGameObject(), 1.0);
    _matches.erase(it);
    if (OnMatchClosed)
        OnMatchClosed(matchId);
}

void MatchMaker::CloseMatch(Match& match, int32_t extraMMRAllowed) {
    // This pointer keeps the record alive past TearDown; the id passed to it and the player list
    // walked afterwards belong to the record.
    auto keep = FindMatch(match.MatchId);
    if (!keep)
        return;
    engine::Log::Info("Match Not filling. Terminating " + match.MatchId);
    TearDown(match.MatchId);
    const int32_t half = Settings.MaxMmrDifToMatch / 2;
    // Each closed match widens the next search by half the base limit, up to the whole of it: with
    // a limit of 100 the extra goes from 0 to 50 to 100 and stays there. The sum is made in 64
    // bits so that it cannot overflow before the cap.
    const int32_t next = std::min<int64_t>(Settings.MaxMmrDifToMatch, static_cast<int64_t>(extraMMRAllowed) + half);
    ForEachMember(keep->Players, [&](LobbyMember& m) {
        // The old match is cleared first, so that the new search does not start with the member
        // still tied to it.
        m.SetMatchId("", true);
        m.SetCurrentMatch(nullptr);
        m.ServerSearchGame(keep->MatchMode, keep->MatchTeamMode, next);
    });
}

// Handles a leave in any role. The roles are tested in the order player, spectator, admin, and the
// first that fits does all the work; an id that is not live ends the call at once.
void MatchMaker::PlayerDisconnected(const PlayerRef& player, const std::string& matchId) {
    auto record = FindMatch(matchId);
    if (!record)
        return;
    auto& players = Players(*record);
    DropGone(players);
    auto* leaver = dynamic_cast<LobbyMember*>(player.Get());
    arena::MatchParticipant* participant = arena::AsParticipant(player);
    const bool alive = leaver != nullptr;
    const bool listedPlayer = alive && Listed(players, player);
    const bool listedSpectator = alive && record->Spectators && Listed(*record->Spectators, player);
    const bool isAdmin = alive && record->Admin == player;

    if (listedPlayer) {
        players.erase(std::remove(players.begin(), players.end(), player), players.end());
        engine::Log::Info("Player disconnected from match " + matchId + " | " + std::to_string(players.size()) +
                          " players remaining");
        bool report = false;
        std::string id, name;
        int32_t kills = 0, score = 0;
        if (record->InMatch) {
            arena::MatchMech* mech = participant ? participant->ParticipantMech() : nullptr;
            arena::MatchManager* manager = leaver->ManagerOfMatch();
            // Only a leaver whose mech is still alive in a begun match is reported to the others.
            // The referee handles the disconnect first, so the kills and score read below are
            // those that stand after it.
            if (mech && manager && !mech->IsDead()) {
                manager->DisconnectLivingPlayer(*participant);
                report = true;
                id = participant->ParticipantDatabaseId();
                name = participant->ParticipantName();
                kills = mech->KillCount();
                score = mech->CurrentMmr();
            }
        } else {
            // The seat is free again, so searches consider the match once more; JoinGame still
            // counts the seats, bots included, for itself.
            record->MatchFull = false;
        }
        ForEachMember(record->Spectators, [&](LobbyMember& m) { CountNotice(m, *record); });
        if (LobbyMember* admin = AsMember(record->Admin))
            CountNotice(*admin, *record);
        // Bots and spectators do not keep a match going, but an admin who is still there does,
        // even without players.
        if (players.empty() && !record->Admin.Valid()) {
            engine::Log::Info("No more players in Match. Terminating " + matchId);
            ForEachMember(record->Spectators, [](LobbyMember& m) { m.ExitSpectateMode(); });
            TearDown(matchId);
            return;
        }
        if (players.size() <= 1)
            if (auto* stage = StageOf(matchId))
                stage->ResetLobbyTimer();
        // Once a match has begun the indices stay as BeginGame gave them, since start points and
        // teams depend on them. In a waiting match the gap is closed: if 0 of the players 0, 1 and
        // 2 leaves, the others become 0 and 1.
        if (!record->InMatch)
            for (size_t i = 0; i < players.size(); ++i)
                if (LobbyMember* member = AsMember(players[i]))
                    member->SetPlayerIndex(static_cast<int16_t>(i), true);
        ForEachMember(record->Players, [&](LobbyMember& m) {
            CountNotice(m, *record);
            if (report)
                m.TargetDisconnectLivingPlayer(id, name, kills, score, false);
        });
        return;
    }
    if (listedSpectator) {
        auto& spectators = *record->Spectators;
        spectators.erase(std::remove(spectators.begin(), spectators.end(), player), spectators.end());
        engine::Log::Info("Spectator disconnected from match " + matchId + " | " + std::to_string(spectators.size()) +
                          " Spectators remaining");
        // The counts go out after the erase, so they no longer include the leaver.
        ForEachMember(record->Players, [&](LobbyMember& m) { SpectatorNotice(m, *record); });
        ForEachMember(record->Spectators, [&](LobbyMember& m) { SpectatorNotice(m, *record); });
        if (LobbyMember* admin = AsMember(record->Admin))
            SpectatorNotice(*admin, *record);
        return;
    }
    if (!isAdmin)
        return;  // not part of this match (a repeated leave): nothing to undo
    // What follows depends on who is left: without players the match ends at once, a waiting match
    // sends its players away, and a begun one goes on without an admin.
    record->Admin.Reset();
    engine::Log::Info("Admin disconnected from match " + matchId);
    if (players.empty()) {
        ForEachMember(record->Spectators, [](LobbyMember& m) { m.ExitSpectateMode(); });
        engine::Log::Info("No Admin in Private Match. Terminating " + matchId);
        TearDown(matchId);
        return;
    }
    if (!record->InMatch) {
        engine::Log::Info("No Admin in Private Match. Disconnecting players");
        // The match stays listed for now. With the admin reset, the leave of its last player tears
        // it down in the player branch above.
        ForEachMember(record->Players, [](LobbyMember& m) { m.DelayedDisconnect(1.0); });
    }
}

}  // namespace lobby
