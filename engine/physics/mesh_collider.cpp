#include "engine/physics/mesh_collider.h"

namespace engine {

MeshCollider::MeshCollider(std::shared_ptr<const PhysicsMesh> mesh, bool isTrigger) : _mesh(std::move(mesh)) {
    SetTrigger(isTrigger);
}

void MeshCollider::SetMesh(std::shared_ptr<const PhysicsMesh> mesh) {
    const bool had = _mesh != nullptr;
    _mesh = std::move(mesh);
    if (had && _mesh != nullptr) {
        ShapeChanged();
    } else {
        RebuildBody();  // gaining or losing the mesh makes or removes the body
    }
}

}  // namespace engine
