/*
 * Loads skeleton samples and animation clips from two JSON files and builds one mixed skeleton
 * with its animations for a given combo of parts. LoadSamples and LoadAnimations each fill their
 * own members, which GenerateAssetLite only reads. It picks seven samples, lets SplatSkeletonMixer
 * merge them, sets accessory attachments, then chooses a clip per part for each animation header
 * and gathers the timelines through two Collector objects. Samples must be loaded before
 * generating; without animation headers the skeleton comes back with no animations assembled. The
 * work goes through views and pointers into the loaded tables, so they must not be reloaded while
 * it runs.
 */
#include "creature/core/vorpel_mixer_stuff.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "creature/core/data_error.h"
#include "creature/core/json_fields.h"
#include "creature/core/sample_json_loader.h"
#include "creature/core/splat_skeleton_mixer.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

namespace F = JsonFields;
using Json = nlohmann::ordered_json;

// The file's version, 0 when missing; a version of the wrong type is an error.
int32_t VersionOf(const Json& root, const std::string& file) {
    F::RequireObject(root, file);
    try {
        return F::Whole(root, "version").value_or(0);
    } catch (const DataError& e) {
        throw DataError(file + ": " + e.what());
    }
}

// Turns an absent object into an error and puts where in front of messages that name just the key.
// The result refers into obj, so the parsed root must outlive it.
const Json& RequiredObject(const Json& obj, const char* key, const std::string& where) {
    const Json* found = nullptr;
    try {
        found = F::Object(obj, key);
    } catch (const DataError& e) {
        throw DataError(where + ": " + e.what());
    }
    if (found == nullptr) {
        throw DataError(where + ": no \"" + key + "\" object");
    }
    return *found;
}

// GenerateAssetLite uses these names twice: as keys of the adult combo and as slot names in the
// mixed skin.
constexpr std::array<std::string_view, 5> kAccessorySlots = {"body-air", "body-cheek", "body-ground",
                                                             "body-hip", "body-neck"};
// Whole names are compared and not a prefix, so another idle animation gets accessory timelines
// only once it is listed here.
constexpr std::array<std::string_view, 5> kIdleAnimations = {"action/idle/normal", "action/idle/random-01",
                                                             "action/idle/random-02", "action/idle/random-03",
                                                             "action/idle/random-04"};

