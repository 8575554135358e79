/*
 * Runs one match from waiting for mechs to its end. Initialize links players and bots to the
 * manager; StartMatch follows once enough mechs report ready, or from the fallback check.
 * ScheduleEndCondition then starts the repeating check that suits the mode, and that check calls
 * EndMatch or EndTeamMatch when its condition holds. The MatchEnd flag is shared by all of these
 * paths so that the ending runs once. Update keeps the match clock and ends a match that the
 * registry no longer lists.
 */
#include "arena/match_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "arena/match_seams.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace arena {

using lobby::MatchMode;
using lobby::MatchTeamMode;

// Gives nullptr both for an empty reference and for a player that is not a MatchParticipant, so
// callers test the result before using it.
MatchParticipant* AsParticipant(const lobby::MirrorLobby::PlayerRef& player) {
    return dynamic_cast<MatchParticipant*>(player.Get());
}

// The match must not be null. Registry, environment and bots are kept as plain pointers and must
// outlive the manager; bots may be null, and then the match has none. The fields are filled before
// participants and bots are handed this manager, so they can read them at once.
void MatchManager::Initialize(std::shared_ptr<lobby::MirrorLobby::Match> match, MatchRegistry& registry,
                              MatchEnvironment& environment, MatchBots* bots) {
    Match = std::move(match);
    _registry = &registry;
    _environment = &environment;
    _bots = bots;
    MatchId = Match->MatchId;
    MatchPlayerModeType = Match->MatchTeamMode;
    MatchType = Match->MatchMode;
    for (MatchParticipant* participant : Participants())
        participant->SetMatchManager(this);
    if (_bots)
        for (int i = 0; i < Match->BotCount; ++i)
            _bots->InitializeBot(*this, i);
    // Not cancelled when the match starts; CheckNotFillingMatch returns at once while the match is
    // active or ended.
    InvokeRepeating([this] { CheckNotFillingMatch(); }, Times.FirstCheck, Times.FallbackInterval);
}

// Built anew on each call from the current player list, so it follows players who join or leave.
// Entries that are not participants are left out, and the result can be shorter than that list.
std::vector<MatchParticipant*> MatchManager::Participants() const {
    std::vector<MatchParticipant*> out;
    if (Match && Match->Players)
        for (const auto& player : *Match->Players)
            if (MatchParticipant* participant = AsParticipant(player))
                out.push_back(participant);
    return out;
}

std::vector<MatchParticipant*> MatchManager::Watchers() const {
    std::vector<MatchParticipant*> out;
    if (!Match)
        return out;
    if (Match->Spectators)
        for (const auto& spectator : *Match->Spectators)
            if (MatchParticipant* participant = AsParticipant(spectator))
                out.push_back(participant);
    if (MatchParticipant* admin = AsParticipant(Match->Admin))
        out.push_back(admin);
    return out;
}

// Human mechs come first, then bots, dead ones included; callers that need the living must filter.
// A participant without a mech adds nothing.
std::vector<MatchMech*> MatchManager::Mechs() const {
    std::vector<MatchMech*> out;
    for (MatchParticipant* participant : Participants())
        if (MatchMech* mech = participant->ParticipantMech())
            out.push_back(mech);
    if (_bots)
        for (MatchMech* bot : _bots->ActiveBots())
            if (bot)
                out.push_back(bot);
    return out;
}

// Each mech counts once, however often it reports. With four participants, the fourth different
// mech starts the match.
void MatchManager::PlayerReadyToPlay(mech::PlayerMechController& mech) {
    for (const auto& ready : _ready)
        if (ready.Get() == &mech)
            return;
    // References to mechs that no longer exist are dropped first, or they would count as ready and
    // could start the match early.
    _ready.erase(std::remove_if(_ready.begin(), _ready.end(), [](const auto& r) { return !r.Valid(); }),
                 _ready.end());
    _ready.emplace_back(&mech);
    // At least, rather than exactly, as many: a participant may have left after other mechs
    // reported, which leaves more ready mechs than participants.
    if (!Active && Match && Match->Players && _ready.size() >= Participants().size())
        StartMatch();
}

void MatchManager::AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                                 bool penalized) {
    DeadPlayers.emplace_back(id, name, kills, score, penalized);
}

