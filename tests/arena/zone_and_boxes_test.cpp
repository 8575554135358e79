// The blood moon's schedule and the booster boxes' life, on a manual clock.
#include <gtest/gtest.h>

#include "arena/blood_moon_manager.h"
#include "arena/booster_box.h"
#include "engine/core/clock.h"
#include "engine/scene/world.h"

namespace arena {
namespace {

// Holds one world per test and counts in items how often a box gave its booster.
class ZoneAndBoxesTest : public ::testing::Test {
protected:
    // CurrentSize and SizeToGo both start at 20, so the zone stands still until the first pause of
    // 3 seconds is over.
    BloodMoonManager& Zone(std::vector<int32_t> stops, std::vector<float> waits) {
        auto& zone = world.CreateGameObject("BloodMoon").AddComponent<BloodMoonManager>();
        zone.CurrentSize = 20.0f;
        zone.IntervalTime = 3.0f;
        zone.StopPositions = std::move(stops);
        zone.TimesToWait = std::move(waits);
        zone.SizeToGo.Set(20);
        zone.Active.Set(true);
        return zone;
    }

    // The frame starts the component before it is activated. Activation takes effect only after a
    // short delay, so the run of 0.25 seconds returns a box that already takes damage.
    BoosterBox& Box(int16_t life) {
        auto& box = world.CreateGameObject("Box").AddComponent<BoosterBox>();
        box.Life.Set(life);
        box.SpawnBooster = [this](BoosterBox&) { ++items; };
        world.Frame();
        box.ActiveEnergyBox(net::Guid{});
        world.RunFor(0.25, 0.02);
        return box;
    }

