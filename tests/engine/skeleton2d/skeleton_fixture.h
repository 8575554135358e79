/*
 * Builds a SkeletonData in memory by appending bones, slots, a default skin and simple rotate
 * animations. Bone and Slot return the index of what they added, and later calls take it as
 * parent, bone or slot key, so parents are added before their children.
 */
#pragma once
// Hand-built skeleton data for the runtime tests.

#include <memory>
#include <string>

#include "engine/skeleton2d/animation.h"
#include "engine/skeleton2d/skeleton_data.h"

namespace engine::skeleton2d::testing {

struct DataBuilder {
    std::shared_ptr<SkeletonData> data = std::make_shared<SkeletonData>();

    int Bone(const std::string& name, int parent, float x, float y, float rotation = 0, float length = 0,
             TransformMode mode = TransformMode::Normal) {
        BoneData b;
        // The index is the position the bone is about to take, so it has to be read before the
        // push_back.
        b.index = static_cast<int>(data->bones.size());
        b.name = name;
        b.parent = parent;
        b.x = x;
        b.y = y;
        b.rotation = rotation;
        b.length = length;
        b.transformMode = mode;
        data->bones.push_back(b);
        return b.index;
    }
    int Slot(const std::string& name, int bone, const std::string& attachment = "") {
        SlotData s;
        s.index = static_cast<int>(data->slots.size());
        s.name = name;
        s.bone = bone;
        s.attachmentName = attachment;
        data->slots.push_back(s);
        return s.index;
    }
    // Makes the skin on the first call and returns the same one afterwards. It must be the first
    // skin in the list: if another is already there, that one is returned and defaultSkin is not
    // set.
    Skin& DefaultSkin() {
        if (data->skins.empty()) {
            data->skins.push_back(std::make_unique<Skin>("default"));
            data->defaultSkin = data->skins[0].get();
        }
        return *data->skins[0];
    }
    // An animation of one rotate timeline on a bone, from 0 to angle over duration seconds.
    const Animation& Turn(const std::string& name, int bone, float angle, float duration) {
        auto t = std::make_unique<RotateTimeline>(2, bone);
        t->SetKey(0, 0.0F, {0.0F});
        t->SetKey(1, duration, {angle});
        // Filled with push_back because an initializer list would copy its elements, and
        // unique_ptr cannot be copied.
        std::vector<std::unique_ptr<Timeline>> timelines;
        timelines.push_back(std::move(t));
        data->animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
        // The list owns each animation through a unique_ptr, so this reference stays valid when
        // later calls make the list grow.
        return *data->animations.back();
    }
};

}  // namespace engine::skeleton2d::testing
