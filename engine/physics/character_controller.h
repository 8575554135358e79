#pragma once

#include "engine/physics/collider.h"

namespace engine {

// The capsule mover of characters. Move() sweeps the upright capsule along the motion and
// slides along whatever blocks it (never through it, whatever the speed), then reports every
// contact to the object's components as OnControllerColliderHit. It is a collider too: rays,
// overlaps and triggers see it, and it is moved by its transform as well (network updates).
// It walks through triggers and through layers its own layer does not collide with.
class CharacterController : public Collider {
public:
    explicit CharacterController(float radius = 0.5f, float height = 2.0f,
                                 const Vector3& center = kVectorZero);

    // Moves by `motion` (world units) from where the transform is now and puts the transform at
    // the result. Returns where it was touched (CollisionFlags bits). Does nothing while the
    // controller is disabled or its object inactive.
    uint8_t Move(const Vector3& motion);
    // Standing on walkable ground after the last Move.
    bool IsGrounded() const { return _grounded; }
    uint8_t Flags() const { return _flags; }

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    float SkinWidth() const { return _settings.SkinWidth; }
    void SetSkinWidth(float skinWidth);
    float SlopeLimit() const { return _settings.SlopeLimitDegrees; }
    void SetSlopeLimit(float degrees);
    float MinMoveDistance() const { return _settings.MinMoveDistance; }
    void SetMinMoveDistance(float distance);

protected:
    ShapeDesc LocalShape() const override { return ShapeDesc::Capsule(_radius, _height); }
    BodyMotion BaseMotion() const override { return BodyMotion::Kinematic; }
    bool Upright() const override { return true; }

private:
    float _radius;
    float _height;
    MoverSettings _settings;
    bool _grounded = false;
    uint8_t _flags = CollisionNone;
};

}  // namespace engine