    // Members are built in order of declaration, so the clock must stand before the world that is
    // built on it.
    engine::ManualClock clock;
    engine::World world{clock, 3};
    int items = 0;
};

// At 2.9 seconds the size is untouched; at 3.1 the target is the final size. Another 20 seconds at
// two units a second would cover 40 units, twice the starting size, so the last checks show that
// the zone stops at its floor.
TEST_F(ZoneAndBoxesTest, WithNoStepsTheZoneWaitsItsFirstPauseThenClosesToTheFloor) {
    auto& zone = Zone({}, {});
    world.RunFor(2.9, 0.02);
    EXPECT_FLOAT_EQ(zone.CurrentSize, 20.0f);
    world.RunFor(0.2, 0.02);
    EXPECT_EQ(zone.SizeToGo.Get(), BloodMoonManager::kFinalSize);
    world.RunFor(20.0, 0.02);
    EXPECT_TRUE(zone.Closed());
    EXPECT_GT(zone.CurrentSize, 2.4f);
    const engine::Vector3 scale = zone.GetTransform().LocalScale();
    EXPECT_FLOAT_EQ(scale.z, BloodMoonManager::kAreaDepth);
    EXPECT_NEAR(scale.x, zone.CurrentSize, 1e-4);
}

// Step 0 starts at about 3 seconds. After 1.5 seconds the size is 20 - 3 = 17, and after 3 seconds
// it is 14, at about 6 seconds. The pause of 5 seconds lasts to about 11: the check at 10.52 still
// sees 14, the one at 11.72 sees 8.
TEST_F(ZoneAndBoxesTest, StepsShrinkAtTwoUnitsASecondAndPauseBetween) {
    auto& zone = Zone({14, 8}, {5.0f, 5.0f});
    world.RunFor(3.02, 0.02);  // first pause over: step 0
    EXPECT_EQ(zone.SizeToGo.Get(), 14);
    world.RunFor(1.5, 0.02);
    EXPECT_NEAR(zone.CurrentSize, 17.0f, 0.1f);
    world.RunFor(2.0, 0.02);
    EXPECT_LE(zone.CurrentSize, 14.0f);
    world.RunFor(4.0, 0.02);  // pausing: still at step 0
    EXPECT_EQ(zone.SizeToGo.Get(), 14);
    world.RunFor(1.2, 0.02);
    EXPECT_EQ(zone.SizeToGo.Get(), 8);
    EXPECT_EQ(zone.CurrentPosition(), 2);
}

// About one second of shrinking leaves the size near 18. The new target is that size with its
// fraction cut off, so the zone may still drift by less than one unit, which the last tolerance
// allows.
TEST_F(ZoneAndBoxesTest, AStopPointFreezesTheZoneAtItsWholeSize) {
    auto& zone = Zone({2}, {1.0f});
    world.RunFor(4.0, 0.02);  // shrinking
    zone.StopArea(6.0f, 0.5f);
    EXPECT_EQ(zone.SizeToGo.Get(), static_cast<int32_t>(zone.CurrentSize));
    EXPECT_FLOAT_EQ(zone.Acceleration.Get(), 0.5f);
    const float held = zone.CurrentSize;
    world.RunFor(5.0, 0.02);
    EXPECT_NEAR(zone.CurrentSize, held, 1.0f);
}

TEST_F(ZoneAndBoxesTest, BoxDamageRoundsUpAndBleedTakesAShareOfTheLifeLeft) {
    struct Case {
        int32_t Power;
        float Compatibility;
        int16_t Feather;
        bool Special;
        mech::HitEffect Effect;
        int16_t Life;
        int32_t Expected;
    };
    // 8.5 becomes 9. As 0.8f lies slightly above 0.8, rounding up an exact product would give 9,
    // yet 8 is expected. BLEED adds 5 at life 100 and 6 at 101, which fits a twentieth rounded up.
    // A negative power gives 0, and 4000000000 is held at the largest int32_t.
    const Case cases[] = {
        {10, 1.0f, 0, false, mech::HitEffect::NONE, 100, 10},
        {10, 0.8f, 0, false, mech::HitEffect::NONE, 100, 8},
        {10, 0.85f, 0, false, mech::HitEffect::NONE, 100, 9},
        {10, 1.0f, 5, false, mech::HitEffect::NONE, 100, 15},
        {10, 1.0f, 5, true, mech::HitEffect::NONE, 100, 10},  // no feather on a special hit
        {10, 1.0f, 0, false, mech::HitEffect::BLEED, 100, 15},
        {10, 1.0f, 0, false, mech::HitEffect::BLEED, 101, 16},
        {10, 1.0f, 0, false, mech::HitEffect::SLOW, 100, 10},
        {-50, 1.0f, 0, false, mech::HitEffect::NONE, 100, 0},
        {2000000000, 2.0f, 0, false, mech::HitEffect::NONE, 100, 2147483647},
    };
    for (const Case& c : cases) {
        mech::DamageRecord hit;
        hit.DamagePower = c.Power;
        hit.IsSpecial = c.Special;
        hit.HitEffect = c.Effect;
        EXPECT_EQ(BoxHitDamage(hit, c.Compatibility, c.Feather, c.Life), c.Expected) << c.Power << " " << c.Life;
    }
}

// Life goes 30, 10, -10, so the second hit breaks the box. Later hits and damage over time must
// not give a second item. items is reset because both rounds share the fixture.
TEST_F(ZoneAndBoxesTest, ABoxBreaksAtZeroLifeWithOrWithoutAHitNumber) {
    for (bool popUp : {true, false}) {
        items = 0;
        auto& box = Box(30);
        box.HasPopUp = popUp;
        mech::DamageRecord hit;
        hit.DamagePower = 20;
        EXPECT_EQ(box.Damage(hit, {}), 20);
        EXPECT_FALSE(box.Broken());
        box.Damage(hit, {});
        EXPECT_TRUE(box.Broken());
        EXPECT_EQ(items, 1);
        EXPECT_EQ(box.Damage(hit, {}), 0);  // a broken box takes nothing more
        box.DOT(5, false, 0);
        EXPECT_EQ(items, 1);
        world.RunFor(0.2, 0.02);
    }
}

// 10 - 2147483647 is far below int16_t. Cut to 16 bits it would come out as 11 and the box would
// seem alive, so the life must stop at -32768.
TEST_F(ZoneAndBoxesTest, BoxLifeNeverWrapsAndABoxIsInertBeforeItsActivation) {
    auto& box = Box(10);
    box.DamageBox(2147483647, false, 0);
    EXPECT_EQ(box.Life.Get(), -32768);
    EXPECT_TRUE(box.Broken());
    EXPECT_EQ(items, 1);

    // Built by hand, since Box() would already run past the delay. The first hit lands with no
    // time passed since activation and counts for nothing; after 0.22 seconds the same hit counts
    // in full.
    auto& fresh = world.CreateGameObject("Box").AddComponent<BoosterBox>();
    world.Frame();
    fresh.ActiveEnergyBox(net::Guid{});
    mech::DamageRecord hit;
    hit.DamagePower = 500;
    EXPECT_EQ(fresh.Damage(hit, {}), 0);
    world.RunFor(0.22, 0.02);
    EXPECT_EQ(fresh.Damage(hit, {}), 500);
}

}  // namespace
}  // namespace arena
