/*
 * Validates raw triangle data and bakes it into a Bullet mesh shape with its bounding-volume tree.
 * Create copies vertices and kept indices into flat arrays, points Bullet at those arrays and
 * builds the shape last. Bullet keeps the pointers and does not copy the data, so the arrays must
 * neither move nor change while the shape lives. Triangle reads the same arrays back by
 * kept-triangle index.
 */
#include "engine/physics/physics_mesh.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace engine {

// Defined here because the unique_ptr members need the complete Bullet types to delete them, and
// the header only declares those types.
PhysicsMesh::PhysicsMesh() = default;
PhysicsMesh::~PhysicsMesh() = default;

std::shared_ptr<const PhysicsMesh> PhysicsMesh::Create(const std::vector<glm::vec3>& vertices,
                                                       const std::vector<uint32_t>& indices,
                                                       std::string* error) {
    auto fail = [error](std::string text) -> std::shared_ptr<const PhysicsMesh> {
        if (error != nullptr) {
            *error = std::move(text);
        }
        return nullptr;
    };
    if (indices.size() % 3 != 0) {
        return fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            return fail("vertex " + std::to_string(i) + " is not finite");
        }
    }
    // The constructor is private, so make_shared cannot be used.
    std::shared_ptr<PhysicsMesh> mesh(new PhysicsMesh());
    mesh->_vertices.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) {
        mesh->_vertices.insert(mesh->_vertices.end(), {v.x, v.y, v.z});
    }
    mesh->_indices.reserve(indices.size());
    for (size_t i = 0; i < indices.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            // All three indices are checked before the corners are read below. With 4 vertices the
            // highest valid index is 3.
            if (indices[i + k] >= vertices.size()) {
                return fail("index " + std::to_string(i + k) + " (" + std::to_string(indices[i + k]) +
                            ") is out of range for " + std::to_string(vertices.size()) + " vertices");
            }
        }
        const glm::vec3& a = vertices[indices[i]];
        const glm::vec3& b = vertices[indices[i + 1]];
        const glm::vec3& c = vertices[indices[i + 2]];
        // Zero-area triangles give no usable normal and upset the narrow phase.
        const glm::vec3 n = glm::cross(b - a, c - a);
        // The squared length of n is four times the squared area, so very small triangles go too:
        // legs of 0.0005 at a right angle give about 6e-14 and are dropped, legs of 0.01 give 1e-8
        // and stay. Each dropped triangle lowers the index of those after it.
        if (glm::dot(n, n) <= 1e-12f) {
            continue;
        }
        mesh->_indices.insert(mesh->_indices.end(),
                              {static_cast<int>(indices[i]), static_cast<int>(indices[i + 1]),
                               static_cast<int>(indices[i + 2])});
    }
    // Also catches an empty index list, which passes the multiple-of-3 test.
    if (mesh->_indices.empty()) {
        return fail("mesh has no triangle of non-zero area");
    }
    // Strides are in bytes from one triangle or vertex to the next, and the type tags must match
    // the int and float elements of the arrays.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(mesh->_indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->_indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->_vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mesh->_arrays = std::make_unique<btTriangleIndexVertexArray>();
    mesh->_arrays->addIndexedMesh(part, PHY_INTEGER);
    // The constructor builds the tree from the arrays right away, so they must be filled by now.
    // The flags ask for quantized bounds and for the tree to be built.
    mesh->_shape = std::make_unique<btBvhTriangleMeshShape>(mesh->_arrays.get(), true, true);
    return mesh;
}

// On false the outputs are left untouched. Index 2 starts at _indices[6], and a corner value of 5
// there reads floats 15 to 17 of _vertices.
bool PhysicsMesh::Triangle(int index, glm::vec3* a, glm::vec3* b, glm::vec3* c) const {
    if (index < 0 || static_cast<size_t>(index) >= TriangleCount()) {
        return false;
    }
    auto corner = [this](int i) {
        const size_t v = static_cast<size_t>(i) * 3;
        return glm::vec3(_vertices[v], _vertices[v + 1], _vertices[v + 2]);
    };
    const size_t t = static_cast<size_t>(index) * 3;
    *a = corner(_indices[t]);
    *b = corner(_indices[t + 1]);
    *c = corner(_indices[t + 2]);
    return true;
}

}  // namespace engine
