// Mech set-up from a loadout: the server checks a client's loadout before it
// spawns anything, sets the mech up, and every client builds the same mech.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "mech/body_part.h"
#include "mech/mech_static_data.h"
#include "net/memory_transport.h"
#include "tests/mech/mech_rig.h"

namespace mech {
namespace {

using test::MechRig;

// Fixture with a started server and two connected clients on an in-memory network. The five steps
// at the end of the constructor let the connections settle, so a test can count spawned objects
// from a known start.
class MechSetupTest : public ::testing::Test {
protected:
    // The rig is built from network, so network has to stay declared above it: members are
    // initialised in declaration order, whatever this list says.
    MechSetupTest() : rig(network.CreateServer()) {
        EXPECT_TRUE(rig.Server->Start(0));
        // The port is read back from the server, so the clients can connect only after Start has
        // succeeded.
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port()));
        rig.Step(5);
    }

    // Returns whatever SpawnHumanMech returns, which is nullptr for a refused loadout. The client
    // index picks the connection the mech is spawned for, and a null catalogue means the shipped
    // one.
    engine::GameObject* Spawn(const ClientLoadout& loadout, size_t client = 0,
                              const MechCatalogue* catalogue = nullptr) {
        return SpawnHumanMech(*rig.Server, catalogue ? *catalogue : *test::ShippedCatalogue(), loadout,
                              rig.SpawnFor(client));
    }

    // Destroyed after rig, because members go in reverse order. Swapping the two would leave the
    // server and clients outliving the network that created them.
    net::MemoryNetwork network;
    MechRig rig;
};

// One row of the refusal table. Forge spoils a single thing in an otherwise shipped loadout, so
// the refusal can be tied to that change.
struct Forgery {
    std::string Name;
    std::function<void(ClientLoadout&)> Forge;
    std::string Reason;  // part of the logged refusal
};

// Builds a record that carries only an identity, with no catalogue entry set here. The race is a
// plain int so that a row can pass a number such as 42. The constructor wants level before id, the
// reverse of this parameter list, and both are uint16_t, so a swap would compile silently.
CustomInfoRef Record(PartTypeFilter type, int race, uint16_t id, uint16_t level = 1) {
    return std::make_shared<CustomInfo>(1, level, id, type, static_cast<PartRaceFilter>(race));
}

