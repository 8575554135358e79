/*
 * Turns a triangle soup into a Detour navigation mesh in one Recast pass. NavBakeInput flattens
 * triangles and boxes into parallel arrays. NavMesh::Bake checks them, converts the settings from
 * world units to cells, and runs heightfield, filtering, erosion, area marking, regions, contours,
 * polygons and detail in that order, since each stage builds on the earlier ones. The result is
 * packed into a single tile owned by the returned NavMesh. A step that fails returns early with
 * Error set and Mesh null, and RecastScratch frees whatever was built until then.
 */
#include "engine/nav/nav_mesh.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <cstdarg>
#include <numbers>

namespace engine {
namespace {

// A Detour query filter skips polygons that share no flag with its include mask, so a polygon left
// with flags 0 could never be walked.
constexpr unsigned short kWalkFlag = 0x01;

// Collects what Recast reports so that a failed bake can say why.
class BakeContext : public rcContext {
public:
    BakeContext() : rcContext(true) { enableTimer(false); }
    const std::string& Errors() const { return _errors; }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Warnings and progress messages are dropped; several errors are joined as "a; b" for
        // fail() in Bake.
        if (category != RC_LOG_ERROR)
            return;
        if (!_errors.empty())
            _errors += "; ";
        _errors.append(msg, static_cast<std::size_t>(len));
    }

private:
    std::string _errors;
};

// Owners for Recast's intermediate products.
struct RecastScratch {
    rcHeightfield* Solid = nullptr;
    rcCompactHeightfield* Compact = nullptr;
    rcContourSet* Contours = nullptr;
    rcPolyMesh* Polys = nullptr;
    rcPolyMeshDetail* Detail = nullptr;
    // Recast's free functions accept null, so leaving Bake at any stage releases just the products
    // allocated so far.
    ~RecastScratch() {
        rcFreeHeightField(Solid);
        rcFreeCompactHeightfield(Compact);
        rcFreeContourSet(Contours);
        rcFreePolyMesh(Polys);
        rcFreePolyMeshDetail(Detail);
    }
};

glm::vec3 RotateYaw(glm::vec3 v, float yawDegrees) {
    // At 90 degrees c is about 0 and s is 1, so (0, 0, 1) turns to (1, 0, 0) and (1, 0, 0) turns
    // to (0, 0, -1).
    const float r = yawDegrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    // Same sense as a rotation about +Y in a right-handed frame.
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Returns the first problem found, or an empty string when the settings are usable. Bake divides
// by CellSize and CellHeight, so this has to run before the config is filled.
std::string CheckSettings(const NavBakeSettings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    if (!positive(s.CellSize))
        return "CellSize must be positive";
    if (!positive(s.CellHeight))
        return "CellHeight must be positive";
    if (!positive(s.AgentHeight))
        return "AgentHeight must be positive";
    if (!nonNegative(s.AgentRadius))
        return "AgentRadius must not be negative";
    if (!nonNegative(s.AgentMaxClimb))
        return "AgentMaxClimb must not be negative";
    if (!std::isfinite(s.AgentMaxSlopeDegrees) || s.AgentMaxSlopeDegrees < 0.0f ||
        s.AgentMaxSlopeDegrees >= 90.0f)
        return "AgentMaxSlopeDegrees must lie in [0, 90)";
    if (!nonNegative(s.MinRegionArea) || !nonNegative(s.MergeRegionArea) || !nonNegative(s.MaxEdgeLength) ||
        !nonNegative(s.MaxSimplificationError) || !nonNegative(s.DetailSampleDistance) ||
        !nonNegative(s.DetailSampleMaxError))
        return "region, edge and detail settings must not be negative";
    return {};
}

}  // namespace

int NavBakeInput::AddVertex(glm::vec3 v) {
    const int index = static_cast<int>(_vertices.size() / 3);
    _vertices.push_back(v.x);
    _vertices.push_back(v.y);
    _vertices.push_back(v.z);
    return index;
}

// Adds three new vertices per triangle, with no sharing, and one _walkable entry, so that entry i
// keeps describing index triple i.
void NavBakeInput::AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, bool walkable) {
    // Recast treats counter-clockwise (seen from above) as the upward face.
    _triangles.push_back(AddVertex(a));
    _triangles.push_back(AddVertex(b));
    _triangles.push_back(AddVertex(c));
    _walkable.push_back(walkable);
}

