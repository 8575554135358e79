#pragma once

#include "engine/nav/nav_mesh.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

enum class NavPathStatus {
    PathComplete,  // the path ends at the destination
    PathPartial,   // the destination cannot be reached; the path ends as near as it gets
    PathInvalid,   // no path (no destination, or the destination is off the mesh)
};

struct NavAgentSettings {
    float Radius = 0.5f;
    float Height = 2.0f;
    float Speed = 3.5f;         // units per second
    float Acceleration = 8.0f;  // units per second squared
    float StoppingDistance = 0.0f;
};

using NavAgentId = int;
inline constexpr NavAgentId kNoNavAgent = -1;

// The agents of one World on a shared, read-only mesh. Everything that
// changes while agents move (paths, positions, area costs) lives here, so
// two matches on the same map never see each other's agents.
class NavCrowd {
public:
    static constexpr int kDefaultMaxAgents = 64;

    explicit NavCrowd(std::shared_ptr<const NavMesh> mesh, int maxAgents = kDefaultMaxAgents);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    const NavMesh& Mesh() const { return *_mesh; }
    int MaxAgents() const { return _maxAgents; }

    // A new, enabled agent placed on the mesh point nearest to position.
    // Returns kNoNavAgent when the crowd is full or no mesh lies near.
    NavAgentId AddAgent(glm::vec3 position, const NavAgentSettings& settings = {});
    void RemoveAgent(NavAgentId id);
    bool Exists(NavAgentId id) const;
    // Agents that exist, enabled or not.
    int AgentCount() const;

    // A disabled agent keeps its settings but leaves the crowd and forgets its
    // path; enabling puts it back at the given position.
    bool SetEnabled(NavAgentId id, bool enabled, glm::vec3 position);
    bool Enabled(NavAgentId id) const;

    // False when the agent is disabled or no mesh lies near the destination.
    bool SetDestination(NavAgentId id, glm::vec3 destination);
    void ResetPath(NavAgentId id);
    // Moves the agent to the mesh point nearest to position; its path is dropped.
    bool Warp(NavAgentId id, glm::vec3 position);

    void SetSpeed(NavAgentId id, float speed);
    float Speed(NavAgentId id) const;
    void SetAcceleration(NavAgentId id, float acceleration);
    void SetStoppingDistance(NavAgentId id, float distance);
    float StoppingDistance(NavAgentId id) const;

    glm::vec3 Position(NavAgentId id) const;
    glm::vec3 Velocity(NavAgentId id) const;
    std::optional<glm::vec3> Destination(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    bool HasPath(NavAgentId id) const;
    NavPathStatus PathStatus(NavAgentId id) const;
    // Along the path to its end (measured directly while the crowd is still
    // planning); infinite when there is no path, 0 without a destination.
    float RemainingDistance(NavAgentId id) const;

    // Cost multiplier of walking through an area (1 by default). A
    // cost below 1 or not finite is refused (returns false).
    bool SetAreaCost(int area, float cost);
    float AreaCost(int area) const;

    void Update(float deltaTime);

    // The mesh point nearest to position within maxDistance, if any.
    std::optional<glm::vec3> SamplePosition(glm::vec3 position, float maxDistance) const;
    // Corner points of the path between two points with this crowd's area costs.
    NavPathStatus CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const;

private:
    struct Agent {
        bool Used = false;
        bool Enabled = false;
        int CrowdIndex = -1;
        NavAgentSettings Settings;
        std::optional<glm::vec3> Destination;
        bool DestinationFailed = false;
        bool Holding = false;  // within the stopping distance
        glm::vec3 LastPosition{0.0f};
        mutable float Remaining = 0.0f;
        mutable uint64_t RemainingRevision = 0;  // _revision it was measured at
    };

    Agent* Find(NavAgentId id);
    const Agent* Find(NavAgentId id) const;
    bool Place(Agent& agent, glm::vec3 position);
    void Unplace(Agent& agent);
    void ApplyParams(const Agent& agent, bool holding);
    void ApplyCosts();
    float RemainingDistanceOf(const Agent& agent) const;
    // RemainingDistanceOf(agent) <= distance, measured only when it could be.
    bool WithinReach(const Agent& agent, float distance) const;
    float MeasureRemainingDistance(const Agent& agent) const;

    std::shared_ptr<const NavMesh> _mesh;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> _crowd;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> _query;
    std::unique_ptr<dtQueryFilter> _filter;
    std::array<float, kNavAreaMax + 1> _areaCosts{};
    std::vector<Agent> _agents;
    int _maxAgents;
    // Changes whenever a path or a position may have: each step, each new target or placement.
    uint64_t _revision = 1;
    uint64_t _steps = 0;
};

}  // namespace engine