// Runs each forged loadout against one live server, then checks that no mech exists in its world
// and that a good loadout still spawns. That last spawn shows the refusals left nothing behind
// that blocks the same connection.
TEST_F(MechSetupTest, ForgedLoadoutsAreRefusedAndTheServerKeepsRunning) {
    // The catalogue of this server no longer offers Beast body 2.
    MechCatalogue catalogue = *test::ShippedCatalogue();
    for (auto& group : catalogue.MechBodyDb.BodysByRace)
        for (auto& body : group.Body)
            if (body->PartRaceFilter == PartRaceFilter::Beast && body->Id == 2) {
                // Copying the catalogue copies shared pointers to its entries. The entry is
                // therefore cloned before Available is cleared and the clone put in its place;
                // writing through the old pointer would withdraw the body from the shipped
                // catalogue as well.
                auto withdrawn = std::make_shared<Body>(*body);
                withdrawn->Available = false;
                body = withdrawn;
            }
    const int beast = static_cast<int>(PartRaceFilter::Beast);
    // The rows cover values outside the enums, parts in the wrong slot, entries that are absent or
    // withdrawn, levels outside the range, empty slots and bad pilots. Level 60000 still fits
    // uint16_t, so it reaches the server unchanged and has to be caught by a range check.
    std::vector<Forgery> forgeries = {
        {"part type out of range", [&](ClientLoadout& l) { l.Body = Record(static_cast<PartTypeFilter>(99), beast, 1); },
         "part type 99"},
        {"race out of range", [&](ClientLoadout& l) { l.Tail = Record(PartTypeFilter::TAIL, 42, 1); }, "race 42"},
        {"arm in the body slot", [&](ClientLoadout& l) { l.Body = Record(PartTypeFilter::LEFT_ARM, beast, 1); },
         "does not fit the slot"},
        {"tail in the shoulder slot", [&](ClientLoadout& l) { l.Shoulder = Record(PartTypeFilter::TAIL, beast, 1); },
         "does not fit the slot"},
        {"unknown part", [&](ClientLoadout& l) { l.RightArm = Record(PartTypeFilter::RIGHT_ARM, beast, 999); },
         "no catalogue entry"},
        {"part not offered", [&](ClientLoadout& l) { l.Body = Record(PartTypeFilter::BODY, beast, 2); },
         "not available"},
        {"level 0", [&](ClientLoadout& l) { l.LeftArm = Record(PartTypeFilter::LEFT_ARM, beast, 1, 0); }, "level 0"},
        {"level above the game's", [&](ClientLoadout& l) { l.LeftArm = Record(PartTypeFilter::LEFT_ARM, beast, 1, 60000); },
         "level 60000"},
        {"missing slot", [&](ClientLoadout& l) { l.Tail = nullptr; }, "tail: missing"},
        {"pilot class not a race", [&](ClientLoadout& l) { l.Pilot->Class = "Dragon"; }, "is not a race"},
        {"pilot without class", [&](ClientLoadout& l) { l.Pilot->Class.reset(); }, "no class"},
        {"pilot stat too high", [&](ClientLoadout& l) { l.Pilot->Stats->Hp = 500; }, "pilot"},
        {"pilot stat negative", [&](ClientLoadout& l) { l.Pilot->Stats->Speed = -3; }, "pilot"},
        {"no pilot", [&](ClientLoadout& l) { l.Pilot = nullptr; }, "pilot: missing"},
    };
    for (const Forgery& forgery : forgeries) {
        SCOPED_TRACE(forgery.Name);
        // Taken anew for each row because the pilot rows write through l.Pilot. A pilot shared
        // between rows would carry the class "Dragon" into the ones that follow.
        ClientLoadout loadout = test::ShippedLoadout();
        forgery.Forge(loadout);
        // One capture per row, so that text logged for an earlier forgery cannot satisfy this
        // row's checks.
        engine::LogCapture log;
        EXPECT_EQ(Spawn(loadout, 0, &catalogue), nullptr);
        EXPECT_TRUE(log.Contains("Loadout refused for connection " + std::to_string(rig.ConnectionOf(0)) + ": "));
        // On failure the last logged line is printed; the empty check keeps back() from being
        // called on an empty vector.
        EXPECT_TRUE(log.Contains(forgery.Reason)) << (log.Lines().empty() ? "" : log.Lines().back());
    }
    // Gives any spawn message sent by mistake time to arrive before the client's objects are
    // counted.
    rig.Step(5);
    EXPECT_TRUE(rig.Server->Active());
    EXPECT_TRUE(rig.ServerWorld().FindGameObjectsWithTag("Player").empty());
    // Only the two player objects reached the client.
    EXPECT_EQ(rig.Clients[0]->SpawnedCount(), 2u);

    // Uses the reduced catalogue again, so withdrawing one body must not affect a loadout that
    // does not use it. The count then rises from 2 to 3, the third object being the mech.
    ASSERT_NE(Spawn(test::ShippedLoadout(), 0, &catalogue), nullptr);
    rig.Step(5);
    EXPECT_EQ(rig.Clients[0]->SpawnedCount(), 3u);
}

