// Every lobby command a client can send, forged: each is refused at the
// boundary, and the server and an honest match beside it carry on.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arena/match_manager.h"
#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "lobby/match_maker.h"
#include "lobby/mirror_players_controller.h"
#include "lobby/player.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/memory_transport.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"
#include "tests/support/net_rig.h"

namespace lobby {
namespace {

using MirrorLobby::Player;

// Real clients talk to a real server over an in-memory network, and the tests look at the state
// the server ends up with. LobbyRig builds the server's world and lobby, with fakes for the web
// services and for spawning mechs, and Identified takes a client to the point where its lobby
// commands count. Messages travel only while the rig steps, 0.02 s at a time, so commands are
// followed by Step before a result is read. Player reaches the fakes through static pointers,
// which belong to the rig built last.
struct Side {
    engine::ManualClock Clock;
    // Declared after Clock because its initializer uses it, and members are initialised in order
    // of declaration.
    std::unique_ptr<engine::World> World = std::make_unique<engine::World>(Clock, 5);
};

// Confirms a ticket "ok:<id>" as the account <id>; anything else is unknown.
class FakeServices : public LobbyServices {
public:
    std::vector<std::string> Banned, Disabled;
    std::map<std::string, int32_t> Ratings;  // an account not listed is rated 1000
    // Answers inside the call. "ok:7" yields the id "7" and the name "user-7"; the last field is
    // true only for ids that begin with "admin", which the case of the second identify tries to
    // use.
    void ConfirmIdentity(const std::string& ticket, Asker,
                         std::function<void(std::optional<ConfirmedPlayer>)> done) override {
        if (ticket.rfind("ok:", 0) != 0) return done(std::nullopt);
        const std::string id = ticket.substr(3);
        done(ConfirmedPlayer{id, "user-" + id, id.rfind("admin", 0) == 0});
    }
    void GetMMR(const std::string& id, Asker,
                std::function<void(std::optional<PlayerRating>)> done) override {
        const auto rated = Ratings.find(id);
        done(PlayerRating{rated == Ratings.end() ? 1000 : rated->second, 1});
    }
    // Every account owns mech 1 (a Beast body), parts 2 to 5 and the creature "v-1", all at level 3.
    // With HoldStoredData the replies wait for ReleaseStoredData, as a slow service's would.
    void GetStoredData(const std::string&, Asker asker,
                       std::function<void(std::optional<mech::StoredData>)> done) override {
        // Captures by value because a held reply runs long after this call has returned. The asker
        // is tested when the reply runs, not when it is made, so an answer for an asker that has
        // gone is dropped.
        auto reply = [asker, done] {
            if (asker.Valid()) done(OwnedByEveryone());
        };
        if (HoldStoredData)
            _held.push_back(reply);
        else
            reply();
    }
    void ReleaseStoredData() {
        // The list is emptied before the replies run, so a reply that asks for data again is held
        // in a new list and does not disturb this loop.
        for (auto& reply : std::exchange(_held, {})) reply();
    }
    // Builds new records at each call, so no two replies share the objects behind the pointers.
    // SendLoadout names the same ids, levels and types; change both together, or the unedited
    // loadout no longer matches what the account owns.
    static mech::StoredData OwnedByEveryone() {
        using mech::PartRaceFilter;
        using mech::PartTypeFilter;
        mech::StoredData stored;
        auto body = std::make_shared<mech::PartGenericInfo>(PartTypeFilter::BODY, PartRaceFilter::Beast, 1);
        stored.StoredMechs.push_back(std::make_shared<mech::CustomMechInfo>(1, "mech", 3, body, "v-1", 2, 3, 4, 5));
        for (const auto& [id, type] : {std::pair{2, PartTypeFilter::LEFT_ARM}, std::pair{3, PartTypeFilter::RIGHT_ARM},
                                       std::pair{4, PartTypeFilter::SHOULDER}, std::pair{5, PartTypeFilter::TAIL}})
            stored.StoredParts.push_back(std::make_shared<mech::CustomInfo>(id, 3, 1, type, PartRaceFilter::Beast));
        stored.StoredVorpels.push_back(std::make_shared<mech::VorpelInfo>("v-1", "pilot", "0x00", 10, 8, 10, 10, "Beast"));
        return stored;
    }
    bool HoldStoredData = false;
    void BanPlayer(const std::string& id, const std::string&) override { Banned.push_back(id); }
    void DisableAccount(const std::string& id, const std::string&) override { Disabled.push_back(id); }

private:
    std::vector<std::function<void()>> _held;
};

// Counts spawns and keeps the last loadout. Without BuildIn no mech is made and the spawn returns
// null, which is enough for tests that only ask whether a spawn took place and with which parts.
class FakeHost : public MatchHost {
public:
    int Spawns = 0, Destroyed = 0;
    mech::ClientLoadout Spawned;
    // Set, each spawn builds a bare mech (hub and stats) there, so a later loadout meets a present mech.
    engine::World* BuildIn = nullptr;
    // In order of spawning. DestroyMech leaves the entry in place, so an entry may be used only
    // while its mech is alive.
    std::vector<engine::GameObject*> Mechs;
    engine::GameObject* SpawnPlayerMech(Player&, const mech::ClientLoadout& loadout) override {
        ++Spawns;
        Spawned = loadout;
        if (!BuildIn)
            return nullptr;
        auto& object = BuildIn->CreateGameObject("Mech");
        object.AddComponent<mech::Stats>();
        object.AddComponent<mech::PlayerMechController>();
        Mechs.push_back(&object);
        return &object;
    }
    void DestroyMech(engine::GameObject& mech) override {
        ++Destroyed;
        if (BuildIn)
            BuildIn->Destroy(&mech);
    }
};

class LobbyRig : public testsupport::NetRig<Side> {
public:
    // The factory, the fakes and the version are all in place before Start, so the first
    // connection already finds them.
    LobbyRig() {
        Server = &ServerWorld().AddSystem(std::make_unique<net::NetworkServer>(_network.CreateServer()));
        Server->PlayerFactory = [this](net::ConnectionId) { return &MirrorLobby::BuildPlayerObject(ServerWorld()); };
        auto& shell = ServerWorld().CreateGameObject("Lobby");
        Maker = &shell.AddComponent<MatchMaker>();
        Players = &shell.AddComponent<MirrorPlayersController>();
        Players->RequestDisableAccount = [this](Player& p) { Services.DisableAccount(p.PlayerDatabaseId.Get(), ""); };
        Player::Services = &Services;
        Player::Host = &Host;
        Player::ServerVersion = "1.0";
        EXPECT_TRUE(Server->Start(0));
        Step();
    }
    ~LobbyRig() {
        // Services and Host are members of this rig, so the static pointers must not outlive it.
        // They are cleared before the server stops, hence player code that runs during the stop
        // meets null here.
        Player::Services = nullptr;
        Player::Host = nullptr;
        Server->Stop();
    }

