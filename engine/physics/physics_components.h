#pragma once

namespace engine {

// Makes the physics components available to templates under their class names: "BoxCollider",
// "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody", "CharacterController".
// Fields (all optional): every collider "center" [x,y,z] and "isTrigger"; "size" [x,y,z] (box);
// "radius" (sphere, capsule, controller); "height" (capsule, controller); "vertices"
// [[x,y,z],...] and "triangles" [i,...] (mesh); "mass", "useGravity", "isKinematic" (rigid body);
// "skinWidth", "slopeLimit", "minMoveDistance" (controller). Safe to call more than once.
void RegisterPhysicsComponents();

}  // namespace engine