// Follows one mech from the server's set-up to both clients: first the server's stats against the
// validator's result, then the replicated values, then the assembled parts, and last a repeated
// set-up message.
TEST_F(MechSetupTest, EveryClientBuildsTheMechTheServerSetUp) {
    ClientLoadout loadout = test::ShippedLoadout();
    engine::GameObject* mech = Spawn(loadout);
    ASSERT_NE(mech, nullptr);
    auto* hub = mech->GetComponent<PlayerMechController>();
    auto* stats = hub->Stats;
    ASSERT_TRUE(hub->Loadout.has_value());

    // The server's stats are the formulas' over the catalogue entries.
    LoadoutValidation expected = ValidateLoadout(test::ShippedLoadout(), *test::ShippedCatalogue());
    ASSERT_TRUE(expected.Accepted());
    // Life is fifteen times the hit point stat, so a stat of 100 gives 1500. The same figure has
    // to appear in the rules and in the synchronised maximum.
    EXPECT_EQ(stats->Rules().Hp, expected.Loadout->Hp * 15);
    EXPECT_EQ(stats->MaxLife.Get(), expected.Loadout->Hp * 15);
    EXPECT_EQ(stats->DamageToRechargeLeftArm.Get(), expected.Loadout->DamageToRechargeLeftArm);
    EXPECT_EQ(stats->Rules().MechRace, PartRaceFilter::Beast);
    // Movement speed is a base of 3 plus 0.03 for each point of the speed stat; a stat of 100
    // gives 6.
    EXPECT_FLOAT_EQ(hub->MovementController->Speed.Get(), 3.0f + 0.03f * expected.Loadout->Speed);
    EXPECT_TRUE(hub->MovementController->CanControl.Get());
    // The sender's records are not the ones kept.
    EXPECT_NE(hub->InitPlayer->_bodyInfo.Get(), loadout.Body);
    // The level has to survive in the server's own record. Set-up from bare entries gives level 1
    // instead, as the bot test expects.
    EXPECT_EQ(hub->InitPlayer->_bodyInfo.Get()->CustomLvl, 3);

    rig.Step(10);
    // Client 0 owns the mech and client 1 only watches it; both must end up with the same values.
    for (size_t client = 0; client < 2; ++client) {
        SCOPED_TRACE(client);
        auto* there = rig.OnClient<PlayerMechController>(client, *mech);
        ASSERT_NE(there, nullptr);
        EXPECT_EQ(there->Stats->MaxLife.Get(), stats->MaxLife.Get());
        EXPECT_EQ(there->Stats->Life.Get(), stats->Life.Get());
        EXPECT_EQ(there->Stats->DamageToRechargeLeftArm.Get(), stats->DamageToRechargeLeftArm.Get());
        EXPECT_FLOAT_EQ(there->MovementController->Speed.Get(), hub->MovementController->Speed.Get());
        EXPECT_EQ(there->Stats->Rules().MechRace, PartRaceFilter::Beast);
        // The client's formulas over what it received give the server's stats.
        InitPlayer& init = *there->InitPlayer;
        // Puts a loadout back together from the synchronised records, in the order body, pilot,
        // left arm, right arm, shoulder, tail, and validates it again. Equal results show that the
        // records alone are enough to derive the stats.
        ClientLoadout received{init._bodyInfo.Get(), init._vorpelInfo.Get(), init._leftArmInfo.Get(),
                               init._rightArmInfo.Get(), init._shoulderInfo.Get(), init._tailInfo.Get()};
        LoadoutValidation onClient = ValidateLoadout(received, *test::ShippedCatalogue());
        ASSERT_TRUE(onClient.Accepted()) << onClient.Refusal;
        EXPECT_EQ(onClient.Loadout->Hp, expected.Loadout->Hp);
        EXPECT_EQ(onClient.Loadout->Speed, expected.Loadout->Speed);
        EXPECT_EQ(onClient.Loadout->DamageToRechargeLeftArm, expected.Loadout->DamageToRechargeLeftArm);

        RobotParts& parts = *there->RobotParts;
        ASSERT_TRUE(parts.Assembled());
        EXPECT_EQ(parts.BodyEntry, hub->Loadout->Body);
        EXPECT_EQ(parts.RightArm, hub->Loadout->RightArm);
        EXPECT_EQ(parts.Body->GetGameObject().Name(), "body_beast_01");
        EXPECT_EQ(&parts.Body->GetTransform().Parent()->GetGameObject(),
                  &parts.TransformRobotBase->GetGameObject());
        // The handles are checked before they are followed below, so a part that was not built
        // ends the test here.
        ASSERT_TRUE(parts.Shoulders[0].Valid() && parts.Shoulders[1].Valid() && parts.TailPart.Valid());
        EXPECT_EQ(parts.Shoulders[0]->GetTransform().Parent(), parts.Body->ShoulderLeft);
        EXPECT_EQ(parts.TailPart->GetTransform().Parent(), parts.Body->Tail);
    }
    // Only the owner reports ready.
    EXPECT_TRUE(hub->ReportedReady);

    // A second set-up message builds nothing new.
    auto* there = rig.OnClient<PlayerMechController>(1, *mech);
    size_t objects = rig.ClientWorld(1).ObjectCount();
    // Sends the same parts again, taken from the server's records. The pilot is passed as it is,
    // while the other slots pass the entry inside their record. Client 1's object count would rise
    // if the parts were instantiated twice.
    hub->InitPlayer->RpcInitPlayer(hub->InitPlayer->_bodyInfo.Get()->Part, hub->InitPlayer->_vorpelInfo.Get(),
                                   hub->InitPlayer->_leftArmInfo.Get()->Part, hub->InitPlayer->_rightArmInfo.Get()->Part,
                                   hub->InitPlayer->_shoulderInfo.Get()->Part, hub->InitPlayer->_tailInfo.Get()->Part);
    rig.Step(5);
    EXPECT_EQ(rig.ClientWorld(1).ObjectCount(), objects);
    EXPECT_EQ(there->RobotParts->BodyEntry, hub->Loadout->Body);
}

