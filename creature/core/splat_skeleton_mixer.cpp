/*
 * Builds one skeleton out of several samples, one chosen for each body part. Names are ordered by
 * walking a graph of predecessors, and each name's record is then taken from the sample its prefix
 * points to. Mix runs the steps in a fixed order: bones must be final before the skins, because
 * positions in that list are written into weighted vertices, and slot names must exist before
 * attachments can be looked up. Nothing is kept between calls, but names travel as views into the
 * samples and rules, so those must stay alive and unchanged throughout.
 */
#include "creature/core/splat_skeleton_mixer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "creature/core/data_error.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

// The pointers are shared and the records const, so mixing copies pointers and leaves the samples
// untouched.
template <typename T>
using EntryList = std::vector<std::shared_ptr<const T>>;

// Predecessor lists keyed by entry name. Views point into the sample records and the sorting rules,
// which outlive one mix.
using Graph = std::unordered_map<std::string_view, std::vector<std::string_view>>;

// Null covers both a name that is not in the map and a name stored with a null pointer, so callers
// need a single test.
const SampleSkeletonData* FindSample(const SampleSkeletonMap& samples, std::string_view name) {
    const SampleSkeletonData* const* found = samples.Find(name);
    return found == nullptr ? nullptr : *found;
}

// This accessor and the three below are passed to MixTyped as function pointers, and T is deduced
// from them. They must return references: FindEntry hands out the address of an element inside the
// returned list.
const EntryList<SampleBoneData>& BonesOf(const SampleSkeletonData& s) {
    return s.bones;
}
const EntryList<SampleSlotData>& SlotsOf(const SampleSkeletonData& s) {
    return s.slots;
}
const EntryList<SampleIkData>& IkOf(const SampleSkeletonData& s) {
    return s.ik;
}
const EntryList<SampleSkinData>& SkinsOf(const SampleSkeletonData& s) {
    return s.skins;
}

// Several samples often repeat the same stretch of a chain; a repeated predecessor is dropped and
// the first order is kept. Indexing the graph also makes name a key, which AddCustomBoneRule
// depends on.
void AddPredecessor(Graph& graph, std::string_view name, std::string_view predecessor) {
    auto& list = graph[name];
    for (std::string_view p : list) {
        if (p == predecessor) {
            return;
        }
    }
    list.push_back(predecessor);
}

// Must run after the chains are built, since it extends only names that are already keys and skips
// rule names that are not. A name becomes a key by having a predecessor, so one that merely heads
// chains is passed over. Duplicates may be appended here; Visit ignores them through its visited
// set.
void AddCustomBoneRule(Graph& graph, const SortingRules& sortingRules) {
    for (const auto& [key, names] : sortingRules) {
        auto keyIt = graph.find(key);
        if (keyIt == graph.end()) {
            continue;
        }
        for (const std::string& name : names) {
            if (graph.count(name) != 0) {
                keyIt->second.push_back(name);
            }
        }
    }
}

// Depth-first, predecessors before the name itself. Iterative so that long chains in a sample file
// cannot exhaust the stack.
void Visit(std::string_view root, std::unordered_set<std::string_view>& visited, const Graph& graph,
           std::vector<std::string_view>& sortedNames) {
    // Names are marked when pushed, not when finished, which is what ends cycles. If a needs b and
    // b needs a, starting at a pushes b, finds a already marked, and emits b and then a.
    if (!visited.insert(root).second) {
        return;
    }
    // One suspended step of the walk: next is the index of the predecessor to try when this frame
    // is on top again.
    struct Frame {
        std::string_view name;
        const std::vector<std::string_view>* preds;
        size_t next;
    };
    auto predsOf = [&](std::string_view name) -> const std::vector<std::string_view>* {
        auto it = graph.find(name);
        return it == graph.end() ? nullptr : &it->second;
    };
    std::vector<Frame> stack;
    stack.push_back({root, predsOf(root), 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.preds != nullptr && top.next < top.preds->size()) {
            // next is advanced before the push because push_back may reallocate the stack and
            // leave top dangling; after the push, top is not touched again.
            std::string_view pred = (*top.preds)[top.next++];
            if (visited.insert(pred).second) {
                stack.push_back({pred, predsOf(pred), 0});
            }
            continue;
        }
        // Reached only when no predecessor is left to try, so they precede this name, except where
        // a cycle was cut.
        sortedNames.push_back(top.name);
        stack.pop_back();
    }
}

