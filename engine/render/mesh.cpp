/*
 * Builds, checks and uploads triangle meshes. The shape builders append vertices and indices to a
 * MeshData, Validate checks it, and a Mesh then takes it over, measures its bounds and copies it
 * to GL buffers when first bound. Bind has to come before DrawSubMesh, which draws from whatever
 * vertex array is bound. Binding, drawing and destroying a mesh that has buffers need the GL
 * context; building one and replacing its data do not.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gl.h"

namespace engine::render {

// With no list, any index gets the whole index range; past the end of a list it gets an empty
// range, which DrawSubMesh skips.
SubMesh MeshData::SubMeshAt(size_t index) const {
    if (SubMeshes.empty()) return {0, static_cast<uint32_t>(Indices.size())};
    return index < SubMeshes.size() ? SubMeshes[index] : SubMesh{};
}

std::string MeshData::Validate() const {
    if (Indices.size() % 3 != 0) return "index count is not whole triangles";
    for (uint32_t i : Indices)
        if (i >= Vertices.size()) return "index " + std::to_string(i) + " past the vertices";
    // The sum is taken in 64 bits: a first index of 4294967295 plus a count of 3 would wrap to 2
    // in 32 bits and pass as in range.
    for (const SubMesh& s : SubMeshes)
        if (static_cast<uint64_t>(s.FirstIndex) + s.IndexCount > Indices.size() || s.IndexCount % 3 != 0)
            return "sub-mesh past the indices";
    if (InverseBindMatrices.size() > kMaxJoints) return "more joints than a draw takes";
    // All four joint slots are checked, even those with zero weight; unused slots hold 0 by
    // default, which passes.
    if (Skinned()) {
        for (const Vertex& v : Vertices)
            for (uint16_t j : v.Joints)
                if (j >= InverseBindMatrices.size()) return "joint " + std::to_string(j) + " past the bind matrices";
    }
    return {};
}

// Indices added before the first call get a sub-mesh of their own, or they would belong to none
// once the list exists. After one box (36 indices) the list becomes {0, 36}, {36, 0}.
void MeshData::BeginSubMesh() {
    if (SubMeshes.empty() && !Indices.empty()) SubMeshes.push_back({0, static_cast<uint32_t>(Indices.size())});
    SubMeshes.push_back({static_cast<uint32_t>(Indices.size()), 0});
}

namespace {

// Stretches the last sub-mesh to the end of the indices, so several shapes in a row share it: two
// boxes after one BeginSubMesh give a count of 72. An empty list stays empty, as it already covers
// everything.
void CloseSubMesh(MeshData& data) {
    if (!data.SubMeshes.empty())
        data.SubMeshes.back().IndexCount = static_cast<uint32_t>(data.Indices.size()) - data.SubMeshes.back().FirstIndex;
}

// Four corners in order round the face; the winding follows the normal.
void AddFace(MeshData& data, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
             const glm::vec3& normal, const glm::vec4& color) {
    const auto base = static_cast<uint32_t>(data.Vertices.size());
    const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const glm::vec3 corners[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        v.Position = corners[i];
        v.Normal = normal;
        v.Color = color;
        v.Uv = uvs[i];
        data.Vertices.push_back(v);
    }
    // Wind so the cross product of the edges points along the normal.
    glm::vec3 n = glm::cross(b - a, c - a);
    // For a flat 2 by 2 quad, b - a is (0, 0, 2) and c - a is (2, 0, 2); their cross product (0,
    // 4, 0) agrees with +Y, so the order stays a, b, c. Otherwise both triangles swap their last
    // two corners.
    if (glm::dot(n, normal) >= 0.0f) {
        data.Indices.insert(data.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    } else {
        data.Indices.insert(data.Indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

}  // namespace

void MeshData::AddBox(const glm::vec3& center, const glm::vec3& size, float yawDegrees, const glm::vec4& color) {
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), center), glm::radians(yawDegrees),
                                    glm::vec3(0, 1, 0));
    const glm::vec3 h = size * 0.5f;
    // Corners are given as -1 or 1 and scaled by the half size. They use w = 1, so the centre
    // moves them; normals use w = 0 and only turn with the yaw.
    auto p = [&](float x, float y, float z) { return glm::vec3(m * glm::vec4(x * h.x, y * h.y, z * h.z, 1.0f)); };
    auto n = [&](float x, float y, float z) { return glm::normalize(glm::vec3(m * glm::vec4(x, y, z, 0.0f))); };
    AddFace(*this, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), n(0, 1, 0), color);
    AddFace(*this, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), n(0, -1, 0), color);
    AddFace(*this, p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), n(0, 0, 1), color);
    AddFace(*this, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), n(0, 0, -1), color);
    AddFace(*this, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), n(1, 0, 0), color);
    AddFace(*this, p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), n(-1, 0, 0), color);
    CloseSubMesh(*this);
}

void MeshData::AddQuad(const glm::vec3& center, const glm::vec2& size, const glm::vec4& color, bool upright) {
    const glm::vec2 h = size * 0.5f;
    if (upright) {
        AddFace(*this, center + glm::vec3(-h.x, -h.y, 0), center + glm::vec3(-h.x, h.y, 0),
                center + glm::vec3(h.x, h.y, 0), center + glm::vec3(h.x, -h.y, 0), {0, 0, -1}, color);
    } else {
        AddFace(*this, center + glm::vec3(-h.x, 0, -h.y), center + glm::vec3(-h.x, 0, h.y),
                center + glm::vec3(h.x, 0, h.y), center + glm::vec3(h.x, 0, -h.y), {0, 1, 0}, color);
    }
    CloseSubMesh(*this);
}

Mesh::Mesh(std::string name, MeshData data) : _name(std::move(name)), _data(std::move(data)) { ComputeBounds(); }

Mesh::~Mesh() {
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

void Mesh::SetData(MeshData data) {
    _data = std::move(data);
    // The GL buffers are left alone here; the next Bind refills them.
    _dirty = true;
    ComputeBounds();
}

void Mesh::ComputeBounds() {
    if (_data.Vertices.empty()) {
        _min = _max = glm::vec3(0.0f);
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh
    // that lies away from it.
    _min = _max = _data.Vertices.front().Position;
    for (const Vertex& v : _data.Vertices) {
        _min = glm::min(_min, v.Position);
        _max = glm::max(_max, v.Position);
    }
}

void Mesh::Bind() {
    // Buffers and attribute layout are made once; the vertex array remembers the layout, so later
    // calls only bind it. Shaders must read the attributes at locations 0 to 5 as set here.
    if (!_vao) {
        glGenVertexArrays(1, &_vao);
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        glBindVertexArray(_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, Normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, Color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, Uv)));
        glEnableVertexAttribArray(4);
        // The integer variant hands joints to the shader as whole numbers; the plain one would
        // turn them into floats.
        glVertexAttribIPointer(4, 4, GL_UNSIGNED_SHORT, stride, at(offsetof(Vertex, Joints)));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, Weights)));
    } else {
        glBindVertexArray(_vao);
    }
    if (_dirty) {
        // The vertex array keeps the index buffer binding but not the GL_ARRAY_BUFFER one, so only
        // the latter is bound again before uploading.
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_data.Vertices.size() * sizeof(Vertex)),
                     _data.Vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_data.Indices.size() * sizeof(uint32_t)),
                     _data.Indices.data(), GL_STATIC_DRAW);
        _dirty = false;
    }
}

void Mesh::DrawSubMesh(size_t index) {
    SubMesh s = _data.SubMeshAt(index);
    if (s.IndexCount == 0) return;
    // The offset is in bytes: a first index of 36 starts at byte 144.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.IndexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(s.FirstIndex) * sizeof(uint32_t)));
}

}  // namespace engine::render
