/*
 * Each physics step combines rays cast down from the check points with a wall flag kept by the
 * trigger callbacks into the result Valid returns.
 */
#include "mech/check_ground.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace mech {

void CheckGround::FixedUpdate() {
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(World());
    bool grounded = true;
    // A null point counts as missing ground, while an empty list passes and leaves the wall flag
    // to decide.
    for (engine::Transform* point : PositionsToCheck) {
        if (!point || !physics.Raycast(point->Position(), -engine::kVectorUp, nullptr, kGroundDistance,
                                       GroundLayerMask)) {
            grounded = false;
            break;
        }
    }
    _valid = grounded && !TouchingWalls;
}

void CheckGround::OnTriggerStay(engine::Collider&) { TouchingWalls = true; }

void CheckGround::OnTriggerExit(engine::Collider&) { TouchingWalls = false; }

}  // namespace mech
