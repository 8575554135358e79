/*
 * Builds map geometry as a game object with one box or mesh collider. Both functions get a placed,
 * tagged object from MakeObject and differ only in the collider they add.
 */
#include "engine/physics/static_colliders.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// Tag, layer and pose are set before the caller adds its collider, so the collider starts on an
// object already in its final place and layer.
GameObject& MakeObject(World& world, const StaticColliderDesc& desc, Transform* parent) {
    GameObject& object = world.CreateGameObject(desc.Name, parent);
    object.SetTag(desc.Tag);
    object.SetLayer(desc.Layer);
    object.GetTransform().SetPositionAndRotation(desc.Position, desc.Rotation);
    return object;
}

}  // namespace

GameObject& AddStaticBox(World& world, const StaticColliderDesc& desc, const Vector3& size,
                         Transform* parent) {
    GameObject& object = MakeObject(world, desc, parent);
    // The zero vector is the box's offset, which keeps it centred on the object's own position.
    object.AddComponent<BoxCollider>(size, kVectorZero, desc.IsTrigger);
    return object;
}

GameObject& AddStaticMesh(World& world, const StaticColliderDesc& desc,
                          std::shared_ptr<const PhysicsMesh> mesh, Transform* parent) {
    GameObject& object = MakeObject(world, desc, parent);
    object.AddComponent<MeshCollider>(std::move(mesh), desc.IsTrigger);
    return object;
}

}  // namespace engine
