// Booster items on the server: who takes one, what it gives, how long it
// lies; the item a broken box leaves; the scatter of a dying mech; items
// leaving with their match; and a served mech's counter on its client.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arena/arena_objects.h"
#include "arena/booster_box.h"
#include "arena/booster_controller.h"
#include "arena/booster_item.h"
#include "arena/match_manager.h"
#include "engine/core/clock.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/world.h"
#include "mech/init_player.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/memory_transport.h"
#include "net/network_identity.h"
#include "records/match_extensions.h"
#include "tests/mech/mech_rig.h"

namespace arena {
namespace {

// Most objects below are placed at this height, so a mech and an item differ only in x and z; the
// scatter test also expects its dropped items to lie exactly here.
constexpr float kY = mech::MovementController::GROUNDED_Y;

// A mech holds its match as a string while an item takes a Guid. Converting the same string gives
// both the same match, which the pick-up cases depend on.
net::Guid Key(const std::string& match) { return lobby::MatchExtensions::ToGuid(match); }

// A world without networking: one match object, with the mechs and items below it by default. Time
// passes only through Run() or a direct Frame(), so a test decides exactly how old an item is when
// it looks.
struct Arena {
    // The registry has to be in place before Mech(), which instantiates the player mech by its
    // template id.
    Arena() { world.SetTemplateRegistry(&mech::test::MechTemplates()); }

    // Places the mech below the given parent, or below the match object when none is given.
    // MatchId is set right after instantiation, before the test lets time pass.
    engine::GameObject& Mech(engine::Vector3 at, const std::string& match = "match-a",
                             engine::Transform* under = nullptr) {
        engine::GameObject* mech = world.Instantiate(mech::PlayerMechController::kTemplateId, at,
                                                     engine::kQuaternionIdentity,
                                                     under ? under : &Match.GetTransform());
        EXPECT_NE(mech, nullptr);
        mech->GetComponent<mech::PlayerMechController>()->MatchId = match;
        return *mech;
    }
    engine::GameObject& Mech(float x, const std::string& match = "match-a") { return Mech({x, kY, 0.0f}, match); }
    // Returns a Ref rather than a raw pointer, so that a test can still ask Valid() once the item
    // has been taken or has run out. The item is made without a server and without scatter, so it
    // stays at the given x.
    engine::Ref<engine::GameObject> Item(float x, const std::string& match = "match-a") {
        return engine::Ref<engine::GameObject>(CreateBoosterItem(world, kBoosterItemTemplate, {x, kY, 0.0f},
                                                                 std::nullopt, Key(match), &Match.GetTransform(),
                                                                 nullptr, /*scatter*/ false));
    }
    void Run(double seconds) { world.RunFor(seconds); }
    // Collects the live items of the whole world, whatever their parent. Objects already marked
    // destroyed are skipped, as they can still be in the world's list. The pointers are raw and
    // hold only as long as the items do.
    std::vector<BoosterItem*> Items() const {
        std::vector<BoosterItem*> items;
        for (size_t i = 0; i < world.ObjectCount(); ++i)
            if (auto* item = world.ObjectAt(i).GetComponent<BoosterItem>(); item && !item->IsDestroyed())
                items.push_back(item);
        return items;
    }
    // Counts live objects with exactly this name anywhere in the world, so leftovers outside the
    // match object are found too.
    size_t Named(const std::string& name) const {
        size_t n = 0;
        for (size_t i = 0; i < world.ObjectCount(); ++i)
            if (!world.ObjectAt(i).IsDestroyed() && world.ObjectAt(i).Name() == name)
                ++n;
        return n;
    }

