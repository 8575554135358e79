/*
 * Works out what a mesh renderer draws: its world matrix, its list of sub-mesh and material pairs,
 * and its joint matrices when skinned. Draws hands out raw material pointers, which stay valid
 * only while the renderer's materials do.
 */
#include "engine/render/mesh_renderer.h"

#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/transform.h"

namespace engine::render {

glm::mat4 WorldMatrix(const engine::Transform& transform) {
    // A point is scaled first, then rotated, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    return glm::scale(m, transform.LossyScale());
}

MaterialRef MeshRenderer::OwnMaterial(size_t index) {
    if (index >= Materials.size() || !Materials[index]) return nullptr;
    if (_owned.size() < Materials.size()) _owned.resize(Materials.size(), false);
    // The copy is made once per slot; later calls return the same one, so changes add up.
    if (!_owned[index]) {
        Materials[index] = Materials[index]->Clone();
        _owned[index] = true;
    }
    return Materials[index];
}

std::vector<MeshRenderer::Draw> MeshRenderer::Draws() const {
    std::vector<Draw> draws;
    if (!Mesh || Materials.empty()) return draws;
    const size_t subMeshes = Mesh->Data().SubMeshCount();
    // Two sub-meshes with three materials give {0, first}, {1, second}, {SIZE_MAX, third}; three
    // sub-meshes with one material use it three times. An empty material slot draws nothing.
    for (size_t i = 0; i < subMeshes; ++i) {
        Material* m = Materials[std::min(i, Materials.size() - 1)].get();
        if (m) draws.push_back({i, m});
    }
    for (size_t i = subMeshes; i < Materials.size(); ++i)
        if (Materials[i]) draws.push_back({SIZE_MAX, Materials[i].get()});
    return draws;
}

std::vector<glm::mat4> SkinnedMeshRenderer::JointMatrices() const {
    std::vector<glm::mat4> joints;
    if (!Mesh) return joints;
    const auto& inverseBinds = Mesh->Data().InverseBindMatrices;
    joints.resize(inverseBinds.size(), glm::mat4(1.0f));
    const glm::mat4 fallback = WorldMatrix(GetTransform());
    // The inverse bind matrix takes a vertex into the bone's space and the bone's matrix takes it
    // on to the world, so the renderer's own transform plays no part.
    for (size_t j = 0; j < inverseBinds.size(); ++j) {
        const engine::Transform* bone = j < Bones.size() ? Bones[j].Get() : nullptr;
        // Without its bone a joint stays where it was bound, under the renderer.
        joints[j] = bone ? WorldMatrix(*bone) * inverseBinds[j] : fallback;
    }
    return joints;
}

}  // namespace engine::render