// A client that joins after the set-up call has the mech and its records but no parts, until
// InitOnObserver builds them from those records and marks it as a spectator.
TEST_F(MechSetupTest, ALateObserverBuildsTheMechFromTheSynchronisedRecords) {
    engine::GameObject* mech = Spawn(test::ShippedLoadout());
    ASSERT_NE(mech, nullptr);
    rig.Step(10);
    ASSERT_TRUE(rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port()));
    rig.Step(10);
    auto* there = rig.OnClient<PlayerMechController>(2, *mech);
    ASSERT_NE(there, nullptr);
    EXPECT_FALSE(there->RobotParts->Assembled());  // the set-up call went out before it came
    there->InitPlayer->InitOnObserver();
    EXPECT_TRUE(there->Stats->Rules().OnSpectatorClient);
    ASSERT_TRUE(there->RobotParts->Assembled());
    EXPECT_EQ(there->RobotParts->Tail, mech->GetComponent<PlayerMechController>()->Loadout->Tail);
}

// A bot has no client loadout to validate, so catalogue entries go straight to Init. It must still
// get its stats from the same formulas and reach the clients like a player's mech.
TEST_F(MechSetupTest, ABotIsSetUpFromEntriesAtLevelOne) {
    auto catalogue = test::ShippedCatalogue();
    MechSpawn spawn;
    spawn.MatchKey = test::MatchKey();
    engine::GameObject* mech = SpawnMechObject(*rig.Server, spawn);
    ASSERT_NE(mech, nullptr);
    auto race = PartRaceFilter::Reptile;
    auto pilot = catalogue->VorpelDb.VorpelsByRace.at(0).Vorpel.at(0);
    ASSERT_TRUE(mech->GetComponent<InitPlayer>()->Init(
        catalogue->MechBodyDb.Find(race, 1), pilot, catalogue->LeftArmDb.Find(race, 2),
        catalogue->RightArmDb.Find(race, 1), catalogue->ShouldersDb.Find(race, 1), catalogue->TailDb.Find(race, 1)));
    auto* hub = mech->GetComponent<PlayerMechController>();
    EXPECT_FALSE(hub->HasPlayer());
    // Init wraps each entry in a record of its own, at level 1 and with database id 0.
    EXPECT_EQ(hub->InitPlayer->_leftArmInfo.Get()->CustomLvl, 1);
    EXPECT_EQ(hub->InitPlayer->_leftArmInfo.Get()->DatabaseId, 0);
    MechGameData data = hub->Loadout->Data;
    EXPECT_EQ(hub->Stats->Rules().Hp, MechStaticData::CalculateStats(StatType::HEALTH_POINTS, data) * 15);
    // The left arm's recharge is the right arm's damage times the left arm entry's factor, cut to
    // a whole number: damage 50 and factor 3 give 150.
    EXPECT_EQ(hub->Stats->DamageToRechargeLeftArm.Get(),
              static_cast<int16_t>(MechStaticData::CalculateDamage(data.RightArmInfo.get(), data) *
                                   catalogue->LeftArmDb.Find(race, 2)->DamageToRecharge));
    // A missing entry sets nothing up.
    engine::GameObject* other = SpawnMechObject(*rig.Server, spawn);
    engine::LogCapture log;
    // Find has no entry with id 77, and the later slots are null too. Init must return false and
    // leave the loadout unset, which also lets the same mech serve the next attempt.
    EXPECT_FALSE(other->GetComponent<InitPlayer>()->Init(catalogue->MechBodyDb.Find(race, 77), pilot, nullptr,
                                                         nullptr, nullptr, nullptr));
    EXPECT_FALSE(other->GetComponent<PlayerMechController>()->Loadout.has_value());
    // Entries whose skill charge does not fit its 16 bits set nothing up either.
    auto heavy = std::make_shared<LeftArm>(*catalogue->LeftArmDb.Find(race, 2));
    // With a factor of 32000, a right-arm damage of 2 already gives 64000, beyond the int16_t
    // limit of 32767. The arm is a copy, so the catalogue keeps its own value.
    heavy->DamageToRecharge = 32000;
    EXPECT_FALSE(other->GetComponent<InitPlayer>()->Init(catalogue->MechBodyDb.Find(race, 1), pilot, heavy,
                                                         catalogue->RightArmDb.Find(race, 1),
                                                         catalogue->ShouldersDb.Find(race, 1),
                                                         catalogue->TailDb.Find(race, 1)));
    // The wording matters here: it shows that Init failed on the charge and not on a missing
    // entry, since one capture covers both attempts.
    EXPECT_TRUE(log.Contains("skill charge"));
    EXPECT_FALSE(other->GetComponent<PlayerMechController>()->Loadout.has_value());

    rig.Step(10);
    auto* there = rig.OnClient<PlayerMechController>(0, *mech);
    ASSERT_NE(there, nullptr);
    EXPECT_TRUE(there->RobotParts->Assembled());
    EXPECT_EQ(there->Stats->MaxLife.Get(), hub->Stats->MaxLife.Get());
    EXPECT_FALSE(hub->ReportedReady);  // nobody owns a bot
}