void MatchManager::AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                                   bool penalized) {
    LivingPlayers.emplace_back(id, name, kills, score, penalized);
}

void MatchManager::StartMatch() {
    // The ready count and the fallback check can both lead here. This flag is separate from
    // Active, which Update clears again, so a match cannot start a second time.
    if (_started)
        return;
    _started = true;
    Active = true;
    LivingPlayers.clear();
    DeadPlayers.clear();
    engine::Log::Info("Match " + MatchId + " started");
    for (MatchParticipant* participant : Participants())
        if (MatchMech* mech = participant->ParticipantMech())
            mech->TargetStartGame();
    if (_bots)
        _bots->StartMatch();
    // Comes last, so players and bots have been told of the start before any end check is
    // scheduled.
    ScheduleEndCondition();
}

// Picks by team mode first, then by match mode. Each handled pair returns; a pair that breaks out
// of the switch reaches the error at the bottom and gets no end check.
void MatchManager::ScheduleEndCondition() {
    const double first = Times.FirstCheck;
    switch (MatchPlayerModeType) {
    case MatchTeamMode::ALONE:
        switch (MatchType) {
        case MatchMode::LAST_STANDING:
        case MatchMode::TRAINING:
            // Training shares everything here with last standing except the energy cost.
            if (MatchType == MatchMode::LAST_STANDING)
                for (MatchParticipant* participant : Participants())
                    _environment->SpendEnergy(participant->ParticipantDatabaseId());
            _environment->SpawnBoosterBoxes(*this);
            _environment->SpawnBloodMoon(*this);
            InvokeRepeating([this] { LastStandEndGameCondition(); }, first, Times.EndCheckInterval);
            return;
        case MatchMode::QUORL_COLLECTION:
            _environment->StartQuorlTokens(*this);
            InvokeRepeating([this] { CollectQuorlEndGameConditionSingle(); }, first, Times.EndCheckInterval);
            return;
        case MatchMode::TUTORIAL:
            _environment->SpawnBoosterBoxes(*this);
            InvokeRepeating([this] { RespawnBoosterBoxes(); }, first, Times.TutorialBoxInterval);
            return;
        }
        break;
    case MatchTeamMode::TWO_PLAYERS_TEAM:
        return;
    case MatchTeamMode::THREE_PLAYERS_TEAM:
        if (MatchType == MatchMode::LAST_STANDING) {
            InvokeRepeating([this] { LastStandEndGameConditionBy3PlayersTeam(); }, first, Times.EndCheckInterval);
            return;
        }
        if (MatchType == MatchMode::QUORL_COLLECTION) {
            _environment->StartQuorlTokens(*this);
            InvokeRepeating([this] { CollectQuorlEndGameConditionByTeam(); }, first, Times.EndCheckInterval);
            return;
        }
        break;
    }
    engine::Log::Error("Match " + MatchId + ": no end condition for mode " +
                       std::to_string(static_cast<int>(MatchType)) + " and team mode " +
                       std::to_string(static_cast<int>(MatchPlayerModeType)));
}

// Sent to the participants' mechs only; bots receive no count.
void MatchManager::PublishLivingCount(uint16_t count) {
    for (MatchParticipant* participant : Participants())
        if (MatchMech* mech = participant->ParticipantMech())
            mech->SetCurrentPlayerNumber(count);
}

void MatchManager::LastStandEndGameCondition() {
    int count = 0;
    try {
        if (!MatchEnd) {
            for (MatchParticipant* participant : Participants())
                if (MatchMech* mech = participant->ParticipantMech(); mech && !mech->IsDead())
                    ++count;
            if (_bots)
                for (MatchMech* bot : _bots->ActiveBots())
                    if (bot && !bot->IsDead())
                        ++count;
        }
        PublishLivingCount(static_cast<uint16_t>(count));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Counting the living mechs failed: ") + e.what());
    }
    CurrentPlayersInMatchAlive = count;
    // Zero ends the match too, since the last mechs may all die between two checks. Two living
    // humans and one bot make 3 and play goes on; once two of them are dead the count is 1 and the
    // match ends.
    if (count <= 1)
        EndMatch();
}

