#pragma once
// The generated creature sample set as the game reads it, with the checks that the set is complete
// and that every creature it allows mixes into a skeleton the skeleton reader accepts.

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

// Combos the genes tables can produce: every body name with every part name of each type (full), or
// a covering subset in which every sample meets every body.
void ForEachAllowedCombo(const SampleSet& set, bool full,
                         const std::function<void(const AdultCombo&)>& visit);

}  // namespace creature::samples