    // The result is the client's position in Clients, the handle the other helpers take. Five
    // steps leave time for the connection and for the player object to reach the client.
    size_t AddClient() {
        auto& client = AddClientSide(_network.CreateClient());
        client.RegisterSpawnHandler(Player::kTemplateId,
                                    [](engine::World& w) { return &MirrorLobby::BuildPlayerObject(w); });
        EXPECT_TRUE(client.Connect("", Server->Port()));
        Step(5);
        return Clients.size() - 1;
    }
    // This is the client's own copy: commands are called on it, and its synchronised fields lag
    // behind the server until the rig has stepped. Null while the client has no player.
    Player* OnClient(size_t i) const {
        net::NetworkIdentity* identity = Clients.at(i)->LocalPlayer();
        return identity ? identity->GetComponent<Player>() : nullptr;
    }
    // Finds the connection by position, so the index fits a client only while the connections
    // stand in order of joining and no earlier one has closed. After a drop, later clients move
    // down by one.
    Player* OnServer(size_t i) const {
        const auto connections = Server->Connections();
        if (i >= connections.size()) return nullptr;
        net::NetworkIdentity* identity = Server->PlayerOf(connections[i]);
        return identity ? identity->GetComponent<Player>() : nullptr;
    }
    // A client identified as account `id` (and its rating fetched).
    size_t Identified(const std::string& id) {
        const size_t i = AddClient();
        // The ticket names the same id as the argument, since a confirmed ticket for another
        // account closes the connection. The rating is requested after the steps that let the
        // confirmation arrive.
        OnClient(i)->CmdSetPlayerInitialInfo("name-" + id, id, false, "ok:" + id);
        Step(3);
        OnClient(i)->CmdGetMMR();
        Step(3);
        return i;
    }

