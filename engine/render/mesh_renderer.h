#pragma once
// Draws a mesh at its object's transform. Sub-mesh i takes material i (the
// last material when there are fewer); every material past the sub-mesh
// count draws the whole mesh again on top, which is how "first material +
// outline" is set up: Materials = {base, MakeOutlineMaterial(...)}.

#include <vector>

#include <glm/glm.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Transform;
}

namespace engine::render {

class MeshRenderer : public engine::Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef mesh, std::vector<MaterialRef> materials)
        : Mesh(std::move(mesh)), Materials(std::move(materials)) {}

    MeshRef Mesh;
    std::vector<MaterialRef> Materials;

    // The first material, for the common single-material case.
    MaterialRef SharedMaterial() const { return Materials.empty() ? nullptr : Materials.front(); }
    // This renderer's own copy of material i (made on first call), so a change
    // does not reach other renderers sharing it.
    MaterialRef OwnMaterial(size_t index = 0);

    struct Draw {
        size_t SubMesh;  // SIZE_MAX: every sub-mesh
        engine::render::Material* Material;
    };
    // What the renderer issues, in order.
    std::vector<Draw> Draws() const;

    // World-space matrices per joint; empty for a static renderer.
    virtual std::vector<glm::mat4> JointMatrices() const { return {}; }

private:
    std::vector<bool> _owned;
};

// A skinned mesh bends with its bones: Bones[j] is joint j of the mesh's
// inverse bind matrices. A bone that is gone keeps its bind pose.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<engine::Ref<engine::Transform>> Bones;
    std::vector<glm::mat4> JointMatrices() const override;
};

// The object-to-world matrix of a transform (position, rotation, lossy scale).
glm::mat4 WorldMatrix(const engine::Transform& transform);

}  // namespace engine::render
