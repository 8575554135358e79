// Sample and animation files are content, but a damaged or hostile file must give an error, never a
// crash; what loads must also mix without one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "creature/core/data_error.h"
#include "creature/core/vorpel_mixer_stuff.h"

using namespace creature::VorpelCore::VorpelMixer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    VorpelMixerStuff store;
    try {
        store.LoadAnimations(text);
    } catch (const DataError&) {
    }
    try {
        if (!store.LoadSamples(text) || store.sampleSkeletonMap()->empty()) {
            return 0;
        }
    } catch (const DataError&) {
        return 0;
    }
    // Mix the first samples of the file as a creature: sample i serves part i, the last one the rest.
    const auto& samples = *store.sampleSkeletonMap();
    AdultCombo combo;
    const char* keys[] = {"body", "back", "ear", "eyes", "horn", "tail", "mouth", "body-neck"};
    for (size_t i = 0; i < 8; ++i) {
        combo.Set(keys[i], samples.At(std::min(i, samples.size() - 1)).first);
    }
    try {
        MixedSkeletonData mixed = store.GenerateAssetLite(combo, {{BoneComboType::body, 1, 2}}, "");
        (void)mixed;
    } catch (const DataError&) {
    }
    return 0;
}
