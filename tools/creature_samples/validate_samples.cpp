// Checks a generated creature sample set: complete tables and atlas, and the creatures it allows
// mixing, reading into skeleton data without a skipped attachment, and posing through every
// animation into triangles: by default every sample with every body, with --every-pair every pair of
// choices (see ComboCover).
//
// Usage: creature_samples_validate <set folder> [--every-pair]

#include <iostream>
#include <string>

#include "creature/core/data_error.h"
#include "creature/skeleton_mixed.h"
#include "engine/core/log.h"
#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/draw_list.h"
#include "engine/skeleton2d/skeleton.h"
#include "tools/creature_samples/sample_set.h"

namespace {

namespace s2d = engine::skeleton2d;

// Reads the mixed creature and poses each animation half way; the problem, or empty text.
std::string ReadAndPose(const creature::samples::MixedSkeletonData& mixed, const s2d::Atlas& atlas,
                        creature::AttachmentCache& cache) {
    // Constructed before the reader so that it captures what the reader logs. A skipped attachment
    // is logged rather than thrown, so the first captured line becomes the result.
    engine::LogCapture skipped;
    std::shared_ptr<s2d::SkeletonData> data;
    try {
        creature::SkeletonMixed reader(std::vector<const s2d::Atlas*>{&atlas});
        reader.Scale = 0.01F;
        // One cache serves the readers of all combos, so main declares it outside the walk.
        reader.attachmentCache = &cache;
        data = reader.ReadSkeletonData(&mixed, true);
    } catch (const std::exception& e) {
        return std::string("read: ") + e.what();
    }
    if (!skipped.Lines().empty()) {
        return "read: " + skipped.Lines()[0];
    }
    s2d::Skeleton skeleton(data);
    s2d::AnimationState state(std::make_shared<s2d::AnimationStateData>(data));
    s2d::DrawList list;
    for (const auto& animation : data->animations) {
        state.SetAnimation(0, *animation, true);
        // An animation of 2 s is posed at 1 s. Apply, UpdateWorldTransform and BuildDrawList
        // follow in this order because each works on the result of the one before.
        state.Update(animation->Duration() / 2);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        s2d::BuildDrawList(skeleton, list);
        if (list.TriangleCount() == 0) {
            return "pose: " + animation->Name() + " draws nothing";
        }
    }
    return {};
}

}  // namespace

// Returns 2 for a wrong command line, 1 when the set cannot be read or has a problem, and 0
// otherwise. Table problems do not end the run: the combos are still mixed, so one run reports
// both kinds.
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
    s2d::Atlas atlas;
    try {
        // The set keeps only page and region names, so the text is read again and parsed into the
        // atlas the reader needs.
        atlas = s2d::Atlas::Parse(creature::samples::ReadFile(creature::samples::AtlasFile(argv[1])));
    } catch (const std::exception& e) {
        std::cerr << "creature samples: atlas: " << e.what() << "\n";
        return 1;
    }
    creature::AttachmentCache cache;
    size_t combos = 0;
    // The usage test lets a third argument through only if it is --every-pair, so the count alone
    // decides.
    const auto cover = argc == 3 ? creature::samples::ComboCover::EveryPair
                                 : creature::samples::ComboCover::EachSampleWithEachBody;
    creature::samples::ForEachAllowedCombo(set, cover, [&](const creature::samples::AdultCombo& combo) {
        ++combos;
        try {
            auto mixed = set.store.GenerateAssetLite(combo, "");
            for (const auto& p : creature::samples::CheckMixed(mixed, set)) {
                problems.push_back(combo.Find("body")->value_or("?") + ": " + p);
            }
            if (std::string p = ReadAndPose(mixed, atlas, cache); !p.empty()) {
                problems.push_back(combo.Find("body")->value_or("?") + ": " + p);
            }
        } catch (const creature::VorpelCore::VorpelMixer::DataError& e) {
            // A combo that cannot be mixed is noted and the walk goes on. It still counts in
            // combos, which is raised before the try.
            problems.push_back(e.what());
        }
    });
    // One bad sample can recur in many combos, so at most 40 problems are printed, followed by the
    // total.
    for (size_t i = 0; i < problems.size() && i < 40; ++i) {
        std::cerr << "creature samples: " << problems[i] << "\n";
    }
    if (!problems.empty()) {
        std::cerr << "creature samples: " << problems.size() << " problems\n";
        return 1;
    }
    std::cout << "creature samples: " << set.store.sampleSkeletonMap()->size() << " samples, " << combos
              << " creatures mixed, read and posed, no problems\n";
    return 0;
}
