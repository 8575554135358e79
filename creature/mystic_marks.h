#pragma once
// The class mark and identifier digits of a mystic creature, chosen as attachments of the skeleton's
// "body-class" and "body-id-a" to "body-id-f" slots, reversed when the creature is shown mirrored.

#include <string>

#include "creature/skeleton_components.h"
#include "engine/scene/transform.h"
#include "engine/skeleton2d/skeleton.h"

namespace creature {

class MysticMarks {
public:
    // Unmirrored the first character goes to the slot of letter f, mirrored to that of letter a; a
    // digit shows "body-id-<dd>-<class>" (plus "-flipx" mirrored), anything else clears the slot. The
    // walk stops at the first digit slot the skeleton lacks.
    static void SyncId(engine::skeleton2d::Skeleton& skeleton, const std::string& bodyClass,
                       const std::string& bodyId, bool flipped);
    // Whether a frame wants a sync, and the flip it syncs to: before the first sync always (as
    // mirrored), afterwards when the sign of the world x scale changed.
    static bool Wanted(bool isStarted, bool isFlipped, float worldScaleX, bool& flipped);
};

template <class SkeletonComponent>
class MysticIdControllerOf : public engine::Component {
public:
    std::string bodyId;
    std::string bodyClass;
    bool isStarted = false;
    bool isFlipped = false;

    void Init(std::string cls, std::string id) {
        bodyClass = std::move(cls);
        bodyId = std::move(id);
        isStarted = false;
    }
    void Update() override {
        if (bodyClass.empty() || bodyId.empty()) {
            return;
        }
        bool flipped = false;
        if (MysticMarks::Wanted(isStarted, isFlipped, GetTransform().LossyScale().x, flipped)) {
            isStarted = true;
            SyncId(flipped);
        }
    }
    void SyncId(bool flipped) {
        isFlipped = flipped;
        auto* skeleton = GetComponent<SkeletonComponent>();
        if (skeleton != nullptr && skeleton->Skeleton() != nullptr) {
            MysticMarks::SyncId(*skeleton->Skeleton(), bodyClass, bodyId, flipped);
        }
    }
};

using MysticIdController = MysticIdControllerOf<SkeletonAnimation>;
using MysticIdGraphicController = MysticIdControllerOf<SkeletonGraphic>;

}  // namespace creature
