#pragma once
// The generated creature sample set as the game reads it, with the checks that the set is complete
// and that every creature it allows mixes into a skeleton the skeleton reader accepts.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "creature/core/mixed_skeleton_data.h"
#include "creature/core/vorpel_genes_stuff.h"
#include "creature/core/vorpel_mixer_stuff.h"

namespace creature::samples {

using VorpelCore::VorpelMixer::AdultCombo;
using VorpelCore::VorpelMixer::MixedSkeletonData;

struct SampleSet {
    std::filesystem::path folder;
    VorpelCore::VorpelMixer::VorpelGenesStuff genes;
    VorpelCore::VorpelMixer::VorpelMixerStuff store;
    std::set<std::string> regions;   // region names of the atlas
    std::vector<std::string> pages;  // page names, in atlas order
};

// File names inside the set's folder.
std::filesystem::path GenesFile(const std::filesystem::path& folder);
std::filesystem::path SamplesFile(const std::filesystem::path& folder);
std::filesystem::path AnimationsFile(const std::filesystem::path& folder);
std::filesystem::path MaterialsFile(const std::filesystem::path& folder);
std::filesystem::path AtlasFile(const std::filesystem::path& folder);

std::string ReadFile(const std::filesystem::path& file);

// Reads the whole set. A missing file, a file of another version or an unreadable record is a
// std::runtime_error (DataError for records) naming it.
void LoadSampleSet(const std::filesystem::path& folder, SampleSet& set);

// Table and atlas problems: names in the genes tables without a sample, attachment paths without a
// region, pages without their four images, a materials file without "default".
std::vector<std::string> CheckTables(const SampleSet& set);

// What a skeleton reader would refuse in one mixed creature.
std::vector<std::string> CheckMixed(const MixedSkeletonData& mixed, const SampleSet& set);

// How much of the product of the set's choices (body, six parts, the body accessories and the body
// class) a walk covers. The whole product runs to about 10^13 creatures; mixing depends on pairs of
// samples (a part's entries hang between the body's, two parts meet through the sorting rules), so
// the validator walks a set in which every pair of choices of two different factors occurs.
enum class ComboCover {
    EachSample,              // every sample and accessory value at least once, the bodies taking turns
    EachSampleWithEachBody,  // every sample and accessory value at least once with every body
    EveryPair,               // every pair of choices of any two factors at least once
};

// Combos of names the genes tables and the accessory animations can produce.
void ForEachAllowedCombo(const SampleSet& set, ComboCover cover,
                         const std::function<void(const AdultCombo&)>& visit);

// count combos drawn from the EveryPair walk by a seeded generator (the same seed, the same combos).
void ForEachSampledCombo(const SampleSet& set, size_t count, uint32_t seed,
                         const std::function<void(const AdultCombo&)>& visit);

}  // namespace creature::samples
