/*
 * Runs the server's matches, each in a World of its own, and answers what the lobby and the match
 * managers ask of their host. Begin builds the World, the manager and the bots and adds them to
 * _running; Frame steps them all and then drops those whose removal time has come. Calls that need
 * a match's World are led back to its entry in _running, whose boxes and zone the bots read
 * through HostedBots. Questions about identity, ratings and stored data go to the web client, and
 * are answered with nothing when there is none.
 */
#include "app/match_hosting.h"

#include <algorithm>

#include "arena/arena_objects.h"
#include "arena/blood_moon_manager.h"
#include "arena/booster_box.h"
#include "arena/booster_controller.h"
#include "arena/booster_item.h"
#include "arena/bot_mech_controller.h"
#include "arena/bots_controller.h"
#include "arena/map.h"
#include "arena/maps_controller.h"
#include "arena/mech_in_match.h"
#include "arena/quorl.h"
#include "engine/core/log.h"
#include "lobby/player.h"
#include "mech/init_player.h"
#include "mech/stats.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "records/match_extensions.h"
#include "services/web_requests_manager.h"

namespace app {

using lobby::MirrorLobby::Match;

// The bots of one hosted match, and the match as they read it: the humans'
// mechs, the booster items lying and each mech's boosters, the boxes still
// standing and the blood moon's safe circle.
class HostedBots final : public arena::MatchBots, public arena::BotMatch {
public:
    // Keeps references to the box list and the zone, not copies, so what the match spawns later
    // shows up here; neither may move while the bots can still ask.
    HostedBots(arena::BotsController& bots, const std::vector<engine::Ref<engine::GameObject>>& boxes,
               const engine::Ref<arena::BloodMoonManager>& zone)
        : _bots(&bots), _boxes(boxes), _zone(zone) {}

    // Must be called before the bots start reading the match: without a manager, HumanMechs and
    // BoosterItems come back empty and Ended answers true.
    void SetManager(arena::MatchManager& manager) { _manager = &manager; }

    // arena::MatchBots
    void InitializeBot(arena::MatchManager& manager, int botIndex) override {
        arena::BotsController* bots = _bots.Get();
        if (!bots || !manager.Match)
            return;
        // The first human's rating, 0 when the match has none.
        int32_t mmr = 0;
        if (manager.Match->Players && !manager.Match->Players->empty())
            if (const auto* first =
                    dynamic_cast<const lobby::MirrorLobby::Player*>(manager.Match->Players->front().Get()))
                mmr = first->Mmr();
        // The bots take a 16-bit rating, so it is clamped instead of wrapped: 40000 becomes 32767,
        // where a plain cast would give -25536.
        bots->InitializeBot(*manager.Match, botIndex,
                            static_cast<int16_t>(std::clamp<int32_t>(mmr, INT16_MIN, INT16_MAX)));
    }
    void StartMatch() override {
        if (arena::BotsController* bots = _bots.Get())
            bots->StartMatch();
    }
    // The pointers returned lead into _mechs and hold only until the next call, which clears and
    // refills it.
    std::vector<arena::MatchMech*> ActiveBots() override {
        _mechs.clear();
        if (arena::BotsController* bots = _bots.Get())
            for (const auto& ref : bots->ActiveBots)
                if (arena::BotMechController* bot = ref.Get())
                    _mechs.emplace_back(bot->PlayerMechController);
        // Addresses are taken in a second pass, since emplace_back can reallocate _mechs and leave
        // earlier pointers dangling.
        std::vector<arena::MatchMech*> out;
        for (arena::MechInMatch& mech : _mechs)
            out.push_back(&mech);
        return out;
    }

