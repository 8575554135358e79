// Checks a generated creature sample set: complete tables and atlas, and the creatures it allows
// mixing into a skeleton the skeleton reader accepts: by default every sample with every body, with
// --every-pair every pair of choices (see ComboCover).
//
// Usage: creature_samples_validate <set folder> [--every-pair]

#include <iostream>
#include <string>

#include "creature/core/data_error.h"
#include "tools/creature_samples/sample_set.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--every-pair")) {
        std::cerr << "usage: creature_samples_validate <set folder> [--every-pair]\n";
        return 2;
    }
    creature::samples::SampleSet set;
    try {
        creature::samples::LoadSampleSet(argv[1], set);
    } catch (const std::exception& e) {
        std::cerr << "creature samples: " << e.what() << "\n";
        return 1;
    }
    auto problems = creature::samples::CheckTables(set);
    size_t combos = 0;
    const auto cover = argc == 3 ? creature::samples::ComboCover::EveryPair
                                : creature::samples::ComboCover::EachSampleWithEachBody;
    creature::samples::ForEachAllowedCombo(set, cover, [&](const creature::samples::AdultCombo& combo) {
        ++combos;
        try {
            auto mixed = set.store.GenerateAssetLite(combo, "");
            for (const auto& p : creature::samples::CheckMixed(mixed, set)) {
                problems.push_back(combo.Find("body")->value_or("?") + ": " + p);
            }
        } catch (const creature::VorpelCore::VorpelMixer::DataError& e) {
            problems.push_back(e.what());
        }
    });
    for (size_t i = 0; i < problems.size() && i < 40; ++i) {
        std::cerr << "creature samples: " << problems[i] << "\n";
    }
    if (!problems.empty()) {
        std::cerr << "creature samples: " << problems.size() << " problems\n";
        return 1;
    }
    std::cout << "creature samples: " << set.store.sampleSkeletonMap()->size() << " samples, " << combos
              << " creatures mixed, no problems\n";
    return 0;
}