    // The order of these three members matters: the world is built on the clock, and the match
    // object is created in the world. The world's seed, 11, makes the scatter repeatable.
    engine::ManualClock clock;
    engine::World world{clock, 11};
    engine::GameObject& Match = world.CreateGameObject("Match");
};

BoosterController& Boosters(engine::GameObject& mech) { return *mech.GetComponent<BoosterController>(); }
mech::Stats& Stats(engine::GameObject& mech) { return *mech.GetComponent<mech::Stats>(); }

// Deals the mech's whole remaining life as damage, but at least 1, so a mech with life 0 still
// takes a hit. The ASSERT ends just this helper when it fails; the calling test carries on.
void Kill(engine::GameObject& mech) {
    mech::Stats& stats = Stats(mech);
    stats.DirectDamage(std::max<int16_t>(stats.Life.Get(), 1));
    ASSERT_TRUE(stats.IsDead.Get());
}

// Each case lets the item lie alone with the mechs at least 30 units away, then sets the mechs
// down on it. The time of contact is thus chosen by the test and not by walking speed.
TEST(Boosters, PickUp) {
    struct Case {
        const char* name;
        const char* itemMatch;
        int mechs;
        bool deadMech;
        // Seconds added to a first 0.1 s before the mechs are moved. With 14.9 they arrive 15.0 s
        // after the item was made and must still get it; with 15.1 they arrive at 15.2 s and must
        // find nothing.
        double mechsArriveAfter;
        int takenBoosters;  // by all the mechs together
        bool itemLeft;
    };
    const Case cases[] = {
        {"a mech of its match", "match-a", 1, false, 0.0, 1, false},
        {"a mech of another match", "match-b", 1, false, 0.0, 0, true},
        {"two mechs touching it in one step", "match-a", 2, false, 0.0, 1, false},
        {"a dead mech", "match-a", 1, true, 0.0, 0, true},
        {"just before its lifetime ends", "match-a", 1, false, 14.9, 1, false},
        {"after its lifetime", "match-a", 1, false, 15.1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        engine::Ref<engine::GameObject> item = a.Item(0.0f, c.itemMatch);
        std::vector<engine::GameObject*> mechs;
        for (int i = 0; i < c.mechs; ++i)
            mechs.push_back(&a.Mech(30.0f + 5.0f * static_cast<float>(i)));
        a.Run(0.1 + c.mechsArriveAfter);
        // Maximum life is read before contact, since the check below compares the gain and not the
        // total.
        std::vector<int16_t> maxLifeBefore;
        for (size_t i = 0; i < mechs.size(); ++i) {
            // Sets the flag alone instead of calling Kill(): a mech killed by damage drops an item
            // of its own, which would upset the count of items left under the match.
            if (c.deadMech)
                Stats(*mechs[i]).IsDead.Set(true);
            maxLifeBefore.push_back(Stats(*mechs[i]).MaxLife.Get());
            // Two mechs land 0.3 units to either side of the item, equally near and before the
            // same step, so neither has a head start.
            mechs[i]->GetTransform().SetPosition({i == 0 ? 0.3f : -0.3f, kY, 0.0f});
        }
        a.Run(0.1);
        int taken = 0;
        for (size_t i = 0; i < mechs.size(); ++i) {
            const int16_t count = Boosters(*mechs[i]).Booster.Get();
            // Summing over the mechs leaves open which of two takes the item; it must just not be
            // counted for both.
            taken += count;
            // Each booster raises the mech's life by the box factor's share.
            EXPECT_EQ(Stats(*mechs[i]).MaxLife.Get() - maxLifeBefore[i],
                      count * mech::StatsRules::BOOSTER_BOX_FACTOR * mech::StatsRules::HEALTH_FACTOR);
        }
        EXPECT_EQ(taken, c.takenBoosters);
        // The item is checked both as an object and through its match's list, so an item that is
        // gone but still listed would fail here.
        EXPECT_EQ(item.Valid(), c.itemLeft);
        EXPECT_EQ(BoosterItemsOf(a.Match).size(), c.itemLeft ? 1u : 0u);
    }
}

// The list stays empty right after creation and holds the item 0.04 s later. It is also read for a
// second match object, which must give nothing although the item is in the same world.
TEST(Boosters, AnItemIsListedForItsMatchOnlyOnceTakeable) {
    Arena a;
    engine::Ref<engine::GameObject> item = a.Item(0.0f);
    EXPECT_TRUE(BoosterItemsOf(a.Match).empty());
    a.Run(0.04);
    ASSERT_EQ(BoosterItemsOf(a.Match).size(), 1u);
    // Compares addresses: the list has to hand out the very item that was created, not just one
    // entry.
    EXPECT_EQ(&BoosterItemsOf(a.Match)[0]->GetGameObject(), item.Get());
    EXPECT_TRUE(BoosterItemsOf(a.world.CreateGameObject("Other match")).empty());
}

TEST(Boosters, TheCountShowsOnceAndSaturates) {
    Arena a;
    engine::GameObject& mech = a.Mech(0.0f);
    a.Run(0.04);
    BoosterController& boosters = Boosters(mech);
    boosters.AddBooster(0);
    boosters.AddBooster(-3);
    EXPECT_EQ(boosters.Booster.Get(), 0) << "nothing to add, nothing taken away";
    // Two additions of 32000 make 64000, beyond the 32767 an int16_t can hold. The count has to
    // stop at that limit instead of wrapping to a negative number.
    boosters.AddBooster(32000);
    boosters.AddBooster(32000);
    EXPECT_EQ(boosters.Booster.Get(), 32767);
}

TEST(Boosters, ABrokenBoxLeavesOneUnscatteredItemOfItsMatchThatAMechCanTake) {
    Arena a;
    engine::GameObject& object = BuildBoosterBoxObject(a.world, &a.Match.GetTransform());
    object.GetTransform().SetPosition({4.0f, kY, 2.0f});
    // Taken while the box still exists, so its removal can be checked after it breaks.
    engine::Ref<engine::GameObject> boxObject(&object);
    BoosterBox& box = *object.GetComponent<BoosterBox>();
    // Life 10 matches the 10 points of damage dealt below, so that one hit breaks the box exactly.
    box.Life.Set(10);
    a.world.Frame();
    // The key given here is the one the dropped item must carry, which is how the item gets to
    // know its match.
    box.ActiveEnergyBox(Key("match-a"));
    a.Run(0.25);
    box.DamageBox(10, false, 0);
    a.Run(0.04);
    std::vector<BoosterItem*> items = a.Items();
    ASSERT_EQ(items.size(), 1u);
    BoosterItem& item = *items[0];
    EXPECT_EQ(item.GetTransform().Parent(), &a.Match.GetTransform());
    EXPECT_EQ(item.MatchKey, Key("match-a"));
    EXPECT_FALSE(item.IsRandomDrop.Get());
    // Exact equality works because the item does not scatter: it appears at the box's place and
    // stays there.
    EXPECT_EQ(item.GetTransform().Position(), engine::Vector3(4.0f, kY, 2.0f));
    // The box object itself is required to be gone only now, a further 0.1 s after its item was
    // found.
    a.Run(0.1);
    EXPECT_FALSE(boxObject.Valid());

    // Set down right on the item, the mech takes it without having to walk, which shows that a
    // box's item is an ordinary one.
    engine::GameObject& mech = a.Mech({4.0f, kY, 2.0f});
    a.Run(0.1);
    EXPECT_EQ(Boosters(mech).Booster.Get(), 1);
    EXPECT_TRUE(a.Items().empty());
}

TEST(Boosters, ADyingMechScattersItsBoostersAndABlockedScatterStaysWhereItFell) {
    Arena a;
    // A wall on the weapons' wall layer one unit east of the mech.
    engine::GameObject& wall = a.world.CreateGameObject("Wall");
    wall.SetTag("Wall");
    wall.SetLayer(8);
    wall.GetTransform().SetPosition({1.0f, 2.0f, 0.0f});
    // The wall is 0.2 thick around x = 1, so its near face is at x = 0.9, the limit used in the
    // check below. It reaches 50 units to either side in z, so no scatter goes round it.
    wall.AddComponent<engine::BoxCollider>(engine::Vector3(0.2f, 4.0f, 100.0f));
    const engine::Vector3 at{0.0f, 1.5f, 0.0f};
    engine::GameObject& mech = a.Mech(at);
    a.Run(0.04);
    Stats(mech).SetupStats(10, 10, 10, 10, 10, nullptr);
    // Twelve boosters must give twelve items, one for each, and enough scatters to have some on
    // both sides of the wall.
    Boosters(mech).AddBooster(12);
    // The frames just run may have moved the mech, so it is put back to the height of 1.5 the drop
    // is tested from.
    mech.GetTransform().SetPosition(at);
    Kill(mech);
    Boosters(mech).DropBooster();  // a second call drops nothing more

    std::vector<BoosterItem*> items = a.Items();
    ASSERT_EQ(items.size(), 12u);
    std::vector<engine::Vector3> dropped;
    for (BoosterItem* item : items) {
        const engine::Vector3 p = item->GetTransform().Position();
        EXPECT_EQ(p, engine::Vector3(0.0f, kY, 0.0f)) << "at the floor's height below the mech";
        EXPECT_LE(std::hypot(item->RandomX.Get(), item->RandomZ.Get()), BoosterItem::kScatterRadius);
        // The mech died at x = 0, so the scatter offset is also the world position aimed at.
        // RandomX = 0.5 ends before the wall and glides; 1.4 would pass through it and is held
        // back.
        EXPECT_EQ(item->IsRandomDrop.Get(), item->RandomX.Get() < 0.9f) << "only the wall blocks";
        EXPECT_EQ(item->GetTransform().Parent(), &a.Match.GetTransform());
        EXPECT_EQ(item->MatchKey, Key("match-a"));
    }
    // Long enough for the glide and for the scatter points to go, yet well within the items'
    // lifetime, so the pointers in the vector still hold.
    a.Run(3.0);
    int glided = 0;
    int stayed = 0;
    for (BoosterItem* item : items) {
        const engine::Vector3 p = item->GetTransform().Position();
        const engine::Vector3 point{item->RandomX.Get(), kY, item->RandomZ.Get()};
        if (item->IsRandomDrop.Get()) {
            // The item may have at most a fifth of the length left: for a point of length 3, less
            // than 0.6.
            ++glided;
            // Most of the way to its point, never past it.
            EXPECT_LT(glm::length(point - p), 0.2f * glm::length(point) + 1e-4f);
            EXPECT_LE(glm::length(p - engine::Vector3(0.0f, kY, 0.0f)), glm::length(point) + 1e-4f);
        } else {
            ++stayed;
            EXPECT_EQ(p, engine::Vector3(0.0f, kY, 0.0f));
        }
    }
    // Without both kinds among the twelve, one branch of the loop above would have checked
    // nothing.
    EXPECT_GT(glided, 0);
    EXPECT_GT(stayed, 0) << "the seed puts some scatters beyond the wall";
    EXPECT_EQ(a.Named("ScatterPoint"), 0u) << "scatter points go after 2 s";
    EXPECT_EQ(BoosterItemsOf(a.Match).size(), 12u);
}

TEST(Boosters, AMechThatDiesWithNoBoosterStillDropsOneWhereItIs) {
    Arena a;
    const engine::Vector3 at{3.0f, 1.5f, -2.0f};
    engine::GameObject& mech = a.Mech(at);
    a.Run(0.04);
    Stats(mech).SetupStats(10, 10, 10, 10, 10, nullptr);
    mech.GetTransform().SetPosition(at);
    Kill(mech);
    std::vector<BoosterItem*> items = a.Items();
    ASSERT_EQ(items.size(), 1u);
    // Checked straight after the death, before any frame could let the item glide. It lies at the
    // mech's own height of 1.5, unlike the twelve items above.
    EXPECT_EQ(items[0]->GetTransform().Position(), at);
    EXPECT_TRUE(items[0]->IsRandomDrop.Get()) << "nothing stands in the way";
}

// The mech hangs below "Bots", which hangs below the match. Its item must end up directly under
// the object with the MatchManager, not under the mech's own parent, so that the match's list
// finds it.
TEST(Boosters, AMechBelowAnObjectOfItsMatchScattersUnderTheMatchManagersObject) {
    Arena a;
    a.Match.AddComponent<MatchManager>();
    engine::GameObject& bots = a.world.CreateGameObject("Bots", &a.Match.GetTransform());
    engine::GameObject& mech = a.Mech({0.0f, kY, 0.0f}, "match-a", &bots.GetTransform());
    a.Run(0.04);
    Stats(mech).SetupStats(10, 10, 10, 10, 10, nullptr);
    Kill(mech);
    a.Run(0.04);
    std::vector<BoosterItem*> items = a.Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetTransform().Parent(), &a.Match.GetTransform());
    EXPECT_EQ(BoosterItemsOf(a.Match).size(), 1u);
}

TEST(Boosters, ItemsAndTheirScatterPointsLeaveWithTheirMatch) {
    Arena a;
    a.Item(0.0f);
    // Ten units from the lying item, so the mech does not pick it up and change the count.
    engine::GameObject& mech = a.Mech(10.0f);
    a.Run(0.04);
    Stats(mech).SetupStats(10, 10, 10, 10, 10, nullptr);
    Boosters(mech).AddBooster(3);
    Kill(mech);
    a.Run(0.1);
    // One item laid by the test plus three dropped by the mech.
    ASSERT_EQ(a.Items().size(), 4u);
    // Scatter points last 2 s, so at this moment they are still there; otherwise their absence
    // after the match goes would prove nothing.
    ASSERT_GT(a.Named("ScatterPoint"), 0u);
    a.world.Destroy(&a.Match);
    a.Run(0.04);
    EXPECT_TRUE(a.Items().empty());
    EXPECT_EQ(a.Named("ScatterPoint"), 0u);
}

// A served mech takes an item; its owner's client sees the count, the
// counter's frame and the effect; a scattered item's client copy glides to
// the same point.
TEST(Boosters, ServedCountAndScatterReachTheClient) {
    net::MemoryNetwork network;
    mech::test::MechRig rig(network.CreateServer());
    ASSERT_TRUE(rig.Server->Start(0));
    ASSERT_TRUE(rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port()));
    // Gives the client's connection time to complete before a mech is spawned for it.
    rig.Step(5);
    engine::GameObject* mech = mech::SpawnHumanMech(*rig.Server, *mech::test::ShippedCatalogue(),
                                                    mech::test::ShippedLoadout(), rig.SpawnFor(0));
    ASSERT_NE(mech, nullptr);
    rig.Step(10);
    engine::World& world = rig.ServerWorld();
    CreateBoosterItem(world, kBoosterItemTemplate, {0.0f, kY, 0.0f}, std::nullopt, mech::test::MatchKey(), nullptr,
                      rig.Server, false);
    // Lies 20 units away so that the mech leaves it alone; its scatter can then be compared on
    // both sides.
    engine::GameObject* scattered = CreateBoosterItem(world, kBoosterItemTemplate, {20.0f, kY, 0.0f}, std::nullopt,
                                                      mech::test::MatchKey(), nullptr, rig.Server, true);
    ASSERT_NE(scattered, nullptr);
    rig.Step(10);
    EXPECT_EQ(Boosters(*mech).Booster.Get(), 1);
    // The client's own copy of the mech, so the values below have come over the network or were
    // set by the client's reaction to them.
    const BoosterController& seen = *rig.OnClient<BoosterController>(0, *mech);
    EXPECT_EQ(seen.Booster.Get(), 1);
    EXPECT_TRUE(seen.CounterShown);
    EXPECT_EQ(seen.BoosterText, "1");
    EXPECT_EQ(seen.BoosterEffects, 1);

    const BoosterItem& server = *scattered->GetComponent<BoosterItem>();
    const BoosterItem* client = rig.OnClient<BoosterItem>(0, *scattered);
    ASSERT_NE(client, nullptr);
    // The scatter is drawn on the server. A client drawing its own would show the item gliding to
    // another place than the one where it can be taken.
    EXPECT_EQ(client->IsRandomDrop.Get(), server.IsRandomDrop.Get());
    EXPECT_EQ(client->RandomX.Get(), server.RandomX.Get());
    EXPECT_EQ(client->RandomZ.Get(), server.RandomZ.Get());
    ASSERT_TRUE(client->Target.Valid());
    EXPECT_EQ(client->Target->Position(), server.Target->Position());
}

}  // namespace
}  // namespace arena