void NavBakeInput::AddBox(glm::vec3 center, glm::vec3 halfExtents, float yawDegrees, bool walkable) {
    const glm::vec3 h = halfExtents;
    glm::vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the +x, +y and +z side: corner 5 (binary 101) is (+h.x, -h.y,
        // +h.z). kFaces relies on this numbering.
        const glm::vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corner[i] = center + RotateYaw(local, yawDegrees);
    }
    // Taken before the corners are added, so that first + 0..7 addresses them in the shared vertex
    // array.
    const int first = static_cast<int>(_vertices.size() / 3);
    for (const glm::vec3& c : corner)
        AddVertex(c);
    // Faces wound so that their normals point outwards (top face points up).
    static constexpr int kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3},  // top (+y)
        {0, 1, 5}, {0, 5, 4},  // bottom (-y)
        {0, 4, 6}, {0, 6, 2},  // -x
        {1, 3, 7}, {1, 7, 5},  // +x
        {0, 2, 3}, {0, 3, 1},  // -z
        {4, 5, 7}, {4, 7, 6},  // +z
    };
    for (const auto& f : kFaces) {
        for (int k = 0; k < 3; ++k)
            _triangles.push_back(first + f[k]);
        _walkable.push_back(walkable);
    }
}

NavMesh::~NavMesh() {
    dtFreeNavMesh(_mesh);
}