void MatchManager::LastStandEndGameConditionBy3PlayersTeam() {
    int total = 0;
    // These are members and keep their values between checks, so each pass has to count from zero.
    WinnerTeam0Count = 0;
    WinnerTeam1Count = 0;
    try {
        for (MatchParticipant* participant : Participants()) {
            MatchMech* mech = participant->ParticipantMech();
            if (!mech || mech->IsDead())
                continue;
            ++total;
            if (mech->PlayerTeam() == 0)
                ++WinnerTeam0Count;
            else if (mech->PlayerTeam() == 1)
                ++WinnerTeam1Count;
        }
        PublishLivingCount(static_cast<uint16_t>(total));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Counting the living mechs failed: ") + e.what());
    }
    // A team wins when the other has nobody left. If both are empty in the same check, the first
    // branch decides and team 1 wins.
    if (WinnerTeam0Count == 0)
        EndTeamMatch(1);
    else if (WinnerTeam1Count == 0)
        EndTeamMatch(0);
}

void MatchManager::CollectQuorlEndGameConditionSingle() {
    if (MatchEnd)
        return;
    // Dead mechs are included, because Mechs does not filter them, so tokens they hold still enter
    // the decision. The match clock is passed along with the counts.
    std::vector<uint16_t> counts;
    for (MatchMech* mech : Mechs())
        counts.push_back(mech->QuorlCount());
    if (Quorl.SingleEnds(counts, MatchTimer))
        EndMatch();
}

void MatchManager::CollectQuorlEndGameConditionByTeam() {
    if (MatchEnd)
        return;
    // Bots collect for their team like anyone else.
    uint32_t team0 = 0, team1 = 0;
    for (MatchMech* mech : Mechs()) {
        if (mech->PlayerTeam() == 0)
            team0 += mech->QuorlCount();
        else if (mech->PlayerTeam() == 1)
            team1 += mech->QuorlCount();
    }
    // An empty result means that no team has won yet, and the next check asks again.
    if (std::optional<uint16_t> winner = Quorl.TeamWinner(team0, team1, MatchTimer))
        EndTeamMatch(*winner);
}

void MatchManager::RespawnBoosterBoxes() {
    // The tutorial has no winner: it lasts until its participants are gone, and this timer is
    // where that is noticed.
    if (Participants().empty()) {
        CancelInvoke();
        Active = false;
        _environment->RemoveMatch(*this, 0.0);
        return;
    }
    // Old boxes go before new ones come, so they do not pile up with each interval.
    _environment->RemoveBoosterBoxes(*this);
    _environment->SpawnBoosterBoxes(*this);
}

void MatchManager::CheckNotFillingMatch() {
    if (Active || MatchEnd)
        return;
    // Some mechs never reported ready: the match begins with the mechs that
    // exist, and a match with none is closed rather than left waiting.
    bool anyMech = false;
    for (MatchParticipant* participant : Participants())
        anyMech = anyMech || participant->ParticipantMech() != nullptr;
    if (anyMech) {
        StartMatch();
        return;
    }
    engine::Log::Warning("Match " + MatchId + " has no mech to start with. Closing");
    CancelInvoke();
    // Set before anyone is notified, so a call to EndMatch from here on returns at once and the
    // players are not sent a second ending.
    MatchEnd = true;
    if (Match)
        Match->MatchEnd = true;
    for (MatchParticipant* participant : Participants())
        participant->PlayerEndGame();
    for (MatchParticipant* watcher : Watchers())
        watcher->PlayerEndGame();
    _environment->RemoveMatch(*this, 3.0);
}

// Moves a leaving player from the living records to the dead ones. Records are matched by database
// id, and one already among the dead stays as it is. After the match has ended nothing changes, so
// the final placements hold.
void MatchManager::DisconnectLivingPlayer(MatchParticipant& player) {
    if (MatchEnd)
        return;
    const std::string id = player.ParticipantDatabaseId();
    for (const auto& dead : DeadPlayers)
        if (dead.Id == id)
            return;  // reported once
    auto living = std::find_if(LivingPlayers.begin(), LivingPlayers.end(), [&](const auto& r) { return r.Id == id; });
    if (living != LivingPlayers.end())
        LivingPlayers.erase(living);
    MatchMech* mech = player.ParticipantMech();
    // Appended last, which PlacementOrder reads as outlasting everyone recorded dead before.
    // Without a mech, kills and score are 0.
    DeadPlayers.emplace_back(id, player.ParticipantName(), mech ? mech->KillCount() : 0, mech ? mech->CurrentMmr() : 0,
                             false);
}