    // arena::BotMatch
    std::vector<mech::PlayerMechController*> HumanMechs() const override {
        std::vector<mech::PlayerMechController*> out;
        arena::MatchManager* manager = _manager.Get();
        if (!manager || !manager->Match || !manager->Match->Players)
            return out;
        for (const auto& ref : *manager->Match->Players)
            if (auto* player = dynamic_cast<lobby::MirrorLobby::Player*>(ref.Get()))
                if (mech::PlayerMechController* mech = player->Mech().Get())
                    out.push_back(mech);
        return out;
    }
    // The items lying takeable, as the match lists them on its object.
    std::vector<engine::Transform*> BoosterItems() const override {
        std::vector<engine::Transform*> out;
        if (arena::MatchManager* manager = _manager.Get())
            for (arena::BoosterItem* item : arena::BoosterItemsOf(manager->GetGameObject()))
                out.push_back(&item->GetTransform());
        return out;
    }
    int16_t BoostersOf(const mech::PlayerMechController& mech) const override {
        // A null controller or one of another type gives null from the cast, and such a mech
        // counts as having no boosters.
        const auto* boosters = dynamic_cast<const arena::BoosterController*>(mech.BoosterController);
        return boosters ? boosters->Booster.Get() : int16_t{0};
    }
    std::vector<arena::BotBox> Boxes() const override {
        std::vector<arena::BotBox> out;
        for (const auto& ref : _boxes) {
            engine::GameObject* object = ref.Get();
            auto* box = object ? object->GetComponent<arena::BoosterBox>() : nullptr;
            // Broken boxes are not taken off the list until RemoveBoosterBoxes clears it, so they
            // are filtered out on each call.
            if (!box || box->Broken() || box->Life.Get() <= 0)
                continue;
            const auto* identity = object->GetComponent<net::NetworkIdentity>();
            // A box without an identity is reported with net id 0; MaxLife is clamped to 0..32767
            // to fit the narrower field.
            out.push_back(arena::BotBox{engine::Ref<engine::Transform>(&object->GetTransform()),
                                        box->Life.Get(),
                                        static_cast<int16_t>(std::clamp<int32_t>(box->MaxLife, 0, INT16_MAX)),
                                        identity ? identity->NetId() : 0u});
        }
        return out;
    }
    bool Ended() const override {
        arena::MatchManager* manager = _manager.Get();
        return !manager || manager->MatchEnd;
    }
    // The safe ground is a disc, so a straight line from anywhere leaves it
    // only when its far end lies outside.
    bool CrossesHazard(const engine::Vector3& from, const engine::Vector3& to) const override {
        (void)from;
        // No zone yet, or one that is not active, means no hazard anywhere.
        const arena::BloodMoonManager* zone = _zone.Get();
        return zone && zone->Active.Get() && zone->OutsideSafeGround(to);
    }

private:
    engine::Ref<arena::BotsController> _bots;
    engine::Ref<arena::MatchManager> _manager;
    // Refers into the RunningMatch, which lives on the heap, so its address stays the same when
    // _running grows or shrinks.
    const std::vector<engine::Ref<engine::GameObject>>& _boxes;
    const engine::Ref<arena::BloodMoonManager>& _zone;
    std::vector<arena::MechInMatch> _mechs;
};

// Defined here, where HostedBots is complete: the header only forward-declares it, and a
// unique_ptr needs the full type to delete it.
MatchHosting::RunningMatch::RunningMatch() = default;
MatchHosting::RunningMatch::~RunningMatch() = default;

MatchHosting::MatchHosting(engine::Clock& clock, engine::World& lobbyWorld, net::NetworkServer& server,
                           services::WebRequestsManager* web, std::shared_ptr<const mech::MechCatalogue> catalogue,
                           std::shared_ptr<const arena::MapCatalogue> maps, engine::TemplateRegistry& templates,
                           arena::MatchRegistry& registry)
    : _clock(clock),
      _lobbyWorld(lobbyWorld),
      _server(server),
      _web(web),
      _catalogue(std::move(catalogue)),
      _maps(std::move(maps)),
      _templates(templates),
      _registry(registry) {}

MatchHosting::~MatchHosting() = default;

// A map that fails to load is logged and the rest still goes ahead, so code that asks for map
// points must cope with none.
void MatchHosting::Begin(const std::shared_ptr<Match>& match) {
    auto running = std::make_unique<RunningMatch>();
    running->MatchId = match->MatchId;
    // The counter makes seeds differ even if the lobby's generator repeats a value: a draw of 8
    // gives 9 with counter 1 and 10 with counter 2.
    running->World = std::make_unique<engine::World>(_clock, _lobbyWorld.Rng().NextU64() ^ _nextSeed++);
    running->World->SetTemplateRegistry(&_templates);
    if (!arena::MapsController::LoadMatchMap(*running->World, _maps, match->MapIndex))
        engine::Log::Error("Match " + match->MatchId + ": its map " + std::to_string(match->MapIndex) +
                           " could not be built");
    engine::GameObject& object = running->World->CreateGameObject("Match " + match->MatchId);
    auto& manager = object.AddComponent<arena::MatchManager>();
    manager.Times = MatchTiming;
    manager.Quorl = Quorl;
    running->Manager = &manager;

    auto& bots = object.AddComponent<arena::BotsController>();
    bots.Catalogue = _catalogue;
    bots.Server = &_server;
    running->Bots = std::make_unique<HostedBots>(bots, running->Boxes, running->Zone);
    running->Bots->SetManager(manager);
    bots.Match = running->Bots.get();
    bots.Initialize();

    // Taken before the move, after which running is null; the object itself stays put, owned by
    // the entry in _running.
    HostedBots* seam = running->Bots.get();
    _running.push_back(std::move(running));
    // Comes last because Initialize receives this object as its environment, and a call back into
    // it can find the match only once it is in _running.
    manager.Initialize(match, _registry, *this, seam);
}

// Matches by address, and gives null for a manager that belongs to no running match, which callers
// must check.
MatchHosting::RunningMatch* MatchHosting::Find(const arena::MatchManager& manager) {
    for (auto& m : _running)
        if (m->Manager.Get() == &manager)
            return m.get();
    return nullptr;
}

void MatchHosting::Frame() {
    // Goes by index and rereads the size, so a Begin called from inside a World's frame may grow
    // _running without invalidating the loop.
    for (size_t i = 0; i < _running.size(); ++i)
        _running[i]->World->Frame();
    const double now = _clock.Now();
    _running.erase(std::remove_if(_running.begin(), _running.end(),
                                  [&](const auto& m) {
                                      // A negative RemoveAt means no removal is planned. A match
                                      // told at 100.0 to go in 3 seconds has 103.0: it stays at
                                      // 102.9 and goes at the first frame from 103.0 on.
                                      if (m->RemoveAt < 0.0 || now < m->RemoveAt)
                                          return false;
                                      engine::Log::Info("Match " + m->MatchId + " removed");
                                      return true;
                                  }),
                   _running.end());
}

engine::GameObject* MatchHosting::SpawnPlayerMech(lobby::MirrorLobby::Player& player,
                                                  const mech::ClientLoadout& loadout) {
    const auto& match = player.CurrentMatch.Get();
    if (!match)
        return nullptr;
    auto it = std::find_if(_running.begin(), _running.end(), [&](const auto& m) { return m->MatchId == match->MatchId; });
    if (it == _running.end() || !(*it)->Manager.Valid())
        return nullptr;
    RunningMatch& running = **it;
    arena::MapsController* maps = arena::MapsController::Of(*running.World);
    engine::Transform* start = nullptr;
    if (maps)
        start = match->MatchTeamMode == lobby::MatchTeamMode::ALONE
                    ? maps->GetInitialPosition(match->MapIndex, player.PlayerIndex.Get())
                    : maps->GetTeamInitialPosition(match->MapIndex, player.PlayerIndex.Get());
    mech::MechSpawn spawn;
    spawn.Owner = player.ConnectionToClient();
    spawn.MatchKey = lobby::MatchExtensions::ToGuid(match->MatchId);
    spawn.MatchId = match->MatchId;
    // Without a start point the spawn keeps its default position and rotation, and the mech is
    // still asked for.
    if (start) {
        spawn.Position = start->Position();
        spawn.Rotation = start->Rotation();
    }
    spawn.Parent = &running.Manager->GetTransform();
    return mech::SpawnHumanMech(_server, *_catalogue, loadout, spawn);
}

void MatchHosting::DestroyMech(engine::GameObject& mech) { _server.Destroy(mech); }

void MatchHosting::SpawnBoosterBoxes(arena::MatchManager& manager) {
    // Each lookup passes null on to the next, so an unknown match, a missing map or a map without
    // box positions all end in the one check below.
    RunningMatch* running = Find(manager);
    arena::MapsController* maps = running ? arena::MapsController::Of(*running->World) : nullptr;
    arena::Map* map = maps ? maps->GetMap(manager.Match->MapIndex) : nullptr;
    engine::Transform* points = map ? map->BoxPositions.Get() : nullptr;
    if (!points)
        return;
    const net::Guid key = lobby::MatchExtensions::ToGuid(manager.MatchId);
    for (size_t i = 0; i < points->ChildCount(); ++i) {
        engine::Transform* point = points->GetChild(i);
        engine::GameObject& box = arena::BuildBoosterBoxObject(*running->World, &manager.GetTransform());
        box.GetTransform().SetPosition(point->Position());
        box.GetTransform().SetRotation(point->Rotation());
        box.GetComponent<arena::BoosterBox>()->ActiveEnergyBox(key);
        // Only boxes the server accepted are listed, and so only these are seen by the bots and
        // destroyed by RemoveBoosterBoxes.
        if (_server.Spawn(box))
            running->Boxes.emplace_back(&box);
    }
}

void MatchHosting::RemoveBoosterBoxes(arena::MatchManager& manager) {
    RunningMatch* running = Find(manager);
    if (!running)
        return;
    for (auto& box : running->Boxes)
        if (engine::GameObject* object = box.Get())
            _server.Destroy(*object);
    running->Boxes.clear();
}

void MatchHosting::SpawnBloodMoon(arena::MatchManager& manager) {
    RunningMatch* running = Find(manager);
    if (!running)
        return;
    engine::GameObject& object = arena::BuildBloodMoonObject(*running->World, &manager.GetTransform());
    auto* zone = object.GetComponent<arena::BloodMoonManager>();
    // Zone here is the hosting's settings, while running->Zone below is the live component. The
    // settings are copied in before StartDamageAreaZone sets the zone going.
    zone->IntervalTime = Zone.FirstPause;
    zone->CurrentSize = Zone.StartSize;
    // The cast drops any fraction: a start size of 30.9 leaves CurrentSize at 30.9 but SizeToGo at
    // 30.
    zone->SizeToGo.Set(static_cast<int32_t>(Zone.StartSize));
    zone->StopPositions = Zone.StopPositions;
    zone->TimesToWait = Zone.TimesToWait;
    object.GetComponent<arena::BloodMoonArea>()->DamagePercent = Zone.DamagePercent;
    zone->StartDamageAreaZone(lobby::MatchExtensions::ToGuid(manager.MatchId), manager);
    _server.Spawn(object);
    running->Zone = zone;
}

// Tokens use the same points as the booster boxes; a map without them gets no spawner.
void MatchHosting::StartQuorlTokens(arena::MatchManager& manager) {
    RunningMatch* running = Find(manager);
    arena::MapsController* maps = running ? arena::MapsController::Of(*running->World) : nullptr;
    arena::Map* map = maps ? maps->GetMap(manager.Match->MapIndex) : nullptr;
    engine::Transform* points = map ? map->BoxPositions.Get() : nullptr;
    if (!points) {
        engine::Log::Error("Match " + manager.MatchId + ": its map has no points for Quorl tokens");
        return;
    }
    auto& spawner = manager.GetGameObject().AddComponent<arena::QuorlSpawner>();
    spawner.Server = &_server;
    spawner.MatchKey = lobby::MatchExtensions::ToGuid(manager.MatchId);
    for (size_t i = 0; i < points->ChildCount(); ++i)
        spawner.Points.emplace_back(points->GetChild(i));
    spawner.Begin();
}

void MatchHosting::SpendEnergy(const std::string& playerDatabaseId) {
    if (_web && !playerDatabaseId.empty())
        _web->DecreaseEnergy(playerDatabaseId);
}

void MatchHosting::StealMMR(mech::Stats& killer, mech::Stats& dead) {
    // The step count reads the start-of-match ratings, so it does not drift with the match.
    const int32_t amount = services::MMRToSteal(Ratings, killer.Rules().MMR, dead.Rules().MMR);
    // The amount is applied to the current ratings: with starts of 1000 and 1200 and current
    // values of 1010 and 1190, it is worked out from the first pair and changes the second.
    const auto [killerMMR, deadMMR] =
        services::AfterSteal(killer.Rules().CurrentMMR(), dead.Rules().CurrentMMR(), amount);
    killer.SetNetworkCurrentMMR(killerMMR);
    dead.SetNetworkCurrentMMR(deadMMR);
}

void MatchHosting::AssignScores(arena::MatchManager& manager) {
    services::ServerAssignScores(Ratings, manager.MatchType, manager.MatchPlayerModeType, manager.LivingPlayers,
                                 manager.DeadPlayers);
}

void MatchHosting::UploadRanking(arena::MatchManager& manager) {
    if (!_web) {
        RemoveMatch(manager, 3.0);
        return;
    }
    const std::string matchId = manager.MatchId;
    // The answer can come after the manager is gone, so the callback holds a copy of the id and
    // searches _running again; a match already removed is simply not found. A RemoveAt that is
    // already set is kept. The callback also captures this, so the hosting must outlive the
    // request.
    _web->UploadRanking(matchId, manager.LivingPlayers, manager.DeadPlayers, {},
                        [this, matchId](services::DeliveryOutcome) {
                            // Delivered, or kept in the outbox to be sent again: either way the match can go.
                            for (auto& m : _running)
                                if (m->MatchId == matchId && m->RemoveAt < 0.0)
                                    m->RemoveAt = _clock.Now() + 3.0;
                        });
}

// Only marks the time; Frame does the erasing. A manager can thus call this during its own frame
// without its World being destroyed under it. A second call replaces the earlier time.
void MatchHosting::RemoveMatch(arena::MatchManager& manager, double delaySeconds) {
    if (RunningMatch* running = Find(manager))
        running->RemoveAt = _clock.Now() + delaySeconds;
}

// With no web client, done is called before this returns; otherwise it is left to the client's
// callback, so callers must be ready for both.
void MatchHosting::ConfirmIdentity(const std::string& ticket, Asker asker,
                                   std::function<void(std::optional<lobby::ConfirmedPlayer>)> done) {
    if (!_web) {
        done(std::nullopt);
        return;
    }
    _web->RedeemIdentityTicket(ticket, asker, [done](std::optional<services::ConfirmedIdentity> identity) {
        if (!identity) {
            done(std::nullopt);
            return;
        }
        done(lobby::ConfirmedPlayer{identity->id, identity->username, identity->isRoomManager});
    });
}

void MatchHosting::GetMMR(const std::string& playerDatabaseId, Asker asker,
                          std::function<void(std::optional<lobby::PlayerRating>)> done) {
    if (!_web) {
        done(std::nullopt);
        return;
    }
    // An empty answer is passed on as empty, so the caller can tell a missing rating from a rating
    // of 0.
    _web->GetMMR(playerDatabaseId, asker, [done](std::optional<services::MMROfId> rating) {
        if (!rating) {
            done(std::nullopt);
            return;
        }
        done(lobby::PlayerRating{rating->score, rating->rank});
    });
}

void MatchHosting::GetStoredData(const std::string& playerDatabaseId, Asker asker,
                                 std::function<void(std::optional<mech::StoredData>)> done) {
    if (!_web) {
        done(std::nullopt);
        return;
    }
    _web->GetStoredDataOfUser(playerDatabaseId, asker, std::move(done));
}

void MatchHosting::BanPlayer(const std::string& playerDatabaseId, const std::string& playerName) {
    if (_web)
        _web->BanPlayer(playerDatabaseId, playerName);
}

void MatchHosting::DisableAccount(const std::string& playerDatabaseId, const std::string& playerName) {
    if (_web)
        _web->DisableAccount(playerDatabaseId, playerName);
}

}  // namespace app