    FakeServices Services;
    FakeHost Host;
    MatchMaker* Maker = nullptr;
    MirrorPlayersController* Players = nullptr;

private:
    net::MemoryNetwork _network;
};

// An honest public match of two, which every attack must leave alone.
struct Bystanders {
    // Built before the client under test, so host and joiner are clients 0 and 1. Both are rated
    // 1000 and ask for the same modes, so the search puts the joiner into the host's match.
    explicit Bystanders(LobbyRig& rig) {
        host = rig.Identified("host");
        rig.OnClient(host)->CmdHostGame(true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
        rig.Step(3);
        joiner = rig.Identified("joiner");
        rig.OnClient(joiner)->CmdSearchGame(MatchMode::LAST_STANDING, MatchTeamMode::ALONE);
        rig.Step(3);
        matchId = rig.OnServer(host)->MatchId.Get();
    }
    void ExpectUntouched(LobbyRig& rig) const {
        auto match = rig.Maker->FindMatch(matchId);
        // A failed assertion here leaves only this function; the calling test goes on with its
        // next case.
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->Players->size(), 2u);
        EXPECT_FALSE(match->InMatch);
        EXPECT_TRUE(rig.Clients[host]->IsConnected());
        EXPECT_TRUE(rig.Clients[joiner]->IsConnected());
    }
    size_t host = 0, joiner = 0;
    std::string matchId;
};

// The attacker hosts a private match of its own and begins it, so it may send its loadout.
void InOwnBegunMatch(LobbyRig& rig, Player& attacker) {
    attacker.CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
    rig.Step(3);
    // Ready goes first because the start needs every player ready, and this match has just the
    // one. The identifier on the next line comes from the client's copy, which the steps above
    // have brought up to date.
    attacker.CmdReadyPlayerCountUpdated(true);
    attacker.CmdStartMatchByCommand(attacker.MatchId.Get());
    rig.Step(3);
}

// The account's own loadout as its garage sends it, changed by `edit`.
void SendLoadout(Player& attacker, const std::function<void(mech::ClientLoadout&)>& edit = {}) {
    using mech::PartRaceFilter;
    using mech::PartTypeFilter;
    auto part = [](int32_t id, uint16_t level, PartTypeFilter type) {
        return std::make_shared<mech::CustomInfo>(id, level, 1, type, PartRaceFilter::Beast);
    };
    mech::ClientLoadout loadout{part(1, 3, PartTypeFilter::BODY),
                                std::make_shared<mech::VorpelInfo>("v-1", "pilot", "0x00", 10, 8, 10, 10, "Beast"),
                                part(2, 3, PartTypeFilter::LEFT_ARM), part(3, 3, PartTypeFilter::RIGHT_ARM),
                                part(4, 3, PartTypeFilter::SHOULDER), part(5, 3, PartTypeFilter::TAIL)};
    // The edit comes last and works on records made for this call, so it changes what is sent and
    // nothing else. An empty function sends the loadout unchanged.
    if (edit) edit(loadout);
    attacker.CmdInitializePlayer(loadout.Body, loadout.Pilot, loadout.LeftArm, loadout.RightArm, loadout.Shoulder,
                                 loadout.Tail);
}

// Refused when the stored data came: nothing spawned, and the sender charged like any refused command.
void ExpectLoadoutRefused(LobbyRig& rig, size_t client) {
    EXPECT_EQ(rig.Host.Spawns, 0);
    // Counts for the whole server since the rig was built, so exactly 1 also shows that no earlier
    // command of the case was refused for its arguments.
    EXPECT_EQ(rig.Server->Counters().RefusedArguments, 1u);
    EXPECT_TRUE(rig.Clients[client]->IsConnected());
}

struct Attack {
    const char* Name;
    // Runs the attack from a connection that has been through `identified` first.
    bool Identified;
    // Gets the client's copy of the player, while Check gets the server's, so the result is judged
    // by what the server holds.
    std::function<void(LobbyRig&, Player& attacker, const Bystanders&)> Send;
    std::function<void(LobbyRig&, Player* server, size_t client, const Bystanders&)> Check;
};

TEST(LobbyBoundary, ForgedCommandsAreRefusedAndNothingElseChanges) {
    const Attack attacks[] = {
        {"a command before the identity is confirmed", false,
         [](LobbyRig&, Player& a, const Bystanders&) {
             a.CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
             a.CmdSearchGame(MatchMode::LAST_STANDING, MatchTeamMode::ALONE);
             a.CmdSearchGameToSpectate();
         },
         [](LobbyRig& rig, Player* s, size_t, const Bystanders&) {
             // The one match is the bystanders'; several cases below count from it in the same
             // way.
             EXPECT_EQ(rig.Maker->Matches().size(), 1u);
             EXPECT_FALSE(s->Searching());
             EXPECT_EQ(s->CurrentMatch.Get(), nullptr);
         }},
        {"a ticket the web service does not confirm", false,
         [](LobbyRig&, Player& a, const Bystanders&) { a.CmdSetPlayerInitialInfo("x", "7", false, "forged"); },
         [](LobbyRig& rig, Player*, size_t c, const Bystanders&) {
             rig.Step(60);  // the server closes the connection itself after its message
             EXPECT_FALSE(rig.Clients[c]->IsConnected());
         }},
        {"a confirmed ticket of another account", false,
         [](LobbyRig&, Player& a, const Bystanders&) { a.CmdSetPlayerInitialInfo("x", "victim", false, "ok:me"); },
         [](LobbyRig& rig, Player* s, size_t c, const Bystanders&) {
             // Read before the 60 steps, because the connection closes during them and the player
             // goes with it.
             EXPECT_FALSE(s->IdentityConfirmed());
             rig.Step(60);
             EXPECT_FALSE(rig.Clients[c]->IsConnected());
         }},
        {"a name with control characters", false,
         [](LobbyRig&, Player& a, const Bystanders&) { a.CmdSetPlayerInitialInfo("bad\nname", "8", false, "ok:8"); },
         [](LobbyRig&, Player* s, size_t, const Bystanders&) { EXPECT_FALSE(s->IdentityConfirmed()); }},
        {"a second identify", true,
         [](LobbyRig&, Player& a, const Bystanders&) { a.CmdSetPlayerInitialInfo("again", "other", true, "ok:admin"); },
         [](LobbyRig& rig, Player* s, size_t c, const Bystanders&) {
             EXPECT_EQ(s->PlayerDatabaseId.Get(), "attacker");
             EXPECT_FALSE(s->IsRoomManager());
             EXPECT_TRUE(rig.Players->IsListed(*s));
             EXPECT_TRUE(rig.Services.Disabled.empty());  // never refused because of itself
             EXPECT_TRUE(rig.Clients[c]->IsConnected());
         }},
        {"modes outside the enumerations and two-player teams", true,
         [](LobbyRig&, Player& a, const Bystanders&) {
             // Each line is to be refused for a reason of its own: a mode outside its enumeration,
             // a team mode outside its own, two-player teams, training with teams, and a search
             // for the tutorial.
             a.CmdHostGame(true, static_cast<MatchMode>(9), MatchTeamMode::ALONE, true, true, 0);
             a.CmdHostGame(true, MatchMode::LAST_STANDING, static_cast<MatchTeamMode>(-3), true, true, 0);
             a.CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::TWO_PLAYERS_TEAM, true, true, 0);
             a.CmdHostGame(false, MatchMode::TRAINING, MatchTeamMode::THREE_PLAYERS_TEAM, true, true, 0);
             a.CmdSearchGame(MatchMode::TUTORIAL, MatchTeamMode::ALONE);
         },
         [](LobbyRig& rig, Player* s, size_t, const Bystanders&) {
             EXPECT_EQ(rig.Maker->Matches().size(), 1u);
             EXPECT_EQ(s->CurrentMatch.Get(), nullptr);
         }},
        {"hosting without playing and without the right", true,
         [](LobbyRig&, Player& a, const Bystanders&) {
             // The fourth argument, true in the other calls, is false here: the host would not
             // play in the match.
             a.CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, false, true, 0);
         },
         [](LobbyRig& rig, Player*, size_t, const Bystanders&) { EXPECT_EQ(rig.Maker->Matches().size(), 1u); }},
        {"a wider rating window than the server offered", true,
         [](LobbyRig&, Player& a, const Bystanders&) {
             a.CmdHostGame(true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 1000000);
         },
         [](LobbyRig& rig, Player* s, size_t, const Bystanders&) {
             // The command is not refused: the match opens as the second one, but the million sent
             // for the window is replaced by 0.
             ASSERT_EQ(rig.Maker->Matches().size(), 2u);
             EXPECT_EQ(rig.Maker->StageOf(s->MatchId.Get())->ExtraMMRAllowed(), 0);
         }},
        {"a second membership", true,
         [](LobbyRig& rig, Player& a, const Bystanders& b) {
             // This first match is legitimate and needs the steps to take effect. The four
             // commands after it each try for a second place, so the count must stay at two: this
             // match and the bystanders'.
             a.CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
             rig.Step(3);
             a.CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
             a.CmdSearchGame(MatchMode::LAST_STANDING, MatchTeamMode::ALONE);
             a.CmdSearchGameToSpectateById(b.matchId);
             a.CmdJoinToPrivateMatch(b.matchId);
         },
         [](LobbyRig& rig, Player* s, size_t, const Bystanders& b) {
             EXPECT_EQ(rig.Maker->Matches().size(), 2u);
             EXPECT_FALSE(s->Searching());
             EXPECT_FALSE(rig.Maker->FindMatch(b.matchId)->Spectators->size());
         }},
        {"malformed and guessed match identifiers", true,
         [](LobbyRig& rig, Player& a, const Bystanders& b) {
             // Odd strings and plausible codes alike, none naming a live match. The lookups by
             // join and by spectate draw on the same limit, which is why failed joins also block
             // the spectate command below.
             for (const char* id : {"<script>", "", "abcde", "ZZZZZ", "YYYYY", "XXXXX", "WWWWW"}) {
                 a.CmdJoinToPrivateMatch(id);
                 rig.Step(2);
             }
             // Rate-limited now: even a live identifier is not looked up.
             a.CmdSearchGameToSpectateById(b.matchId);
         },
         [](LobbyRig& rig, Player* s, size_t, const Bystanders& b) {
             EXPECT_EQ(s->CurrentMatch.Get(), nullptr);
             EXPECT_TRUE(rig.Maker->FindMatch(b.matchId)->Spectators->empty());
         }},
        {"starting, kicking and banning in another's match", true,
         [](LobbyRig&, Player& a, const Bystanders& b) {
             // The sender is in no match at all. That the bystanders' match has neither begun nor
             // lost a player is checked after each case, so the check here looks only at bans.
             a.CmdStartMatchByCommand(b.matchId);
             a.CmdKickPlayer(1);
             a.CmdBanPlayer(2);
         },
         [](LobbyRig& rig, Player*, size_t, const Bystanders&) { EXPECT_TRUE(rig.Services.Banned.empty()); }},
        {"a mech outside a begun match, and watching nothing", true,
         [](LobbyRig&, Player& a, const Bystanders&) {
             a.CmdInitializePlayer(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
             a.CmdInitializeSpectator();
         },
         [](LobbyRig& rig, Player* s, size_t, const Bystanders&) {
             EXPECT_EQ(rig.Host.Spawns, 0);
             EXPECT_FALSE(s->InMatch.Get());
         }},
        {"a part the player does not own", true,
         [](LobbyRig& rig, Player& a, const Bystanders&) {
             InOwnBegunMatch(rig, a);
             // The stored part ids are 2 to 5, so 99 belongs to nobody.
             SendLoadout(a, [](mech::ClientLoadout& l) { l.LeftArm->DatabaseId = 99; });
         },
         [](LobbyRig& rig, Player*, size_t c, const Bystanders&) { ExpectLoadoutRefused(rig, c); }},
        {"an owned part id naming another catalogue part", true,
         [](LobbyRig& rig, Player& a, const Bystanders&) {
             InOwnBegunMatch(rig, a);
             SendLoadout(a, [](mech::ClientLoadout& l) {
                 // The id stays 5, which the account owns, but the description says 7 where the
                 // stored part has 1. An owned id is therefore not enough; the part it names must
                 // match too.
                 l.Tail->Part = std::make_shared<mech::PartGenericInfo>(mech::PartTypeFilter::TAIL,
                                                                        mech::PartRaceFilter::Beast, 7);
             });
         },
         [](LobbyRig& rig, Player*, size_t c, const Bystanders&) { ExpectLoadoutRefused(rig, c); }},
        {"a creature the player does not own", true,
         [](LobbyRig& rig, Player& a, const Bystanders&) {
             InOwnBegunMatch(rig, a);
             SendLoadout(a, [](mech::ClientLoadout& l) { l.Pilot->VorpelId = "v-2"; });
         },
         [](LobbyRig& rig, Player*, size_t c, const Bystanders&) { ExpectLoadoutRefused(rig, c); }},
        {"forged levels and pilot stats", true,
         [](LobbyRig& rig, Player& a, const Bystanders&) {
             InOwnBegunMatch(rig, a);
             SendLoadout(a, [](mech::ClientLoadout& l) {
                 // Ids and parts are left alone, so this loadout is accepted, unlike the three
                 // cases before it. Only the values that the server takes from the stored data are
                 // altered: 30 against a stored level of 3, and "Bird" against "Beast".
                 for (auto* part : {&l.Body, &l.LeftArm, &l.RightArm, &l.Shoulder, &l.Tail}) (*part)->CustomLvl = 30;
                 *l.Pilot->Stats = mech::PartStats{30, 30, 30, 30};
                 l.Pilot->Class = "Bird";
             });
         },
         [](LobbyRig& rig, Player*, size_t, const Bystanders&) {
             // The mech is the stored one: levels, stats and class come from the web service.
             ASSERT_EQ(rig.Host.Spawns, 1);
             const mech::ClientLoadout& spawned = rig.Host.Spawned;
             for (const auto* part : {&spawned.Body, &spawned.LeftArm, &spawned.RightArm, &spawned.Shoulder,
                                      &spawned.Tail})
                 EXPECT_EQ((*part)->CustomLvl, 3);
             EXPECT_EQ(*spawned.Pilot->Stats, (mech::PartStats{10, 8, 10, 10}));
             EXPECT_EQ(spawned.Pilot->Class, "Beast");
         }},
        {"a loadout whose stored data comes after the player left its match", true,
         [](LobbyRig& rig, Player& a, const Bystanders&) {
             InOwnBegunMatch(rig, a);
             // Set before the loadout is sent, so the reply is still pending when the player
             // leaves. The connection stays open, so the asker can still be there when the reply
             // is released; the server has to notice that the match is gone.
             rig.Services.HoldStoredData = true;
             SendLoadout(a);
             rig.Step(3);
             a.CmdDisconnectGame();
             rig.Step(3);
             rig.Services.ReleaseStoredData();
         },
         [](LobbyRig& rig, Player*, size_t, const Bystanders&) { EXPECT_EQ(rig.Host.Spawns, 0); }},
        {"an oversized creature record", true,
         [](LobbyRig&, Player& a, const Bystanders&) {
             auto vorpel = std::make_shared<mech::VorpelInfo>("v", "n", std::string(5000, 'f'), 1, 1, 1, 1, "Beast");
             a.CmdSetVorpelInfo(vorpel);
         },
         [](LobbyRig&, Player* s, size_t, const Bystanders&) { EXPECT_EQ(s->VorpelInfo.Get(), nullptr); }},
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.Name);
        // A new rig for each case, so refusals, rate limits, bans and identities do not carry over
        // from one to the next.
        LobbyRig rig;
        Bystanders bystanders(rig);
        const size_t attacker = attack.Identified ? rig.Identified("attacker") : rig.AddClient();
        Player* server = rig.OnServer(attacker);
        ASSERT_NE(server, nullptr);
        attack.Send(rig, *rig.OnClient(attacker), bystanders);
        rig.Step(5);
        // Looked up again because the connection may have closed during the steps; if so, the
        // player found before sending is passed on.
        attack.Check(rig, rig.OnServer(attacker) ? rig.OnServer(attacker) : server, attacker, bystanders);
        EXPECT_TRUE(rig.Server->Active());
        bystanders.ExpectUntouched(rig);
    }
}