void MatchManager::EndMatch() {
    if (MatchEnd)
        return;
    // Set before any callback runs, so a nested call or a later check cannot run the ending twice.
    MatchEnd = true;
    if (Match)
        Match->MatchEnd = true;
    CancelInvoke();
    // Taken once, so the loops below go over the same participants even if the player list changes
    // on the way.
    const auto participants = Participants();
    // Survivors are placed in the order they are recorded: humans, then bots,
    // and in a Quorl match the most tokens first.
    std::vector<MatchMech*> survivors;
    for (MatchParticipant* participant : participants)
        if (MatchMech* mech = participant->ParticipantMech();
            mech && participant->ParticipantInMatch() && !mech->IsDead())
            survivors.push_back(mech);
    // Both lists are complete before the first SetLivingState call, so every IsDead test above
    // sees the state at the moment the match ended.
    std::vector<MatchMech*> livingBots;
    if (_bots)
        for (MatchMech* bot : _bots->ActiveBots())
            if (bot && !bot->IsDead())
                livingBots.push_back(bot);
    survivors.insert(survivors.end(), livingBots.begin(), livingBots.end());
    // The sort is stable, so equal counts keep humans ahead of bots: a human with 4, a human with
    // 7 and a bot with 7 become human 7, bot 7, human 4.
    if (MatchType == MatchMode::QUORL_COLLECTION)
        std::stable_sort(survivors.begin(), survivors.end(), [](const MatchMech* a, const MatchMech* b) {
            return a->QuorlCount() > b->QuorlCount();
        });
    for (MatchMech* mech : survivors)
        mech->SetLivingState(false);
    for (MatchMech* bot : livingBots)
        bot->SetDamageImmune();
    for (MatchParticipant* participant : participants) {
        if (participant->ParticipantInMatch())
            participant->PlayerEndGame();
        participant->LeaveMatchView();
    }
    // A separate loop, so every participant has been through the ending before the first scores
    // are assigned.
    for (MatchParticipant* participant : participants)
        participant->TargetAssignScores();
    _environment->AssignScores(*this);
    for (MatchParticipant* watcher : Watchers())
        watcher->PlayerEndGame();
    // A public match goes on to the ranking upload and is not removed by this function; a private
    // one is removed directly.
    if (Match && Match->PublicMatch)
        _environment->UploadRanking(*this);
    else
        _environment->RemoveMatch(*this, 3.0);
}

void MatchManager::EndTeamMatch(uint16_t winnerTeam) {
    if (MatchEnd)
        return;
    MatchEnd = true;
    CancelInvoke();
    const std::string teamName = "Team " + std::to_string(winnerTeam) + " Win";
    // Participants no longer in the match skip the result but still leave the match view.
    for (MatchParticipant* participant : Participants()) {
        if (participant->ParticipantInMatch())
            participant->PlayerTeamEndGame(teamName);
        participant->LeaveMatchView();
    }
    // Spectators and the admin are sent back to the lobby as well.
    for (MatchParticipant* watcher : Watchers())
        watcher->PlayerTeamEndGame(teamName);
    _environment->RemoveMatch(*this, 3.0);
}

void MatchManager::Update() {
    if (!Active)
        return;
    // Advances only while the match is active, so time spent waiting for mechs does not count
    // towards the Quorl limits.
    MatchTimer += World().DeltaTime();
    // Active is cleared first, so this branch runs once. If the match had already ended normally,
    // EndMatch returns at its MatchEnd test and nothing is repeated.
    if (_registry && !_registry->IsLive(MatchId)) {
        CancelInvoke();
        Active = false;
        EndMatch();
    }
}

// Best place first: the living in recorded order, then the dead in reverse, because whoever died
// last placed higher. With A and B living, and C dead before D, the order is A, B, D, C.
std::vector<mech::PlayerInGameStats> MatchManager::PlacementOrder() const {
    std::vector<mech::PlayerInGameStats> order = LivingPlayers;
    order.insert(order.end(), DeadPlayers.rbegin(), DeadPlayers.rend());
    return order;
}

}  // namespace arena