bool IsIdleAnimation(std::string_view name) {
    for (std::string_view idle : kIdleAnimations) {
        if (idle == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace template_helpers {

// Gathers the timelines that mixed entries take from the clips of their parts, then hands them out
// in the order of the mixed entries.
template <typename Timelines>
class Collector {
public:
    // The same collector serves one animation after another. Without clearing, the timelines of
    // the previous animation would enter the next.
    void Clear() { _taken.clear(); }

    // Keeps the timelines of clip whose owning part uses this very clip. GetSampleBoneType tells
    // the owner from the name, and clips holds one pointer per part, so comparing pointers decides
    // it. If clip A serves parts 0 and 2 and clip B serves part 1, an entry of A owned by part 1
    // is skipped and can only come from B. Names that the mixed skeleton lacks are dropped.
    void Take(const OrderedMap<std::string, std::shared_ptr<const Timelines>>& timelines,
              const std::unordered_map<std::string_view, size_t>& mixedIndex,
              const std::array<const SampleAnimationData*, kBoneComboCount>& clips,
              const SampleAnimationData* clip) {
        for (const auto& [name, value] : timelines) {
            auto owner = static_cast<size_t>(SplatSkeletonMixer::GetSampleBoneType(name));
            if (clips[owner] != clip) {
                continue;
            }
            auto it = mixedIndex.find(name);
            if (it != mixedIndex.end()) {
                // Only addresses are stored, so the timelines map and the clip behind it must stay
                // unchanged until Result has run.
                _taken.push_back({it->second, &name, &value});
            }
        }
    }

    OrderedMap<std::string, std::shared_ptr<const Timelines>> Result() {
        // Entries arrive grouped by clip, each clip in its own order. Positions 5 and 1 from one
        // clip and 3 from another come out as 1, 3, 5, and repeats of a position become neighbours
        // for the test below.
        std::sort(_taken.begin(), _taken.end(),
                  [](const Entry& a, const Entry& b) { return a.index < b.index; });
        OrderedMap<std::string, std::shared_ptr<const Timelines>> out;
        out.Reserve(_taken.size());
        // The largest size_t cannot be a position in the mixed list, so the first entry is not
        // mistaken for a repeat.
        size_t last = static_cast<size_t>(-1);
        for (const Entry& e : _taken) {
            // A clip lists a name once; the first of a repeated mixed position wins, as in a walk of
            // the mixed entries.
            if (e.index != last) {
                out.Set(*e.name, *e.value);
                last = e.index;
            }
        }
        return out;
    }

private:
    struct Entry {
        size_t index;
        const std::string* name;
        const std::shared_ptr<const Timelines>* value;
    };
    std::vector<Entry> _taken;
};

}  // namespace template_helpers

// The two results are dropped: a file of another version leaves its own tables as they were, and
// the other file is still loaded. If the animations throw, the new samples are already in place.
void VorpelMixerStuff::Load(std::string_view samplesJson, std::string_view animationsJson) {
    LoadSamples(samplesJson);
    LoadAnimations(animationsJson);
}

// Returns false for another version and throws DataError for a file that cannot be read.
// Everything is built in locals and moved into the members at the end, so in both cases the
// earlier tables stay.
bool VorpelMixerStuff::LoadSamples(std::string_view samplesJson) {
    const std::string file = "samples file";
    Json root = F::Parse(samplesJson, file);
    if (VersionOf(root, file) != VersionNumber) {
        return false;
    }
    SampleMap samples;
    const Json& items = RequiredObject(root, "items", file);
    for (const auto& [name, sample] : items.items()) {
        try {
            samples.Set(name, std::make_shared<const SampleSkeletonData>(
                                  SampleJSONLoader::LoadSampleSkeletonData(sample)));
        } catch (const DataError& e) {
            throw DataError(file + ": sample \"" + name + "\": " + e.what());
        }
    }

    // The rules and the accessory animations are optional. An absent object leaves the optional
    // empty, which differs from a present but empty object, and it still replaces what an earlier
    // load had stored.
    std::optional<SortingRules> rules;
    const Json* rulesJson = nullptr;
    try {
        rulesJson = F::Object(root, "sortingRules");
    } catch (const DataError& e) {
        throw DataError(file + ": " + e.what());
    }
    if (rulesJson != nullptr) {
        rules.emplace();
        for (const auto& [name, list] : rulesJson->items()) {
            if (!list.is_array()) {
                throw DataError(file + ": sortingRules \"" + name + "\": expected an array");
            }
            std::vector<std::string> before;
            for (const Json& entry : list) {
                if (!entry.is_string()) {
                    throw DataError(file + ": sortingRules \"" + name + "\": expected texts");
                }
                before.push_back(entry.get<std::string>());
            }
            rules->Set(name, std::move(before));
        }
    }

    std::optional<AccessoryMap> accessories;
    const Json* accessoriesJson = nullptr;
    try {
        accessoriesJson = F::Object(root, "accessoryAnims");
    } catch (const DataError& e) {
        throw DataError(file + ": " + e.what());
    }
    if (accessoriesJson != nullptr) {
        accessories.emplace();
        for (const auto& [key, values] : accessoriesJson->items()) {
            const std::string where = file + ": accessoryAnims \"" + key + "\"";
            if (!values.is_object()) {
                throw DataError(where + ": expected an object");
            }
            // Creates the entry for the key even when its object is empty. The reference stays
            // good in the inner loop because only this inner map changes there.
            auto& map = (*accessories)[key];
            for (const auto& [value, timelines] : values.items()) {
                try {
                    map.Set(value, std::make_shared<const SampleAnimationSlotData>(
                                       SampleJSONLoader::LoadSampleAnimationSlotData(timelines)));
                } catch (const DataError& e) {
                    throw DataError(where + ", \"" + value + "\": " + e.what());
                }
            }
        }
    }

    // The last step that can reject the file lies above, so samples, rules and accessories change
    // together and come from the same file.
    _sampleSkeletonMap = std::move(samples);
    _sortingRules = std::move(rules);
    _accessoryAnims = std::move(accessories);
    return true;
}

// Follows the same scheme as LoadSamples: false for another version, DataError for unreadable
// content, members replaced at the end. Headers name the animations and their default clip; the
// clips are stored apart under their own keys.
bool VorpelMixerStuff::LoadAnimations(std::string_view animationsJson) {
    const std::string file = "animations file";
    Json root = F::Parse(animationsJson, file);
    if (VersionOf(root, file) != VersionNumber) {
        return false;
    }
    const Json& items = RequiredObject(root, "items", file);
    const Json* headers = nullptr;
    try {
        headers = F::Array(items, "header");
    } catch (const DataError& e) {
        throw DataError(file + ": items: " + e.what());
    }
    if (headers == nullptr) {
        throw DataError(file + ": items: no \"header\" array");
    }
    std::vector<AnimationHeader> headerList;
    headerList.reserve(headers->size());
    for (size_t i = 0; i < headers->size(); ++i) {
        try {
            headerList.push_back(SampleJSONLoader::LoadAnimationHeader((*headers)[i]));
        } catch (const DataError& e) {
            throw DataError(file + ": header[" + std::to_string(i) + "]: " + e.what());
        }
    }
    // A key that a header or sample asks for is not checked against the clips here;
    // GenerateAssetLite treats a key without a clip as "no clip" for that part.
    const Json& clips = RequiredObject(items, "animations", file + ": items");
    ClipMap clipMap;
    for (const auto& [key, clip] : clips.items()) {
        try {
            clipMap.Set(key, SampleJSONLoader::LoadSampleAnimationData(clip));
        } catch (const DataError& e) {
            throw DataError(file + ": animation \"" + key + "\": " + e.what());
        }
    }
    _animationHeaders = std::move(headerList);
    _animationCRCMap = std::move(clipMap);
    return true;
}

MixedSkeletonData VorpelMixerStuff::GenerateAssetLite(const AdultCombo& adultCombo,
                                                      std::string_view suffix) const {
    return GenerateAssetLite(adultCombo, {}, suffix);
}

// The numbered steps build on each other: step 5 uses the clip keys gathered in step 2 and the
// final bone and slot order from step 3. The result is returned by value and the loaded tables
// stay unchanged.
MixedSkeletonData VorpelMixerStuff::GenerateAssetLite(const AdultCombo& adultCombo,
                                                      const std::vector<ColorVariant>& colorVariants,
                                                      std::string_view suffix) const {
    // 1. The seven samples of the combo.
    BoneCombo boneCombo;
    for (size_t type = 0; type < kBoneComboCount; ++type) {
        std::string_view key = SplatSkeletonMixer::BONE_NAMES[type];
        const std::optional<std::string>* value = adultCombo.Find(key);
        // A missing key and a key without a name both end here, so a combo with an unmatched part
        // cannot be generated.
        if (value == nullptr || !value->has_value()) {
            throw DataError("generate: the combo has no sample for \"" + std::string(key) + "\"");
        }
        boneCombo[type] = **value;
    }

    // 2. Samples map (plain names) and, per animation name, the clip key each stored sample asks for.
    auto stored = [&](const std::string& entry) {
        // The suffix selects a stored variant of a sample: "a" with the suffix "b" is looked up as
        // "a-b". The mix itself goes on using the plain "a".
        return suffix.empty() ? entry : entry + "-" + std::string(suffix);
    };
    SampleSkeletonMap samples;
    std::array<std::string, kBoneComboCount> storedNames;
    // The views point into storedNames and into the loaded samples. storedNames is a fixed array,
    // so its texts do not move as later elements are filled.
    std::unordered_map<std::string_view, std::vector<std::pair<std::string_view, std::string_view>>> keyMap;
    for (size_t type = 0; type < kBoneComboCount; ++type) {
        storedNames[type] = stored(boneCombo[type]);
        // Two parts may name the same sample; its keys need to be gathered just once, since they
        // are found again by stored name.
        if (samples.Contains(boneCombo[type]) || !_sampleSkeletonMap) {
            continue;
        }
        const auto* sample = _sampleSkeletonMap->Find(storedNames[type]);
        // A sample that is not found is left out of the map here; the mixer reports it as an
        // error.
        if (sample == nullptr) {
            continue;
        }
        for (const auto& [animation, key] : (*sample)->keyAnimations) {
            auto& perSample = keyMap[animation];
            bool present = false;
            for (const auto& [name, k] : perSample) {
                present = present || name == storedNames[type];
            }
            if (!present) {
                perSample.emplace_back(storedNames[type], key);
            }
        }
        // The map gets the bare pointer, so ownership stays with _sampleSkeletonMap.
        samples.Set(boneCombo[type], sample->get());
    }

    // 3. Mix.
    MixedSkeletonData mixed = SplatSkeletonMixer::Mix(boneCombo, colorVariants, samples, GetSortingRules());

    // 4. Body accessories: the combo's value picks which attachment the accessory slot shows.
    if (!mixed.skins.empty()) {
        SampleSkinData& skin = *mixed.skins[0];
        for (std::string_view slotName : kAccessorySlots) {
            const std::optional<std::string>* value = adultCombo.Find(slotName);
            SampleAttachmentMap* attachments = skin.attachments.Find(slotName);
            if (value == nullptr || !value->has_value() || attachments == nullptr) {
                continue;
            }
            // The combo's value is tried as it stands and then with "_00" added: "x" looks for "x"
            // and then "x_00". If neither exists, the slot keeps the attachments it had.
            const auto* chosen = attachments->Find(**value);
            if (chosen == nullptr) {
                chosen = attachments->Find(**value + "_00");
            }
            if (chosen != nullptr) {
                // chosen points into the map that Set is about to change, so the attachment is
                // copied out first.
                auto attachment = *chosen;
                attachments->Set(std::string(slotName), std::move(attachment));
            }
        }
    }

    // 5. Without headers there are no animations to assemble.
    if (!_animationHeaders) {
        return mixed;
    }

    // Mixed positions of bone and slot names, so that each clip is walked once per animation instead
    // of looking every mixed bone up in every clip.
    std::unordered_map<std::string_view, size_t> boneIndex;
    boneIndex.reserve(mixed.bones.size());
    for (size_t i = 0; i < mixed.bones.size(); ++i) {
        // emplace keeps the first position of a repeated name. The views refer to names inside
        // mixed, so its bones and slots must not change while the indexes are in use.
        boneIndex.emplace(mixed.bones[i]->name, i);
    }
    std::unordered_map<std::string_view, size_t> slotIndex;
    slotIndex.reserve(mixed.slots.size());
    for (size_t i = 0; i < mixed.slots.size(); ++i) {
        slotIndex.emplace(mixed.slots[i].name, i);
    }
    // Stays -1 when the skeleton has no "body" slot; the draw order below then gets no offsets.
    int32_t bodySlot = -1;
    if (auto it = slotIndex.find("body"); it != slotIndex.end()) {
        bodySlot = static_cast<int32_t>(it->second);
    }

    // The timelines of one kind that a mixed entry takes: those of the clip its owning part uses,
    // in mixed order.
    template_helpers::Collector<SampleAnimationBoneData> bonesTaken;
    template_helpers::Collector<SampleAnimationSlotData> slotsTaken;

    OrderedMap<std::string, SampleAnimationData> animations;
    static const std::vector<std::pair<std::string_view, std::string_view>> kNoKeys;
    for (const AnimationHeader& header : *_animationHeaders) {
        auto keysIt = keyMap.find(header.name);
        const auto& keys = keysIt == keyMap.end() ? kNoKeys : keysIt->second;
        // Skipped only if no chosen sample names a clip and the header has no default. Otherwise
        // the animation is produced, even when some parts end up without a clip.
        if (keys.empty() && header.defaultKey.empty()) {
            continue;
        }
        // The clip of each part: the key its stored sample names for this animation, else the default.
        std::array<const SampleAnimationData*, kBoneComboCount> clips{};
        // With the default "d" and a key "k" from the sample of part 3, clips[3] points to clip
        // "k" and the others to "d". A key without a stored clip gives null, and that part then
        // adds no timelines.
        for (size_t type = 0; type < kBoneComboCount; ++type) {
            std::string_view key = header.defaultKey;
            if (!storedNames[type].empty()) {
                for (const auto& [name, k] : keys) {
                    if (name == storedNames[type]) {
                        key = k;
                        break;
                    }
                }
            }
            clips[type] = _animationCRCMap ? _animationCRCMap->Find(key) : nullptr;
        }

        SampleAnimationData animation;
        bonesTaken.Clear();
        slotsTaken.Clear();
        for (size_t type = 0; type < kBoneComboCount; ++type) {
            const SampleAnimationData* clip = clips[type];
            bool seen = false;
            // Take already serves all the parts that share a clip, so each distinct clip is walked
            // once. A second walk would only collect the same entries again.
            for (size_t earlier = 0; earlier < type; ++earlier) {
                seen = seen || clips[earlier] == clip;
            }
            if (clip == nullptr || seen) {
                continue;
            }
            if (clip->bones) {
                bonesTaken.Take(*clip->bones, boneIndex, clips, clip);
            }
            if (clip->slots) {
                slotsTaken.Take(*clip->slots, slotIndex, clips, clip);
            }
        }
        animation.bones = bonesTaken.Result();
        animation.slots = slotsTaken.Result();
        // Runs after the part timelines are in place, so an accessory's timelines take over a slot
        // that a clip has already filled. The combo's value picks the set, and a value with no
        // stored set adds nothing.
        if (IsIdleAnimation(header.name) && _accessoryAnims) {
            for (const auto& [accessoryKey, byValue] : *_accessoryAnims) {
                const std::optional<std::string>* value = adultCombo.Find(accessoryKey);
                if (value == nullptr || !value->has_value()) {
                    continue;
                }
                // Only for slots the creature has: the skeleton reader fails a whole animation on
                // timelines of a missing slot, and most bodies carry only some accessories.
                if (slotIndex.count(accessoryKey) == 0) {
                    continue;
                }
                if (const auto* timelines = byValue.Find(**value)) {
                    animation.slots->Set(accessoryKey, *timelines);
                }
            }
        }
        // Draw order comes from the body's clip. Any listed slot that lies before the body slot is
        // moved to the body's place; the offsets stored in the clip are not used.
        const SampleAnimationData* bodyClip = clips[0];
        if (bodyClip != nullptr && bodyClip->drawOrder) {
            std::vector<SampleAnimationDrawOrderData> drawOrder;
            drawOrder.reserve(bodyClip->drawOrder->size());
            for (const SampleAnimationDrawOrderData& source : *bodyClip->drawOrder) {
                SampleAnimationDrawOrderData key;
                key.time = source.time;
                // The key is kept with its time either way. Missing offsets stay missing, while a
                // list whose slots are all filtered out becomes an empty list.
                if (source.offsets) {
                    key.offsets.emplace();
                    std::vector<std::pair<int32_t, const std::string*>> moved;
                    for (const auto& offset : *source.offsets) {
                        auto found = slotIndex.find(offset.slot);
                        int32_t index = found == slotIndex.end() ? -1 : static_cast<int32_t>(found->second);
                        // Drops slots the mixed skeleton lacks and slots at or after the body.
                        // With the body at 10, a slot at 4 is kept and a slot at 12 is not.
                        if (index >= 0 && bodySlot >= 0 && index < bodySlot) {
                            moved.emplace_back(index, &offset.slot);
                        }
                    }
                    // The reader takes offsets in slot order only; a clip lists them in the order of
                    // its own sample, which the mixed order need not keep.
                    std::stable_sort(moved.begin(), moved.end(),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
                    for (const auto& [index, slot] : moved) {
                        // After sorting, repeats of a slot are neighbours, so comparing with the
                        // last one written is enough to list it once. The offset is the distance
                        // to the body: a slot at 4 with the body at 10 gets 6.
                        if (key.offsets->empty() || key.offsets->back().slot != *slot) {
                            key.offsets->push_back({*slot, bodySlot - index});
                        }
                    }
                }
                drawOrder.push_back(std::move(key));
            }
            // An empty list is left unset, so the animation carries no draw order at all.
            if (!drawOrder.empty()) {
                animation.drawOrder = std::move(drawOrder);
            }
        }
        animations.Set(header.name, std::move(animation));
    }
    mixed.animations = std::move(animations);
    return mixed;
}

// Gives the names in header order, or none before animations are loaded. Without includeMix, names
// holding "/mix/" are left out: "a/mix/b" is dropped, while "mix/b" stays because it lacks the
// leading slash.
std::vector<std::string> VorpelMixerStuff::GetAnimatioNames(bool includeMix) const {
    std::vector<std::string> names;
    if (!_animationHeaders) {
        return names;
    }
    for (const AnimationHeader& header : *_animationHeaders) {
        if (includeMix || header.name.find("/mix/") == std::string::npos) {
            names.push_back(header.name);
        }
    }
    return names;
}

}  // namespace creature::VorpelCore::VorpelMixer