// A second loadout replaces the mech while the match is getting ready; once the match runs, or the
// mech has died, the mech stays as it is: no respawn and no free heal.
TEST(LobbyBoundary, ASecondLoadoutReplacesTheMechOnlyBeforeTheMatchRunsAndNeverADeadOne) {
    struct Case {
        const char* Name;
        bool Active, Dead, Replaced;
    };
    const Case cases[] = {
        {"the match getting ready", false, false, true},
        {"the match running", true, false, false},
        {"the mech dead", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LobbyRig rig;
        // Makes the fake host return a real object; otherwise the second loadout would find no
        // mech to replace or keep.
        rig.Host.BuildIn = &rig.ServerWorld();
        const size_t client = rig.Identified("attacker");
        Player& attacker = *rig.OnClient(client);
        InOwnBegunMatch(rig, attacker);
        // The fake host builds no arena, so the manager is made by hand. The match has begun for
        // the lobby in all three cases; Active alone tells whether it is still getting ready or
        // running.
        auto& manager = rig.ServerWorld().CreateGameObject("Match").AddComponent<arena::MatchManager>();
        rig.OnServer(client)->SetMatchManager(&manager);
        SendLoadout(attacker);
        rig.Step(5);
        ASSERT_EQ(rig.Host.Spawns, 1);
        // Used only before the second loadout, which may destroy this mech.
        auto* first = rig.Host.Mechs.at(0)->GetComponent<mech::PlayerMechController>();
        ASSERT_NE(first->Stats, nullptr);
        manager.Active = c.Active;
        // Set directly on the server's object, so the mech counts as dead without any fight.
        first->Stats->IsDead.Set(c.Dead);

        SendLoadout(attacker);
        rig.Step(5);
        // A replacement is one more spawn and one destroyed mech; in the other cases both counts
        // stay as they were, and the connection stays open, so a late loadout costs the client
        // nothing more.
        EXPECT_EQ(rig.Host.Spawns, c.Replaced ? 2 : 1);
        EXPECT_EQ(rig.Host.Destroyed, c.Replaced ? 1 : 0);
        EXPECT_TRUE(rig.Clients[client]->IsConnected());
    }
}

// The client sends the start command of a public match when its countdown shows zero. The server
// takes it once its own countdown is within the tolerance of its end; before, with players not
// ready, the command is refused.
TEST(LobbyBoundary, APublicMatchBeginsByCommandOnlyOnceItsCountdownHasRunOut) {
    // Taken from the player's own limits so that the table follows them. The rows make sense while
    // the tolerance lies between 0.5 and 2.5 s: less 0.5 it must stay above zero, plus 0.5 it must
    // stay below the countdown of 3 s.
    const float tolerance = static_cast<float>(Player::Limits.CountdownTolerance);
    struct Case {
        const char* Name;
        bool Joined;         // without a second player the countdown does not run
        float LeftWhenSent;  // seconds of the server's countdown
        bool Begins;
    };
    const Case cases[] = {
        {"no countdown running", false, 0.0f, false},
        {"the whole countdown left", true, 3.0f, false},
        {"more than the tolerance left", true, tolerance + 0.5f, false},
        {"within the tolerance", true, tolerance - 0.5f, true},
        {"the countdown run out", true, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LobbyRig rig;
        // A short countdown ends before the close timer, which starts at five seconds, adds a bot.
        rig.Maker->Settings.LobbyStage.TimeToWaitForPublicMatch = 3;
        const size_t host = rig.Identified("host");
        rig.OnClient(host)->CmdHostGame(true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
        rig.Step(3);
        const std::string id = rig.OnServer(host)->MatchId.Get();
        arena::MatchLobbyStage* stage = rig.Maker->StageOf(id);
        ASSERT_NE(stage, nullptr);
        if (c.Joined) {
            const size_t joiner = rig.Identified("joiner");
            rig.OnClient(joiner)->CmdSearchGame(MatchMode::LAST_STANDING, MatchTeamMode::ALONE);
            rig.Step(3);
            ASSERT_EQ(rig.Maker->FindMatch(id)->Players->size(), 2u);
            // Stops at the first step where the timer is at or below the wanted value. 500 steps
            // are 10 s, well beyond the countdown of 3 s, so reaching the bound means that the
            // countdown is not running.
            ASSERT_TRUE(rig.StepUntil([&] { return stage->TimerLobby() <= c.LeftWhenSent; }, 500));
        }
        // No player has sent ready, so only the countdown can let the match begin. The three steps
        // after it take 0.06 s, too little to bring a countdown that is half a second outside the
        // tolerance within it.
        rig.OnClient(host)->CmdStartMatchByCommand(id);
        rig.Step(3);
        EXPECT_EQ(rig.Maker->FindMatch(id)->InMatch, c.Begins);
        EXPECT_EQ(rig.Maker->FindMatch(id)->BotCount, 0);
    }
}

// A search that found only matches outside the player's rating window retries later with a wider
// window. Leaving, or the connection dropping, ends that search: no match takes the player afterwards.
TEST(LobbyBoundary, LeavingOrDroppingCancelsAPendingPublicSearch) {
    struct Case {
        const char* Name;
        std::function<void(LobbyRig&, size_t)> Leave;  // none: the player stays
    };
    const Case cases[] = {
        {"a player who stays is taken by the next match", {}},
        {"leaving", [](LobbyRig& rig, size_t c) { rig.OnClient(c)->CmdDisconnectGame(); }},
        {"the connection dropping", [](LobbyRig& rig, size_t c) { rig.Clients[c]->Disconnect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LobbyRig rig;
        // The match hosted by "far" already reaches this limit, and the search stays pending, as
        // asserted below.
        rig.Maker->Settings.MaxNumberOfNotFullMatchesPerType = 1;
        // 2000 above the default of 1000 and thus outside the searcher's window. It must be listed
        // before Identified, which fetches the rating.
        rig.Services.Ratings["far"] = 3000;
        const size_t far = rig.Identified("far");
        rig.OnClient(far)->CmdHostGame(true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
        rig.Step(3);
        const size_t searcher = rig.Identified("searcher");
        rig.OnClient(searcher)->CmdSearchGame(MatchMode::LAST_STANDING, MatchTeamMode::ALONE);
        rig.Step(3);
        // Without a pending search the two leaving cases would pass without testing anything.
        ASSERT_TRUE(rig.OnServer(searcher)->Searching());
        // The empty function is the control: it shows that the retry does happen and takes a
        // player who stayed.
        if (c.Leave)
            c.Leave(rig, searcher);
        rig.Step(5);

        // A match in the searcher's window opens before the retry.
        const size_t near = rig.Identified("near");
        rig.OnClient(near)->CmdHostGame(true, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
        rig.Step(3);
        // Read from the client's copy because a dropped searcher shifts the server's list: this is
        // client 2 but then connection 1.
        const std::string nearId = rig.OnClient(near)->MatchId.Get();
        ASSERT_TRUE(rig.Maker->IsLive(nearId));
        // The retry delay turned into steps, plus 25 steps, half a second, for the retry to run
        // and its result to arrive.
        rig.Step(static_cast<int>(Player::SearchRetryDelay / 0.02) + 25);
        EXPECT_EQ(rig.Maker->FindMatch(nearId)->Players->size(), c.Leave ? 1u : 2u);
        // The matches of "far" and "near" only: the search has not opened one of its own either.
        EXPECT_EQ(rig.Maker->Matches().size(), 2u);
    }
}

TEST(LobbyBoundary, ReadyIsOneFlagAndOnlyRealChangesAreRelayed) {
    LobbyRig rig;
    Bystanders b(rig);
    int relayed = 0;
    Player* seenByHost = nullptr;
    // Looks through the host's world for the player that is not its own, which is the joiner as
    // the host sees it. The relay arrives on that copy, so the handler below is set there.
    for (size_t i = 0; i < rig.ClientWorld(b.host).ObjectCount(); ++i)
        if (auto* p = rig.ClientWorld(b.host).ObjectAt(i).GetComponent<Player>(); p && !p->IsLocalPlayer()) seenByHost = p;
    ASSERT_NE(seenByHost, nullptr);
    seenByHost->Events.ReadyPlayerCountUpdated = [&](bool) { ++relayed; };
    // The flag starts as false, so the first, fourth and sixth commands change it and the other
    // three repeat it: three relays out of six. Stepping after each command keeps the changes
    // apart.
    for (bool ready : {true, true, true, false, false, true}) {
        rig.OnClient(b.joiner)->CmdReadyPlayerCountUpdated(ready);
        rig.Step(2);
    }
    EXPECT_EQ(relayed, 3);
    EXPECT_TRUE(rig.OnServer(b.joiner)->Ready());
}

TEST(LobbyBoundary, TheStartCommandNeedsEveryPlayerReady) {
    LobbyRig rig;
    const size_t host = rig.Identified("host");
    rig.OnClient(host)->CmdHostGame(false, MatchMode::LAST_STANDING, MatchTeamMode::ALONE, true, true, 0);
    rig.Step(3);
    const size_t joiner = rig.Identified("joiner");
    const std::string id = rig.OnServer(host)->MatchId.Get();
    rig.OnClient(joiner)->CmdJoinToPrivateMatch(id);
    rig.Step(3);
    rig.OnClient(host)->CmdReadyPlayerCountUpdated(true);
    // Only the host is ready here, so the start is refused although it comes from the player who
    // opened the match.
    rig.OnClient(host)->CmdStartMatchByCommand(id);
    rig.Step(3);
    EXPECT_FALSE(rig.Maker->FindMatch(id)->InMatch);
    rig.OnClient(joiner)->CmdReadyPlayerCountUpdated(true);
    // Sent by the joiner this time: once both are ready, the start is not reserved for the host.
    rig.OnClient(joiner)->CmdStartMatchByCommand(id);
    rig.Step(3);
    EXPECT_TRUE(rig.Maker->FindMatch(id)->InMatch);
}

TEST(LobbyBoundary, OneConnectionPerAccountUnlessTheOlderHasGoneSilent) {
    LobbyRig rig;
    const size_t first = rig.Identified("same");
    std::vector<MirrorMessage> messages;
    rig.OnClient(first)->Events.DisconnectWithMessage = [&](MirrorMessage m) { messages.push_back(m); };
    const size_t second = rig.Identified("same");
    // 60 steps are 1.2 s, time for the server to close the connections after its message has gone
    // out.
    rig.Step(60);
    EXPECT_EQ(messages, std::vector<MirrorMessage>{MirrorMessage::USER_ALREADY_CONNECTED});
    // With the older connection still active, both are closed and the account is disabled once,
    // however the two came about.
    EXPECT_FALSE(rig.Clients[first]->IsConnected());
    EXPECT_FALSE(rig.Clients[second]->IsConnected());
    EXPECT_EQ(rig.Services.Disabled, std::vector<std::string>{"same"});

    // A player back after a drop: its old connection has said nothing for a while.
    LobbyRig again;
    const size_t old = again.Identified("back");
    again.Step(600);  // 12 s of silence
    const size_t fresh = again.Identified("back");
    again.Step(60);
    EXPECT_FALSE(again.Clients[old]->IsConnected());
    // The silent connection gives way to the new one, and the count of 1 below shows that its
    // entry was replaced, not joined by a second.
    EXPECT_TRUE(again.Clients[fresh]->IsConnected());
    EXPECT_EQ(again.Players->Count(), 1u);
    EXPECT_TRUE(again.Services.Disabled.empty());
}

}  // namespace
}  // namespace lobby
