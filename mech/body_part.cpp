/*
 * Fills the empty mount slots with the children of those names or, failing that, the body's own
 * transform; a later run skips filled slots, fallbacks included.
 */
#include "mech/body_part.h"

#include "engine/scene/transform.h"

namespace mech {

void BodyPart::ResolveMounts() {
    engine::Transform& self = GetTransform();
    auto mount = [&self](engine::Transform*& slot, const char* name) {
        if (slot) return;
        engine::Transform* found = self.Find(name);
        slot = found ? found : &self;
    };
    mount(Vorpel, "Vorpel");
    mount(LeftArm, "LeftArm");
    mount(RightArm, "RightArm");
    mount(ShoulderLeft, "ShoulderLeft");
    mount(ShoulderRight, "ShoulderRight");
    mount(Tail, "Tail");
}

}  // namespace mech
