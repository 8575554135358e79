/*
 * Builds small SampleSkeletonData values in memory through chained calls, so a test needs no JSON.
 * Each builder call appends to the same public data member and returns the builder itself, so call
 * order becomes the order of bones, slots and constraints. PartSample runs such a chain for one
 * part type, and Names flattens a list of entries into texts that are easy to compare.
 */
#pragma once
// Small hand-made samples for the mixer and store tests.

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "creature/core/mixed_skeleton_data.h"
#include "creature/core/sample_data.h"

namespace creature::VorpelCore::VorpelMixer::testing {

struct SampleBuilder {
    SampleSkeletonData data;

    // "name" or "name<parent": a bone and its parent.
    SampleBuilder& Bones(std::initializer_list<const char*> bones) {
        for (const char* entry : bones) {
            std::string s = entry;
            auto b = std::make_shared<SampleBoneData>();
            auto pos = s.find('<');
            // Without '<', pos is npos and substr takes the whole text: "root" gives a bone with
            // no parent set, while "tail-1<root" gives name "tail-1" and parent "root".
            b->name = s.substr(0, pos);
            if (pos != std::string::npos) {
                b->parent = s.substr(pos + 1);
            }
            data.bones.push_back(b);
        }
        return *this;
    }
    SampleBuilder& Slots(std::initializer_list<const char*> slots) {
        for (const char* name : slots) {
            auto s = std::make_shared<SampleSlotData>();
            s->name = name;
            s->bone = "root";
            data.slots.push_back(s);
        }
        return *this;
    }
    SampleBuilder& Ik(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto ik = std::make_shared<SampleIkData>();
            ik->name = name;
            data.ik.push_back(ik);
        }
        return *this;
    }
    // Adds a region attachment named after the slot to the "default" skin.
    SampleBuilder& Attach(const std::string& slot, const std::string& path) {
        if (data.skins.empty()) {
            auto skin = std::make_shared<SampleSkinData>();
            skin->name = "default";
            data.skins.push_back(skin);
        }
        // Skins are held through pointers to const. The object itself was made non-const above, so
        // writing through the cast is well defined.
        auto skin = std::const_pointer_cast<SampleSkinData>(data.skins[0]);
        auto a = std::make_shared<SampleSkinAttachmentData>();
        a->path = path;
        skin->attachments[slot].Set(slot, a);
        return *this;
    }
    SampleBuilder& Event(const std::string& name) {
        // Indexing alone inserts an empty entry for the name; a repeated name adds nothing.
        data.events[name];
        return *this;
    }
};

// Minimal part sample of one type: a root, one own bone and slot, one constraint.
inline SampleBuilder PartSample(const std::string& type) {
    // PartSample("tail") gives bones "root" and "tail-1" (child of root), slot "tail-1" and
    // constraint "tail-ik". Root goes in first, so the parent precedes its child.
    SampleBuilder b;
    std::string bone = type + "-1";
    std::string parent = bone + "<root";
    b.Bones({"root"});
    b.Bones({parent.c_str()});
    b.Slots({bone.c_str()});
    std::string ik = type + "-ik";
    b.Ik({ik.c_str()});
    return b;
}

// Takes entries held by pointer or by value; the requires check picks the member access at compile
// time.
inline std::vector<std::string> Names(const auto& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) {
        if constexpr (requires { e->name; }) {
            names.push_back(e->name);
        } else {
            names.push_back(e.name);
        }
    }
    return names;
}

}  // namespace creature::VorpelCore::VorpelMixer::testing