NavBakeResult NavMesh::Bake(const NavBakeInput& input, const NavBakeSettings& settings) {
    NavBakeResult result;
    if (std::string error = CheckSettings(settings); !error.empty()) {
        result.Error = error;
        return result;
    }
    const std::vector<float>& verts = input.Vertices();
    const std::vector<int>& tris = input.Triangles();
    const int vertCount = static_cast<int>(verts.size() / 3);
    const int triCount = static_cast<int>(tris.size() / 3);
    if (triCount == 0) {
        result.Error = "no geometry to bake";
        return result;
    }
    for (float v : verts) {
        if (!std::isfinite(v)) {
            result.Error = "geometry has a non-finite coordinate";
            return result;
        }
    }
    for (const NavAreaVolume& volume : input.AreaVolumes()) {
        // The upper limit keeps user ids apart from RC_WALKABLE_AREA (63), which stands for ground
        // during the bake.
        if (volume.Area < kNavAreaGround || volume.Area > kNavAreaMax) {
            result.Error =
                "area id " + std::to_string(volume.Area) + " is outside 0.." + std::to_string(kNavAreaMax);
            return result;
        }
        if (!IsFinite(volume.Center) || !IsFinite(volume.HalfExtents) || !std::isfinite(volume.Radius) ||
            !std::isfinite(volume.Height) || !std::isfinite(volume.YawDegrees)) {
            result.Error = "area volume has a non-finite value";
            return result;
        }
    }

    const NavBakeSettings& s = settings;
    rcConfig cfg{};
    cfg.cs = s.CellSize;
    cfg.ch = s.CellHeight;
    cfg.walkableSlopeAngle = s.AgentMaxSlopeDegrees;
    // Height and radius round up and climb rounds down, so the rounding errs against the agent.
    // With the defaults, 2.0 / 0.05 gives 40 cells of height, 0.3 / 0.05 gives 6 of climb and 0.5
    // / 0.1 gives 5 of radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.AgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.AgentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.AgentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.MaxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.MaxSimplificationError;
    cfg.minRegionArea = static_cast<int>(s.MinRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.MergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The setting is in cells but Recast wants world units: 6 cells of 0.1 become 0.6. Anything
    // below 0.9 becomes 0, which turns interior height sampling off.
    cfg.detailSampleDist = s.DetailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.DetailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.DetailSampleMaxError;
    rcCalcBounds(verts.data(), vertCount, cfg.bmin, cfg.bmax);
    // Cells are counted along x and z, so cfg.height is the z extent; the vertical range is
    // checked separately through ch. Geometry with no extent along x or z gives 0 cells and is
    // refused next.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Detour stores vertex coordinates as 16-bit cell counts.
    if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 0xffff || cfg.height > 0xffff ||
        (cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > 0xffff) {
        result.Error = "geometry bounds give an unusable grid";
        return result;
    }

    BakeContext ctx;
    RecastScratch scratch;
    auto fail = [&](const char* step) {
        result.Error = std::string(step) + " failed";
        if (!ctx.Errors().empty())
            result.Error += ": " + ctx.Errors();
        return result;
    };

    scratch.Solid = rcAllocHeightfield();
    if (!scratch.Solid ||
        !rcCreateHeightfield(&ctx, *scratch.Solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");

    std::vector<unsigned char> areas(static_cast<std::size_t>(triCount), 0);
    // Triangles within the slope limit become RC_WALKABLE_AREA; steeper ones keep the initial 0,
    // which is RC_NULL_AREA.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertCount, tris.data(), triCount,
                            areas.data());
    for (int i = 0; i < triCount; ++i) {
        // Blocking triangles are unmarked rather than removed: they are still rasterised, so they
        // take up space and cut the headroom over a floor below.
        if (!input.Walkable()[static_cast<std::size_t>(i)])
            areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), vertCount, tris.data(), areas.data(), triCount,
                              *scratch.Solid, cfg.walkableClimb))
        return fail("rasterisation");

    // The order matters: this filter can make spans walkable again and would undo the ledge filter
    // if it ran after it. The other two only take walkability away.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *scratch.Solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *scratch.Solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *scratch.Solid);

    scratch.Compact = rcAllocCompactHeightfield();
    if (!scratch.Compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                                       *scratch.Solid, *scratch.Compact))
        return fail("compact heightfield");
    // Pulls the walkable area back by the agent radius, so that an agent's centre can follow the
    // mesh edge without its body entering a wall. With the defaults 5 cells go on each side, so a
    // free-standing strip narrower than 1 unit disappears.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *scratch.Compact))
        return fail("erosion");

    // Recast's "walkable" id is its highest area; user areas are remapped below.
    for (const NavAreaVolume& volume : input.AreaVolumes()) {
        // Ground is 0 for callers, but 0 is RC_NULL_AREA to Recast and would cut a hole. It goes
        // in as RC_WALKABLE_AREA and is turned back once the polygon mesh is built.
        const auto id =
            static_cast<unsigned char>(volume.Area == kNavAreaGround ? RC_WALKABLE_AREA : volume.Area);
        if (volume.Kind == NavAreaVolume::Shape::Cylinder) {
            const float base[3] = {volume.Center.x, volume.Center.y, volume.Center.z};
            rcMarkCylinderArea(&ctx, base, volume.Radius, volume.Height, id, *scratch.Compact);
        } else {
            float poly[12];
            const glm::vec3 h = volume.HalfExtents;
            // Only x and z of this footprint count for the marking; the vertical range is passed
            // separately as the centre plus and minus h.y.
            const glm::vec3 local[4] = {{-h.x, 0, -h.z}, {-h.x, 0, h.z}, {h.x, 0, h.z}, {h.x, 0, -h.z}};
            for (int k = 0; k < 4; ++k) {
                const glm::vec3 p = volume.Center + RotateYaw(local[k], volume.YawDegrees);
                poly[k * 3] = p.x;
                poly[k * 3 + 1] = p.y;
                poly[k * 3 + 2] = p.z;
            }
            rcMarkConvexPolyArea(&ctx, poly, 4, volume.Center.y - h.y, volume.Center.y + h.y, id,
                                 *scratch.Compact);
        }
    }

    // The watershed region step reads this distance field, so it must be built first. The regions
    // get a border of 0 because the mesh is one tile with no neighbours.
    if (!rcBuildDistanceField(&ctx, *scratch.Compact))
        return fail("distance field");
    if (!rcBuildRegions(&ctx, *scratch.Compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");

    scratch.Contours = rcAllocContourSet();
    if (!scratch.Contours || !rcBuildContours(&ctx, *scratch.Compact, cfg.maxSimplificationError,
                                              cfg.maxEdgeLen, *scratch.Contours))
        return fail("contours");

    scratch.Polys = rcAllocPolyMesh();
    if (!scratch.Polys || !rcBuildPolyMesh(&ctx, *scratch.Contours, cfg.maxVertsPerPoly, *scratch.Polys))
        return fail("polygon mesh");
    // A bake can pass every step and still yield no polygons, for instance when all slopes are too
    // steep or erosion took the whole floor, so this case has its own error.
    if (scratch.Polys->npolys == 0) {
        result.Error = "no walkable surface left after the bake";
        return result;
    }

    scratch.Detail = rcAllocPolyMeshDetail();
    if (!scratch.Detail ||
        !rcBuildPolyMeshDetail(&ctx, *scratch.Polys, *scratch.Compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *scratch.Detail))
        return fail("detail mesh");

    rcPolyMesh& pm = *scratch.Polys;
    for (int i = 0; i < pm.npolys; ++i) {
        // The Recast stages are done, and to Detour 0 is an ordinary area id, so ground can take
        // its public value. Ids 1 to 62 pass unchanged.
        if (pm.areas[i] == RC_WALKABLE_AREA)
            pm.areas[i] = kNavAreaGround;
        pm.flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = pm.verts;
    params.vertCount = pm.nverts;
    params.polys = pm.polys;
    params.polyAreas = pm.areas;
    params.polyFlags = pm.flags;
    params.polyCount = pm.npolys;
    params.nvp = pm.nvp;
    params.detailMeshes = scratch.Detail->meshes;
    params.detailVerts = scratch.Detail->verts;
    params.detailVertsCount = scratch.Detail->nverts;
    params.detailTris = scratch.Detail->tris;
    params.detailTriCount = scratch.Detail->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.AgentHeight;
    params.walkableRadius = s.AgentRadius;
    params.walkableClimb = s.AgentMaxClimb;
    // The polygon vertices are cell offsets from bmin, so Detour needs this origin together with
    // cs and ch to recover world positions.
    rcVcopy(params.bmin, pm.bmin);
    rcVcopy(params.bmax, pm.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        result.Error = "navigation mesh data could not be created";
        return result;
    }

    std::shared_ptr<NavMesh> mesh(new NavMesh());
    mesh->_mesh = dtAllocNavMesh();
    if (!mesh->_mesh) {
        dtFree(data);
        result.Error = "out of memory";
        return result;
    }
    // The mesh owns data only once the tile was added.
    if (dtStatusFailed(mesh->_mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        result.Error = "navigation mesh could not be initialised";
        return result;
    }
    mesh->_settings = s;
    mesh->_polygonCount = pm.npolys;
    mesh->_vertexCount = pm.nverts;
    mesh->_memoryBytes = static_cast<std::size_t>(dataSize) + sizeof(dtNavMesh) + sizeof(dtMeshTile);
    mesh->_boundsMin = {pm.bmin[0], pm.bmin[1], pm.bmin[2]};
    mesh->_boundsMax = {pm.bmax[0], pm.bmax[1], pm.bmax[2]};
    result.Mesh = std::move(mesh);
    return result;
}

}  // namespace engine
