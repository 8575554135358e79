#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

namespace engine {

// Area ids of the baked mesh. Ground is what every walkable surface starts as;
// maps may mark volumes with their own ids so that a match can price them
// (for instance to keep bots out of a damaging zone when a way round exists).
inline constexpr int kNavAreaGround = 0;
inline constexpr int kNavAreaMax = 62;

// Bake parameters, in world units. The defaults suit mechs on small arenas.
struct NavBakeSettings {
    float CellSize = 0.1f;
    float CellHeight = 0.05f;
    float AgentRadius = 0.5f;
    float AgentHeight = 2.0f;
    float AgentMaxClimb = 0.3f;
    float AgentMaxSlopeDegrees = 45.0f;
    float MinRegionArea = 4.0f;     // square world units; smaller islands are dropped
    float MergeRegionArea = 20.0f;  // square world units
    float MaxEdgeLength = 12.0f;
    float MaxSimplificationError = 1.3f;  // cells
    float DetailSampleDistance = 6.0f;    // cells
    float DetailSampleMaxError = 1.0f;    // cells
};

// A volume whose walkable surface gets a given area id. Volumes apply in order,
// so a later one overrides an earlier one where they overlap.
struct NavAreaVolume {
    enum class Shape { Box, Cylinder };
    Shape Kind = Shape::Box;
    int Area = kNavAreaGround;
    glm::vec3 Center{0.0f};       // box: centre; cylinder: centre of the base
    glm::vec3 HalfExtents{0.0f};  // box only
    float YawDegrees = 0.0f;      // box only, rotation about +Y
    float Radius = 0.0f;          // cylinder only
    float Height = 0.0f;          // cylinder only
};

// Triangle soup to bake. Walkable triangles become floor; the others only
// block (walls are rasterised as obstacles so that their tops never become
// reachable ground).
class NavBakeInput {
public:
    void AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, bool walkable);
    // An oriented box, rotated by yawDegrees about +Y around its centre.
    void AddBox(glm::vec3 center, glm::vec3 halfExtents, float yawDegrees, bool walkable);
    void AddAreaVolume(const NavAreaVolume& volume) { _volumes.push_back(volume); }

    const std::vector<float>& Vertices() const { return _vertices; }
    const std::vector<int>& Triangles() const { return _triangles; }
    const std::vector<bool>& Walkable() const { return _walkable; }
    const std::vector<NavAreaVolume>& AreaVolumes() const { return _volumes; }

private:
    int AddVertex(glm::vec3 v);

    std::vector<float> _vertices;
    std::vector<int> _triangles;
    std::vector<bool> _walkable;
    std::vector<NavAreaVolume> _volumes;
};

class NavMesh;

struct NavBakeResult {
    std::shared_ptr<const NavMesh> Mesh;  // null on failure
    std::string Error;                    // why the bake failed
};

// A baked navigation mesh. Immutable after the bake: every match on the same
// map shares one instance and queries it through its own query objects.
class NavMesh {
public:
    static NavBakeResult Bake(const NavBakeInput& input, const NavBakeSettings& settings = {});

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavBakeSettings& Settings() const { return _settings; }
    int PolygonCount() const { return _polygonCount; }
    int VertexCount() const { return _vertexCount; }
    // Bytes of the runtime mesh (tile data plus the mesh's own tables).
    std::size_t MemoryBytes() const { return _memoryBytes; }
    glm::vec3 BoundsMin() const { return _boundsMin; }
    glm::vec3 BoundsMax() const { return _boundsMax; }

    // Queries never change the mesh; the crowd and query objects take a
    // non-const pointer only because their interface was written that way.
    dtNavMesh* Detour() const { return _mesh; }

private:
    NavMesh() = default;

    dtNavMesh* _mesh = nullptr;
    NavBakeSettings _settings;
    int _polygonCount = 0;
    int _vertexCount = 0;
    std::size_t _memoryBytes = 0;
    glm::vec3 _boundsMin{0.0f};
    glm::vec3 _boundsMax{0.0f};
};

}  // namespace engine
