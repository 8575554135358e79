// A sample skeleton and its animations from arbitrary bytes, read as one creature into skeleton
// data, posed through every animation and turned into triangles: malformed data must end in an
// error or a skipped attachment, never a crash or a read past a list.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include <nlohmann/json.hpp>

#include "creature/core/sample_json_loader.h"
#include "creature/skeleton_mixed.h"
#include "engine/core/log.h"
#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/atlas.h"
#include "engine/skeleton2d/draw_list.h"
#include "engine/skeleton2d/skeleton.h"

using namespace creature::VorpelCore::VorpelMixer;
namespace s2d = engine::skeleton2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parsed once and reused by later inputs. The regions "r" and "m" are the names an
    // attachment's path can resolve to.
    static const s2d::Atlas atlas =
        s2d::Atlas::Parse("\np.png\nsize: 64,64\nr\n  xy: 0, 0\n  size: 8, 8\nm\n  xy: 8, 0\n  size: 8, 8\n");
    static engine::LogCapture quiet;  // skipped attachments warn; keep the fuzzer's output clean
    // The capture is static, so without this its lines would pile up over the whole run.
    quiet.Clear();
    // With exceptions off, broken text gives a discarded value. That is not an object either, so
    // the check below ends both cases.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (!root.is_object()) {
        return 0;
    }
    MixedSkeletonData mixed;
    // An exception derived from std::exception is an accepted end for malformed data; anything
    // else still reaches the fuzzer as a finding.
    try {
        SampleSkeletonData sample = SampleJSONLoader::LoadSampleSkeletonData(root);
        mixed.bones = sample.bones;
        for (const auto& slot : sample.slots) {
            MixedSlotData m = MixedSlotData::FromSample(*slot);
            m.colorVariant = 3;
            mixed.slots.push_back(std::move(m));
        }
        mixed.ik = sample.ik;
        for (const auto& skin : sample.skins) {
            mixed.skins.push_back(std::make_shared<SampleSkinData>(*skin));
        }
        mixed.events = sample.events;
        if (root.contains("animations") && root["animations"].is_object()) {
            // The optional stays empty when the input has no "animations" object, so the reader
            // also meets that state.
            mixed.animations.emplace();
            for (const auto& [name, animation] : root["animations"].items()) {
                mixed.animations->Set(name, SampleJSONLoader::LoadSampleAnimationData(animation));
            }
        }
    } catch (const std::exception&) {
        return 0;
    }
    std::shared_ptr<s2d::SkeletonData> skeletonData;
    try {
        creature::SkeletonMixed reader(std::vector<const s2d::Atlas*>{&atlas});
        reader.Scale = 0.5F;
        skeletonData = reader.ReadSkeletonData(&mixed, true);
    } catch (const std::exception&) {
        return 0;
    }
    s2d::Skeleton skeleton(skeletonData);
    auto stateData = std::make_shared<s2d::AnimationStateData>(skeletonData);
    stateData->defaultMix = 0.1F;
    s2d::AnimationState state(stateData);
    s2d::DrawList list;
    int track = 0;
    for (const auto& animation : skeletonData->animations) {
        // Animations go to tracks 0, 1 and 2 in turn. The fourth returns to track 0 and replaces
        // the first there, with a default mix of 0.1, which the first step of 0.3 already
        // outlasts.
        state.SetAnimation(track++ % 3, *animation, true);
        for (int step = 0; step < 3; ++step) {
            state.Update(0.3F);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            s2d::BuildDrawList(skeleton, list);
        }
    }
    // Also covers a skeleton without animations, whose setup pose the loop above would not draw.
    skeleton.UpdateWorldTransform();
    s2d::BuildDrawList(skeleton, list);
    return 0;
}