// A mech under an inactive object has not woken: its base and its body's
// mounts are found when it is built.
TEST(MechAssemblyTest, AnInactiveMechIsBuiltAtItsMounts) {
    // No server rig is used here, so the catalogue is set by hand before assembly. It is static
    // and stays set after this test.
    RobotParts::SharedCatalogue = test::ShippedCatalogue();
    test::Side side;
    auto& hidden = side.World->CreateGameObject("hidden");
    hidden.SetActive(false);
    // The inactive parent is given at instantiation, so the mech is not active for even a moment
    // before it is assembled.
    engine::GameObject* mech = side.World->Instantiate(PlayerMechController::kTemplateId, {0.0f, 1.08f, 0.0f},
                                                       engine::kQuaternionIdentity, &hidden.GetTransform());
    ASSERT_NE(mech, nullptr);
    auto* parts = mech->GetComponent<RobotParts>();
    ClientLoadout loadout = test::ShippedLoadout();
    ASSERT_TRUE(parts->AssembleRobot(*loadout.Body->Part, *loadout.Pilot, *loadout.LeftArm->Part,
                                     *loadout.RightArm->Part, *loadout.Shoulder->Part, *loadout.Tail->Part));
    ASSERT_NE(parts->Body, nullptr);
    EXPECT_EQ(parts->Body->GetTransform().Parent(), parts->TransformRobotBase);
    // The base must be a transform of its own below the mech; falling back to the mech's root
    // would pass the parent check above.
    EXPECT_NE(parts->TransformRobotBase, &mech->GetTransform());
    for (engine::Transform* mount : {parts->Body->LeftArm, parts->Body->RightArm, parts->Body->Tail}) {
        // Without this, a missing mount and a part with no parent would both be null and compare
        // equal below.
        ASSERT_NE(mount, nullptr);
    }
    EXPECT_EQ(parts->LeftArmPart.Get()->GetTransform().Parent(), parts->Body->LeftArm);
    EXPECT_EQ(parts->TailPart.Get()->GetTransform().Parent(), parts->Body->Tail);
}

}  // namespace
}  // namespace mech
