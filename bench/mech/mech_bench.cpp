// Stat and damage formulas on a full loadout, and loading the shipped catalogue.

#include <benchmark/benchmark.h>

#include <memory>

#include "mech/mech_catalogue.h"
#include "mech/mech_static_data.h"

namespace {

using namespace mech;

// Wraps a catalogue entry as a part a player owns. Every part gets the same database id, so only
// the entry and the level tell them apart.
CustomInfoRef Owned(PartRef entry, uint16_t level) {
    auto info = std::make_shared<CustomInfo>();
    info->DatabaseId = 1;
    info->CustomLvl = level;
    info->Part = std::move(entry);
    return info;
}

// A loadout as the server builds it: catalogue entries in every slot, mixed
// races (so the compatibility factor applies) and levels above 1.
MechGameData FullLoadout(const MechCatalogue& catalogue) {
    MechGameData data;
    // The vorpel, body and right arm are Beast, while the left arm, shoulders and tail come from
    // three other races.
    data.Vorpel = catalogue.VorpelDb.Find(PartRaceFilter::Beast, 1);
    data.BodyInfo = Owned(catalogue.MechBodyDb.Find(PartRaceFilter::Beast, 1), 4);
    data.LeftArmInfo = Owned(catalogue.LeftArmDb.Find(PartRaceFilter::Bird, 2), 3);
    data.RightArmInfo = Owned(catalogue.RightArmDb.Find(PartRaceFilter::Beast, 3), 5);
    data.ShoulderInfo = Owned(catalogue.ShouldersDb.Find(PartRaceFilter::Aquatic, 1), 2);
    data.TailInfo = Owned(catalogue.TailDb.Find(PartRaceFilter::Mech, 2), 1);
    return data;
}

const MechCatalogue& Shipped() {
    // Loaded on the first call and kept for the whole run. The benchmarks call this before their
    // loops, so loading isn't timed with the formulas. The result is dereferenced unchecked, so
    // the assets must load.
    static auto catalogue = MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR);
    return *catalogue;
}

void BM_CalculateStatsAllFour(benchmark::State& state) {
    auto data = FullLoadout(Shipped());
    for (auto _ : state) {
        // One iteration covers four stats, so the reported time is for all four together.
        for (StatType stat : {StatType::HEALTH_POINTS, StatType::SPEED, StatType::SKILL, StatType::MORAL})
            benchmark::DoNotOptimize(MechStaticData::CalculateStats(stat, data));
    }
}
BENCHMARK(BM_CalculateStatsAllFour);

void BM_CalculateDamageBothArms(benchmark::State& state) {
    auto data = FullLoadout(Shipped());
    for (auto _ : state) {
        benchmark::DoNotOptimize(MechStaticData::CalculateDamage(data.RightArmInfo.get(), data));
        benchmark::DoNotOptimize(MechStaticData::CalculateDamage(data.LeftArmInfo.get(), data));
    }
}
BENCHMARK(BM_CalculateDamageBothArms);

// Calls the loader directly instead of using Shipped(), so each iteration loads the catalogue anew
// and also pays for dropping the result.
void BM_LoadShippedCatalogue(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR));
}
BENCHMARK(BM_LoadShippedCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
