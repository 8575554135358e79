#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace engine {

// A static triangle mesh baked once (bounding-volume tree included) and shared by every body that
// uses it, so many match worlds on the same map pay for the tree once. Immutable after creation.
class PhysicsMesh {
public:
    // Checks the data: index count a multiple of 3, every index in range, every vertex finite.
    // Triangles of zero area are dropped; a mesh with none left is an error. Returns nullptr and
    // sets *error on bad data.
    static std::shared_ptr<const PhysicsMesh> Create(const std::vector<glm::vec3>& vertices,
                                                     const std::vector<uint32_t>& indices,
                                                     std::string* error);

    ~PhysicsMesh();
    PhysicsMesh(const PhysicsMesh&) = delete;
    PhysicsMesh& operator=(const PhysicsMesh&) = delete;

    size_t TriangleCount() const { return _indices.size() / 3; }
    size_t VertexCount() const { return _vertices.size() / 3; }
    btBvhTriangleMeshShape* Shape() const { return _shape.get(); }
    // Corners of a kept triangle in mesh space; false for an index out of range.
    bool Triangle(int index, glm::vec3* a, glm::vec3* b, glm::vec3* c) const;

private:
    PhysicsMesh();

    std::vector<float> _vertices;
    std::vector<int> _indices;
    std::unique_ptr<btTriangleIndexVertexArray> _arrays;
    std::unique_ptr<btBvhTriangleMeshShape> _shape;
};

}  // namespace engine
