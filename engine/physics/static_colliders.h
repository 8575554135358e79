#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_mesh.h"

#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;
class World;

// One bit of map geometry as data: a GameObject with a collider, so contacts and casts report
// it with its tag and layer, and components (a map marker among its parents) can be found from it.
struct StaticColliderDesc {
    std::string Name;
    std::string Tag;
    int Layer = 0;
    Vector3 Position{0.0f};
    Quaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool IsTrigger = false;
};

// A box of full size `size` centred on desc.Position.
GameObject& AddStaticBox(World& world, const StaticColliderDesc& desc, const Vector3& size,
                         Transform* parent = nullptr);
// A baked triangle mesh placed at desc.Position/Rotation. Share one PhysicsMesh between the
// worlds that load the same map.
GameObject& AddStaticMesh(World& world, const StaticColliderDesc& desc,
                          std::shared_ptr<const PhysicsMesh> mesh, Transform* parent = nullptr);

}  // namespace engine
