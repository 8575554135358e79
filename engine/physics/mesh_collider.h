#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/physics_mesh.h"

#include <memory>

namespace engine {

// A static triangle mesh (map floors and walls). The baked mesh is shared: give every match
// world's copy of a map the same PhysicsMesh. Without a mesh the collider has no body. A rigid
// body cannot simulate it; with one it is moved as a kinematic body.
class MeshCollider : public Collider {
public:
    explicit MeshCollider(std::shared_ptr<const PhysicsMesh> mesh = nullptr, bool isTrigger = false);

    const std::shared_ptr<const PhysicsMesh>& Mesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const PhysicsMesh> mesh);

protected:
    ShapeDesc LocalShape() const override { return ShapeDesc::MeshShape(_mesh); }
    bool HasShape() const override { return _mesh != nullptr; }

private:
    std::shared_ptr<const PhysicsMesh> _mesh;
};

}  // namespace engine