// Accepts a null sample so that a FindSample result can be passed straight in. The scan is linear,
// the first entry with the name wins, and the result points into the sample's own list.
template <typename T>
const std::shared_ptr<const T>* FindEntry(const SampleSkeletonData* sample,
                                          const EntryList<T>& (*entriesOf)(const SampleSkeletonData&),
                                          std::string_view name) {
    if (sample == nullptr) {
        return nullptr;
    }
    for (const auto& entry : entriesOf(*sample)) {
        if (entry->name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// Works in three steps: chain the names within each chosen sample, flatten the graph into one
// order, then fetch a record for each name. Every part of the combo must name a loaded sample with
// at least one entry of this kind, otherwise it throws.
template <typename T>
EntryList<T> MixTyped(const EntryList<T>& (*entriesOf)(const SampleSkeletonData&), std::string_view kind,
                      const BoneCombo& boneCombo, const SampleSkeletonMap& samples,
                      const SortingRules* sortingRules) {
    Graph graph;
    for (size_t type = 0; type < kBoneComboCount; ++type) {
        const SampleSkeletonData* sample = FindSample(samples, boneCombo[type]);
        if (sample == nullptr) {
            throw DataError("mix: sample \"" + boneCombo[type] + "\" (" +
                            std::string(SplatSkeletonMixer::BONE_NAMES[type]) + ") is not loaded");
        }
        const EntryList<T>& entries = entriesOf(*sample);
        if (entries.empty()) {
            throw DataError("mix: sample \"" + boneCombo[type] + "\" has no " + std::string(kind));
        }
        // The first entry anchors the chain whatever it is called.
        std::string_view current = entries[0]->name;
        std::string_view ownName = SplatSkeletonMixer::BONE_NAMES[type];
        for (size_t i = 1; i < entries.size(); ++i) {
            std::string_view name = entries[i]->name;
            bool bodyName = SplatSkeletonMixer::IsBodySample(name);
            bool chained;
            // The body sample chains all body names. Another part's sample chains its own prefix
            // plus names starting with "body" or "shadow", which tie the part to the body. In a
            // tail sample listing root, body, ear, tail, tail2, the chain is root, body, tail,
            // tail2, and ear is skipped.
            if (type == 0) {
                chained = bodyName;
            } else if (bodyName) {
                chained = SplatSkeletonMixer::CustomStartsWith(name, "body") ||
                          SplatSkeletonMixer::CustomStartsWith(name, "shadow");
            } else {
                chained = SplatSkeletonMixer::CustomStartsWith(name, ownName);
            }
            if (chained) {
                AddPredecessor(graph, name, current);
                // Moves on only for chained names, so a skipped entry does not break the chain.
                current = name;
            }
        }
    }
    if (sortingRules != nullptr) {
        AddCustomBoneRule(graph, *sortingRules);
    }

    std::unordered_set<std::string_view> visited;
    std::vector<std::string_view> sorted;
    // Walks all loaded samples, not only those in the combo; names whose owner has no such entry
    // fall out in the lookup below.
    for (const auto& [sampleName, sample] : samples) {
        if (sample == nullptr) {
            continue;
        }
        const EntryList<T>& entries = entriesOf(*sample);
        // Counting down with the test before the decrement keeps the unsigned index from wrapping,
        // also for an empty list. Starting from the last name pulls in its whole chain of
        // predecessors first.
        for (size_t i = entries.size(); i-- > 0;) {
            Visit(entries[i]->name, visited, graph, sorted);
        }
    }

    EntryList<T> result;
    result.reserve(sorted.size());
    for (std::string_view name : sorted) {
        const auto* found = FindEntry(FindSample(samples, SplatSkeletonMixer::GetSampleName(name, boneCombo)),
                                      entriesOf, name);
        // Second try for names with a leading mark: "@tail" belongs to the body at first, and if
        // the body sample lacks it, "tail" selects the tail sample, which is still searched for
        // the full "@tail". The empty check is needed because substr(1) throws on an empty view.
        if (found == nullptr && !name.empty()) {
            found =
                FindEntry(FindSample(samples, SplatSkeletonMixer::GetSampleName(name.substr(1), boneCombo)),
                          entriesOf, name);
        }
        // A name found in neither sample is left out without an error.
        if (found != nullptr) {
            result.push_back(*found);
        }
    }
    return result;
}

// Converts each pointer to the base entry type; the records themselves stay shared.
template <typename T>
std::vector<std::shared_ptr<const ISampleEntryData>> AsEntries(const EntryList<T>& list) {
    return {list.begin(), list.end()};
}

// A float of a weighted vertex list read as a count or an index; nothing when it is no whole number
// of sensible size.
std::optional<int32_t> AsIndex(float v) {
    // The range test must come before the cast, because converting a NaN or an out-of-range float
    // to an integer is undefined. The limit of 1e9 lies within int32_t.
    if (!std::isfinite(v) || v < -1.0e9F || v > 1.0e9F) {
        return std::nullopt;
    }
    return static_cast<int32_t>(v);
}

// Bone indices of a weighted mesh name bones of the sample the skin came from; the mixed skeleton
// orders bones differently, so each index is replaced by the mixed position of that bone's name.
std::shared_ptr<const std::vector<float>> RenumberWeightedVertices(
    const std::vector<float>& vertices, const SampleSkeletonData& source,
    const std::unordered_map<std::string_view, int32_t>& mixedBoneIndex) {
    // Works on a copy, as the sample's list is shared. The layout is a count followed by that many
    // groups of four floats, the first of each being a bone index. With a count of 2 at position
    // 0, the indices sit at 1 and 5 and the next count at 9.
    auto out = std::make_shared<std::vector<float>>(vertices);
    size_t i = 0;
    while (i < out->size()) {
        std::optional<int32_t> count = AsIndex((*out)[i]);
        // A count that cannot be read, or groups running past the list, end the renumbering: the rest
        // stays as it was rather than being read out of step.
        if (!count || *count < 0 || static_cast<size_t>(*count) > (out->size() - i - 1) / 4) {
            break;
        }
        ++i;
        for (int32_t b = 0; b < *count; ++b, i += 4) {
            std::optional<int32_t> index = AsIndex((*out)[i]);
            // Stays -1 when the index is outside the source's bones or the mixed skeleton has no
            // bone of that name.
            int32_t mixed = -1;
            if (index && *index >= 0 && static_cast<size_t>(*index) < source.bones.size()) {
                auto it = mixedBoneIndex.find(source.bones[*index]->name);
                if (it != mixedBoneIndex.end()) {
                    mixed = it->second;
                }
            }
            (*out)[i] = static_cast<float>(mixed);
        }
    }
    return out;
}

}  // namespace

// The position in this array is the numeric value of BoneComboType and also the index into a
// BoneCombo, so the order must not change on its own. Body must stay first: MixTyped and
// IsBodySample treat index 0 as the body.
const std::array<std::string_view, kBoneComboCount> SplatSkeletonMixer::BONE_NAMES = {
    "body", "back", "ear", "eyes", "horn", "tail", "mouth"};

bool SplatSkeletonMixer::CustomStartsWith(std::string_view a, std::string_view b) {
    return a.size() >= b.size() && a.compare(0, b.size(), b) == 0;
}

// Names starting with '@' and names matching no prefix count as body, so "leg" does too. The first
// matching prefix in array order wins.
BoneComboType SplatSkeletonMixer::GetSampleBoneType(std::string_view name) {
    if (!name.empty() && name[0] == '@') {
        return BoneComboType::body;
    }
    for (size_t type = 0; type < kBoneComboCount; ++type) {
        if (CustomStartsWith(name, BONE_NAMES[type])) {
            return static_cast<BoneComboType>(type);
        }
    }
    return BoneComboType::body;
}

// The reference points into boneCombo, so it is valid only as long as that combo.
const std::string& SplatSkeletonMixer::GetSampleName(std::string_view name, const BoneCombo& boneCombo) {
    return boneCombo[static_cast<size_t>(GetSampleBoneType(name))];
}

// Defined by exclusion: the loop starts at 1 and rejects the other parts' prefixes. "leg", "@tail"
// and an empty name all count as body.
bool SplatSkeletonMixer::IsBodySample(std::string_view name) {
    for (size_t type = 1; type < kBoneComboCount; ++type) {
        if (CustomStartsWith(name, BONE_NAMES[type])) {
            return false;
        }
    }
    return true;
}

// Null when the sample is not loaded, has no skin of that name, or that skin lacks the slot.
// Otherwise the pointer refers to the sample's own map.
const SampleAttachmentMap* SplatSkeletonMixer::GetSlotInSampleSkins(const SampleSkeletonMap& samples,
                                                                    std::string_view skinName,
                                                                    std::string_view slotName,
                                                                    std::string_view sampleName) {
    const SampleSkeletonData* sample = FindSample(samples, sampleName);
    if (sample == nullptr) {
        return nullptr;
    }
    for (const auto& skin : sample->skins) {
        if (skin->name == skinName) {
            return skin->attachments.Find(slotName);
        }
    }
    return nullptr;
}

// Gives the ordered list for one kind, or an empty list for an unknown kind. Bones come back as
// MixTyped sorted them, without the parent ordering that Mix adds through CorrectBones.
std::vector<std::shared_ptr<const ISampleEntryData>> SplatSkeletonMixer::MixEntry(
    std::string_view entryName, const BoneCombo& boneCombo, const SampleSkeletonMap& samples,
    const SortingRules* sortingRules, std::string_view /*skinPrefix*/) {
    if (entryName == "bones") {
        return AsEntries(MixTyped(BonesOf, "bones", boneCombo, samples, sortingRules));
    }
    if (entryName == "slots") {
        return AsEntries(MixTyped(SlotsOf, "slots", boneCombo, samples, sortingRules));
    }
    if (entryName == "ik") {
        return AsEntries(MixTyped(IkOf, "ik constraints", boneCombo, samples, sortingRules));
    }
    if (entryName == "skins") {
        return AsEntries(MixTyped(SkinsOf, "skins", boneCombo, samples, sortingRules));
    }
    return {};
}

// For c under b, b under a, and then a, the first pass places a, the second b and the third c.
// Bones placed in the same pass keep their relative order, and the loop ends once a pass places
// nothing.
std::vector<std::shared_ptr<const SampleBoneData>> SplatSkeletonMixer::CorrectBones(
    const std::vector<std::shared_ptr<const SampleBoneData>>& mixingBones) {
    std::vector<std::shared_ptr<const SampleBoneData>> result;
    result.reserve(mixingBones.size());
    std::unordered_set<std::string_view> placed;
    std::vector<std::shared_ptr<const SampleBoneData>> pending = mixingBones;
    // Each pass places every bone whose parent is already placed. A single pass left children of
    // set-aside bones ahead of their parents, which the skeleton reader refuses.
    bool moved = true;
    while (moved && !pending.empty()) {
        moved = false;
        std::vector<std::shared_ptr<const SampleBoneData>> setAside;
        for (auto& bone : pending) {
            if (bone->parent.empty() || placed.count(bone->parent) != 0) {
                // The name must be recorded before the move, which leaves bone null. The view
                // stays valid because the record itself does not move.
                placed.insert(bone->name);
                result.push_back(std::move(bone));
                moved = true;
            } else {
                setAside.push_back(std::move(bone));
            }
        }
        pending = std::move(setAside);
    }
    // Left over are bones whose parent is absent or part of a cycle; they go to the end so that no
    // bone is lost.
    for (auto& orphan : pending) {
        result.push_back(std::move(orphan));
    }
    return result;
}

// boneNames must be in the final order of the mixed skeleton, since each position becomes the
// index written into weighted vertices.
std::vector<std::shared_ptr<SampleSkinData>> SplatSkeletonMixer::MixSkins(
    const BoneCombo& boneCombo, const SampleSkeletonMap& samples,
    const std::vector<std::string_view>& boneNames, const std::vector<std::string>& skinNames,
    const std::vector<std::string_view>& slotNames, std::string_view /*skinPrefix*/) {
    std::unordered_map<std::string_view, int32_t> mixedBoneIndex;
    mixedBoneIndex.reserve(boneNames.size());
    for (size_t i = 0; i < boneNames.size(); ++i) {
        // emplace keeps the first position if a name occurs twice.
        mixedBoneIndex.emplace(boneNames[i], static_cast<int32_t>(i));
    }

    std::vector<std::shared_ptr<SampleSkinData>> skins;
    for (const std::string& skinName : skinNames) {
        auto skin = std::make_shared<SampleSkinData>();
        skin->name = skinName;
        skin->attachments.Reserve(slotNames.size());
        for (std::string_view slotName : slotNames) {
            // The sample owning the slot's prefix is asked first and the body sample second. entry
            // and from must change together: bone indices in the vertices can be decoded only with
            // the bone list of the sample they came from.
            const std::string& owner = GetSampleName(slotName, boneCombo);
            const SampleAttachmentMap* entry = nullptr;
            const SampleSkeletonData* from = nullptr;
            if (!owner.empty()) {
                entry = GetSlotInSampleSkins(samples, skinName, slotName, owner);
                from = FindSample(samples, owner);
            }
            if (entry == nullptr) {
                entry = GetSlotInSampleSkins(samples, skinName, slotName, boneCombo[0]);
                from = FindSample(samples, boneCombo[0]);
            }
            // A slot with no attachments in either sample is simply absent from this skin.
            if (entry == nullptr || from == nullptr) {
                continue;
            }
            bool anyWeighted = false;
            for (const auto& [attachmentName, attachment] : *entry) {
                anyWeighted = anyWeighted || attachment->HasWeightedVertices();
            }
            // With no weighted mesh there is nothing to renumber, so the source map is taken over
            // whole.
            if (!anyWeighted) {
                skin->attachments.Set(std::string(slotName), *entry);
                continue;
            }
            SampleAttachmentMap copy;
            copy.Reserve(entry->size());
            for (const auto& [attachmentName, attachment] : *entry) {
                // Weighted vertex lists name bones of the source sample and are renumbered in a clone.
                // Other attachments are immutable records the mixed skin can share as they are: a
                // clone of them would be the same record, made again for every creature.
                if (attachment->HasWeightedVertices()) {
                    auto clone = attachment->CloneLite();
                    // The clone receives a new list, so the sample's own vertices are not written
                    // to.
                    clone->vertices = RenumberWeightedVertices(*clone->vertices, *from, mixedBoneIndex);
                    copy.Set(attachmentName, std::move(clone));
                } else {
                    copy.Set(attachmentName, attachment);
                }
            }
            skin->attachments.Set(std::string(slotName), std::move(copy));
        }
        skins.push_back(std::move(skin));
    }
    return skins;
}

MixedSkeletonData SplatSkeletonMixer::Mix(const BoneCombo& boneCombo,
                                          const std::vector<ColorVariant>& colorVariants,
                                          const SampleSkeletonMap& samples, const SortingRules* sortingRules,
                                          std::string_view skinPrefix) {
    MixedSkeletonData mixed;
    // The names are collected after CorrectBones, so their positions match the finished list.
    mixed.bones = CorrectBones(MixTyped(BonesOf, "bones", boneCombo, samples, sortingRules));
    std::vector<std::string_view> boneNames;
    boneNames.reserve(mixed.bones.size());
    for (const auto& bone : mixed.bones) {
        boneNames.push_back(bone->name);
    }

    EntryList<SampleSlotData> slots = MixTyped(SlotsOf, "slots", boneCombo, samples, sortingRules);
    std::vector<std::string_view> slotNames;
    slotNames.reserve(slots.size());
    mixed.slots.reserve(slots.size());
    for (const auto& slot : slots) {
        slotNames.push_back(slot->name);
        MixedSlotData m = MixedSlotData::FromSample(*slot);
        BoneComboType type = GetSampleBoneType(slot->name);
        // An exact match on type ends the search, while a body variant is a fallback that a later
        // match may replace. With variants for body and then tail, a tail slot ends with the tail
        // colours and an ear slot keeps the body ones. With neither, the values from FromSample
        // remain.
        for (const ColorVariant& cv : colorVariants) {
            if (cv.type == type) {
                m.colorVariant = cv.variant;
                m.colorShift = cv.shift;
                break;
            }
            if (cv.type == BoneComboType::body) {
                m.colorVariant = cv.variant;
                m.colorShift = cv.shift;
            }
        }
        mixed.slots.push_back(std::move(m));
    }

    // Passes no sorting rules, so constraints follow the sample chains alone.
    mixed.ik = MixTyped(IkOf, "ik constraints", boneCombo, samples, nullptr);
    mixed.skins = MixSkins(boneCombo, samples, boneNames, {"default"}, slotNames, skinPrefix);

    // Takes the event names of all loaded samples, not just the chosen ones, and stores each with
    // an empty value; the samples' event values are not carried over.
    for (const auto& [sampleName, sample] : samples) {
        if (sample == nullptr) {
            continue;
        }
        for (const auto& [eventName, values] : sample->events) {
            mixed.events.Set(eventName, {});
        }
    }
    return mixed;
}

}  // namespace creature::VorpelCore::VorpelMixer
