/*
 * Sweeps the capsule through the physics scene, writes the end position to the transform and then
 * sends the contacts to the object's handlers. Radius and height reach the body through
 * ShapeChanged, while the other settings wait in _settings for the next Move. The grounded state
 * and flags stay as the last completed sweep left them.
 */
#include "engine/physics/character_controller.h"

#include "engine/physics/controller_collider_hit.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"

namespace engine {

CharacterController::CharacterController(float radius, float height, const Vector3& center)
    : _radius(0.5f), _height(2.0f) {
    SetRadius(radius);
    SetHeight(height);
    SetCenter(center);
}

// While the controller is absent, this returns before touching the transform, the grounded state
// or the flags, so the getters still answer for the earlier Move.
uint8_t CharacterController::Move(const Vector3& motion) {
    PhysicsWorld* physics = Physics();
    if (!IsPresent() || physics == nullptr) {
        return CollisionNone;
    }
    Transform& transform = GetTransform();
    PhysicsScene::MoveResult result =
        physics->Scene().Move(Handle(), transform.Position(), motion, _settings);
    if (IsFinite(result.Position)) {
        transform.SetPosition(result.Position);
        physics->NoteMoved(*this);
    }
    _grounded = result.Grounded;
    _flags = result.Flags;
    // Position and state are stored before any handler runs, so a handler that asks the controller
    // gets the outcome of this sweep.
    for (const MoverHit& hit : result.Hits) {
        Collider* other = physics->ColliderOf(hit.Body);
        if (other == nullptr) {
            continue;
        }
        ControllerColliderHit report;
        report.Controller = this;
        report.HitCollider = other;
        report.Point = hit.Point;
        report.Normal = hit.Normal;
        report.MoveDirection = hit.MoveDirection;
        report.MoveLength = hit.MoveLength;
        GetGameObject().SendControllerColliderHit(report);
        if (!IsPresent()) {
            break;  // a handler removed us
        }
    }
    // The local result is returned because a handler may have called Move again and overwritten
    // _flags.
    return result.Flags;
}

void CharacterController::SetRadius(float radius) {
    if (!IsFinite(radius) || radius < 0.0f) {
        return;
    }
    _radius = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    if (!IsFinite(height) || height < 0.0f) {
        return;
    }
    _height = height;
    ShapeChanged();
}

void CharacterController::SetSkinWidth(float skinWidth) {
    if (IsFinite(skinWidth) && skinWidth >= 0.0f) {
        _settings.SkinWidth = skinWidth;
    }
}

// Finite angles are clamped, not refused: 120 becomes 90 and -5 becomes 0.
void CharacterController::SetSlopeLimit(float degrees) {
    if (IsFinite(degrees)) {
        _settings.SlopeLimitDegrees = glm::clamp(degrees, 0.0f, 90.0f);
    }
}

void CharacterController::SetMinMoveDistance(float distance) {
    if (IsFinite(distance) && distance >= 0.0f) {
        _settings.MinMoveDistance = distance;
    }
}

}  // namespace engine
