#pragma once
// Triangle meshes: static or skinned, with per-vertex colour and texture
// coordinates, split into sub-meshes that each take one material. The data
// stays on the CPU until the first draw uploads it.
//
// Front faces are wound clockwise as seen from outside: for a triangle
// (a, b, c), cross(b - a, c - a) points out of the surface.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

struct Vertex {
    glm::vec3 Position{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    glm::vec4 Color{1.0f};
    glm::vec2 Uv{0.0f};
    std::array<uint16_t, 4> Joints{0, 0, 0, 0};
    glm::vec4 Weights{0.0f};
};

struct SubMesh {
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
};

// Joints a skinned mesh may use in one draw.
inline constexpr size_t kMaxJoints = 64;

struct MeshData {
    std::vector<Vertex> Vertices;
    std::vector<uint32_t> Indices;
    // Empty means one sub-mesh over every index.
    std::vector<SubMesh> SubMeshes;
    // Skinned meshes: one inverse bind matrix per joint.
    std::vector<glm::mat4> InverseBindMatrices;

    bool Skinned() const { return !InverseBindMatrices.empty(); }
    size_t SubMeshCount() const { return SubMeshes.empty() ? 1 : SubMeshes.size(); }
    SubMesh SubMeshAt(size_t index) const;
    // Empty when the data can be drawn, else what is wrong (an index past the
    // vertices, a sub-mesh past the indices, a joint past the bind matrices,
    // a count that is not whole triangles).
    std::string Validate() const;

    // Starts a new sub-mesh at the current end of the indices.
    void BeginSubMesh();
    // An oriented box (yaw in degrees about +Y), outward normals, one colour.
    void AddBox(const glm::vec3& center, const glm::vec3& size, float yawDegrees, const glm::vec4& color);
    // A flat rectangle facing +Y (or -Z when upright), texture coordinates 0..1.
    void AddQuad(const glm::vec3& center, const glm::vec2& size, const glm::vec4& color, bool upright = false);
};

class Mesh {
public:
    Mesh(std::string name, MeshData data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& Name() const { return _name; }
    const MeshData& Data() const { return _data; }
    // Replaces the data (a 2D skeleton re-deforms its mesh each frame); the
    // next draw uploads it again.
    void SetData(MeshData data);
    glm::vec3 BoundsMin() const { return _min; }
    glm::vec3 BoundsMax() const { return _max; }

    // Needs a current GL context; uploads when the data changed.
    void Bind();
    void DrawSubMesh(size_t index);

private:
    void ComputeBounds();

    std::string _name;
    MeshData _data;
    glm::vec3 _min{0.0f}, _max{0.0f};
    uint32_t _vao = 0, _vbo = 0, _ibo = 0;
    bool _dirty = true;
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace engine::render
