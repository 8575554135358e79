#include "engine/nav/nav_crowd.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {
namespace {

constexpr unsigned short kWalkFlag = 0x01;
// A search visits each polygon at most once, so an arena's own polygon count is all the node
// room a query needs; the bound keeps a huge mesh from taking more than before.
constexpr int kMaxQueryNodes = 4096;
constexpr int kQueryNodeMargin = 16;
constexpr int kMaxPath = 512;
constexpr float kMaxAgentRadius = 1.5f;
// How far off the mesh a position may lie and still be snapped onto it.
constexpr float kPlacementExtents[3] = {2.0f, 4.0f, 2.0f};
// Without a stopping distance the crowd only creeps towards the goal; this is
// where an agent counts as arrived.
constexpr float kArrivalTolerance = 0.05f;
constexpr uint64_t kSightSteps = 4;

void FreeCrowd(dtCrowd* crowd) {
    dtFreeCrowd(crowd);
}
void FreeQuery(dtNavMeshQuery* query) {
    dtFreeNavMeshQuery(query);
}

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
glm::vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}

bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

NavCrowd::NavCrowd(std::shared_ptr<const NavMesh> mesh, int maxAgents)
    : _mesh(std::move(mesh)),
      _crowd(dtAllocCrowd(), &FreeCrowd),
      _query(dtAllocNavMeshQuery(), &FreeQuery),
      _filter(std::make_unique<dtQueryFilter>()),
      _maxAgents(maxAgents > 0 ? maxAgents : 1) {
    if (!_mesh)
        throw std::invalid_argument("NavCrowd needs a baked mesh");
    _areaCosts.fill(1.0f);
    _crowd->init(_maxAgents, kMaxAgentRadius, _mesh->Detour());
    // Detour's own setting tries 75 velocities per agent and step (7 directions, 2 rings, 5
    // refinements), the largest single cost of a bot match. A handful of agents on an open arena
    // step aside just as well with 22 (5, 2, 2).
    dtObstacleAvoidanceParams avoidance = *_crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    _crowd->setObstacleAvoidanceParams(0, &avoidance);
    _query->init(_mesh->Detour(), std::min(_mesh->PolygonCount() + kQueryNodeMargin, kMaxQueryNodes));
    _filter->setIncludeFlags(kWalkFlag);
    _filter->setExcludeFlags(0);
    ApplyCosts();
}

NavCrowd::~NavCrowd() = default;

NavCrowd::Agent* NavCrowd::Find(NavAgentId id) {
    if (id < 0 || id >= static_cast<int>(_agents.size()))
        return nullptr;
    Agent& agent = _agents[static_cast<std::size_t>(id)];
    return agent.Used ? &agent : nullptr;
}

const NavCrowd::Agent* NavCrowd::Find(NavAgentId id) const {
    return const_cast<NavCrowd*>(this)->Find(id);
}

void NavCrowd::ApplyCosts() {
    for (int area = 0; area <= kNavAreaMax; ++area) {
        _filter->setAreaCost(area, _areaCosts[static_cast<std::size_t>(area)]);
    }
    if (dtQueryFilter* crowdFilter = _crowd->getEditableFilter(0))
        *crowdFilter = *_filter;
}

void NavCrowd::ApplyParams(const Agent& agent, bool holding) {
    if (agent.CrowdIndex < 0)
        return;
    dtCrowdAgentParams params{};
    const NavAgentSettings& s = agent.Settings;
    params.radius = s.Radius;
    params.height = s.Height;
    params.maxAcceleration = s.Acceleration;
    params.maxSpeed = holding ? 0.0f : s.Speed;
    // Neighbours and walls within eight radii are avoided (Detour's samples use twelve): a mech
    // closing at twice its speed still has about half a second to step aside, and every step's
    // avoidance and every boundary refresh costs with the area it looks over.
    params.collisionQueryRange = s.Radius * 8.0f;
    params.pathOptimizationRange = s.Radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = nullptr;
    _crowd->updateAgentParameters(agent.CrowdIndex, &params);
}

bool NavCrowd::Place(Agent& agent, glm::vec3 position) {
    if (!Finite(position))
        return false;
    const float pos[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(_query->findNearestPoly(pos, kPlacementExtents, _filter.get(), &ref, nearest)) ||
        ref == 0)
        return false;
    dtCrowdAgentParams params{};
    params.radius = agent.Settings.Radius;
    params.height = agent.Settings.Height;
    const int index = _crowd->addAgent(nearest, &params);
    if (index < 0)
        return false;
    agent.CrowdIndex = index;
    agent.Holding = false;
    ++_revision;
    agent.LastPosition = ToVec(nearest);
    ApplyParams(agent, false);
    return true;
}

void NavCrowd::Unplace(Agent& agent) {
    if (agent.CrowdIndex >= 0) {
        agent.LastPosition = ToVec(_crowd->getAgent(agent.CrowdIndex)->npos);
        _crowd->removeAgent(agent.CrowdIndex);
    }
    agent.CrowdIndex = -1;
    agent.Destination.reset();
    agent.DestinationFailed = false;
    agent.Holding = false;
    ++_revision;
}

NavAgentId NavCrowd::AddAgent(glm::vec3 position, const NavAgentSettings& settings) {
    std::size_t slot = 0;
    while (slot < _agents.size() && _agents[slot].Used)
        ++slot;
    if (slot == _agents.size()) {
        if (static_cast<int>(_agents.size()) >= _maxAgents)
            return kNoNavAgent;
        _agents.emplace_back();
    }
    Agent candidate;
    candidate.Settings = settings;
    if (!Place(candidate, position))
        return kNoNavAgent;
    candidate.Used = true;
    candidate.Enabled = true;
    _agents[slot] = candidate;
    return static_cast<NavAgentId>(slot);
}

void NavCrowd::RemoveAgent(NavAgentId id) {
    if (Agent* agent = Find(id)) {
        Unplace(*agent);
        *agent = Agent{};
    }
}

bool NavCrowd::Exists(NavAgentId id) const {
    return Find(id) != nullptr;
}

int NavCrowd::AgentCount() const {
    return static_cast<int>(
        std::count_if(_agents.begin(), _agents.end(), [](const Agent& a) { return a.Used; }));
}

bool NavCrowd::SetEnabled(NavAgentId id, bool enabled, glm::vec3 position) {
    Agent* agent = Find(id);
    if (!agent)
        return false;
    if (enabled == agent->Enabled)
        return true;
    if (!enabled) {
        Unplace(*agent);
        agent->Enabled = false;
        return true;
    }
    if (!Place(*agent, position))
        return false;
    agent->Enabled = true;
    return true;
}

bool NavCrowd::Enabled(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent && agent->Enabled;
}

bool NavCrowd::SetDestination(NavAgentId id, glm::vec3 destination) {
    Agent* agent = Find(id);
    if (!agent || !agent->Enabled || !Finite(destination))
        return false;
    const float pos[3] = {destination.x, destination.y, destination.z};
    dtPolyRef ref = 0;
    float nearest[3];
    agent->Holding = false;
    ApplyParams(*agent, false);
    ++_revision;
    if (dtStatusFailed(_query->findNearestPoly(pos, kPlacementExtents, _filter.get(), &ref, nearest)) ||
        ref == 0 || !_crowd->requestMoveTarget(agent->CrowdIndex, ref, nearest)) {
        _crowd->resetMoveTarget(agent->CrowdIndex);
        agent->Destination = destination;
        agent->DestinationFailed = true;
        return false;
    }
    agent->Destination = ToVec(nearest);
    agent->DestinationFailed = false;
    return true;
}

void NavCrowd::ResetPath(NavAgentId id) {
    Agent* agent = Find(id);
    if (!agent)
        return;
    agent->Destination.reset();
    agent->DestinationFailed = false;
    agent->Holding = false;
    ++_revision;
    if (agent->CrowdIndex >= 0) {
        _crowd->resetMoveTarget(agent->CrowdIndex);
        ApplyParams(*agent, false);
    }
}

bool NavCrowd::Warp(NavAgentId id, glm::vec3 position) {
    Agent* agent = Find(id);
    if (!agent || !agent->Enabled)
        return false;
    // Nothing near the new position: stay where we are, path and all.
    const float pos[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!Finite(position) ||
        dtStatusFailed(_query->findNearestPoly(pos, kPlacementExtents, _filter.get(), &ref, nearest)) ||
        ref == 0)
        return false;
    // Removing and re-adding is the crowd's own way to teleport: it rebuilds
    // the corridor and the local boundary from the new spot.
    const glm::vec3 before = Position(id);
    Unplace(*agent);
    if (Place(*agent, position))
        return true;
    Place(*agent, before);
    return false;
}

void NavCrowd::SetSpeed(NavAgentId id, float speed) {
    Agent* agent = Find(id);
    if (!agent || !std::isfinite(speed) || speed < 0.0f)
        return;
    agent->Settings.Speed = speed;
    ApplyParams(*agent, agent->Holding);
}

float NavCrowd::Speed(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent ? agent->Settings.Speed : 0.0f;
}

void NavCrowd::SetAcceleration(NavAgentId id, float acceleration) {
    Agent* agent = Find(id);
    if (!agent || !std::isfinite(acceleration) || acceleration < 0.0f)
        return;
    agent->Settings.Acceleration = acceleration;
    ApplyParams(*agent, agent->Holding);
}

void NavCrowd::SetStoppingDistance(NavAgentId id, float distance) {
    Agent* agent = Find(id);
    if (!agent || !std::isfinite(distance) || distance < 0.0f)
        return;
    agent->Settings.StoppingDistance = distance;
}

float NavCrowd::StoppingDistance(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent ? agent->Settings.StoppingDistance : 0.0f;
}

glm::vec3 NavCrowd::Position(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent)
        return glm::vec3(0.0f);
    if (agent->CrowdIndex < 0)
        return agent->LastPosition;
    return ToVec(_crowd->getAgent(agent->CrowdIndex)->npos);
}

glm::vec3 NavCrowd::Velocity(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent || agent->CrowdIndex < 0)
        return glm::vec3(0.0f);
    return ToVec(_crowd->getAgent(agent->CrowdIndex)->vel);
}

std::optional<glm::vec3> NavCrowd::Destination(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent)
        return std::nullopt;
    return agent->Destination;
}

bool NavCrowd::PathPending(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent || agent->CrowdIndex < 0 || !agent->Destination || agent->DestinationFailed)
        return false;
    return IsPending(_crowd->getAgent(agent->CrowdIndex)->targetState);
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent || agent->CrowdIndex < 0 || !agent->Destination || agent->DestinationFailed)
        return false;
    const dtCrowdAgent* a = _crowd->getAgent(agent->CrowdIndex);
    return a->targetState == DT_CROWDAGENT_TARGET_VALID || IsPending(a->targetState);
}

NavPathStatus NavCrowd::PathStatus(NavAgentId id) const {
    const Agent* agent = Find(id);
    if (!agent || agent->CrowdIndex < 0 || !agent->Destination || agent->DestinationFailed)
        return NavPathStatus::PathInvalid;
    const dtCrowdAgent* a = _crowd->getAgent(agent->CrowdIndex);
    if (a->targetState == DT_CROWDAGENT_TARGET_FAILED || a->targetState == DT_CROWDAGENT_TARGET_NONE)
        return NavPathStatus::PathInvalid;
    // While the full search runs the agent already walks a partial corridor.
    if (IsPending(a->targetState) || a->partial)
        return NavPathStatus::PathPartial;
    return NavPathStatus::PathComplete;
}

float NavCrowd::RemainingDistanceOf(const Agent& agent) const {
    // Asked by the crowd's own step and by whoever drives the agent, often several times between
    // two steps: measured once per change.
    if (agent.RemainingRevision != _revision) {
        agent.Remaining = MeasureRemainingDistance(agent);
        agent.RemainingRevision = _revision;
    }
    return agent.Remaining;
}

bool NavCrowd::WithinReach(const Agent& agent, float distance) const {
    // A planned path runs from the agent to a target inside its last polygon, so it is never
    // shorter than the straight line between them: an agent that far off needs no measuring,
    // which is nearly every agent on nearly every step.
    if (agent.RemainingRevision != _revision && agent.CrowdIndex >= 0 && !agent.DestinationFailed) {
        const dtCrowdAgent* a = _crowd->getAgent(agent.CrowdIndex);
        if (a->targetState == DT_CROWDAGENT_TARGET_VALID && a->corridor.getPathCount() > 0 &&
            dtVdist(a->npos, a->corridor.getTarget()) > distance)
            return false;
    }
    return RemainingDistanceOf(agent) <= distance;
}

float NavCrowd::MeasureRemainingDistance(const Agent& agent) const {
    if (agent.CrowdIndex < 0 || !agent.Destination)
        return 0.0f;
    if (agent.DestinationFailed)
        return std::numeric_limits<float>::infinity();
    const dtCrowdAgent* a = _crowd->getAgent(agent.CrowdIndex);
    if (IsPending(a->targetState)) {
        // The crowd has not planned yet: measure a path of our own, so an agent
        // told the same goal again does not step closer than it should.
        std::vector<glm::vec3> corners;
        if (CalculatePath(ToVec(a->npos), *agent.Destination, corners) == NavPathStatus::PathInvalid)
            return std::numeric_limits<float>::infinity();
        float total = 0.0f;
        for (std::size_t i = 1; i < corners.size(); ++i)
            total += glm::length(corners[i] - corners[i - 1]);
        return total;
    }
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID)
        return std::numeric_limits<float>::infinity();
    const int count = a->corridor.getPathCount();
    if (count <= 0)
        return std::numeric_limits<float>::infinity();
    float straight[kMaxPath * 3];
    int straightCount = 0;
    if (dtStatusFailed(_query->findStraightPath(a->npos, a->corridor.getTarget(), a->corridor.getPath(),
                                                count, straight, nullptr, nullptr, &straightCount,
                                                kMaxPath)) ||
        straightCount == 0)
        return std::numeric_limits<float>::infinity();
    float total = 0.0f;
    const float* previous = a->npos;
    for (int i = 0; i < straightCount; ++i) {
        total += dtVdist(previous, &straight[i * 3]);
        previous = &straight[i * 3];
    }
    return total;
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
    const Agent* agent = Find(id);
    return agent ? RemainingDistanceOf(*agent) : 0.0f;
}

bool NavCrowd::SetAreaCost(int area, float cost) {
    // Costs below 1 would let the search underestimate and return poor paths.
    if (area < 0 || area > kNavAreaMax || !std::isfinite(cost) || cost < 1.0f)
        return false;
    _areaCosts[static_cast<std::size_t>(area)] = cost;
    ApplyCosts();
    ++_revision;
    return true;
}

float NavCrowd::AreaCost(int area) const {
    if (area < 0 || area > kNavAreaMax)
        return 0.0f;
    return _areaCosts[static_cast<std::size_t>(area)];
}

void NavCrowd::Update(float deltaTime) {
    if (!std::isfinite(deltaTime) || deltaTime <= 0.0f)
        return;
    // A match without bots has nothing to plan or move.
    if (std::none_of(_agents.begin(), _agents.end(), [](const Agent& a) { return a.Used && a.CrowdIndex >= 0; }))
        return;
    for (Agent& agent : _agents) {
        if (!agent.Used || agent.CrowdIndex < 0 || !agent.Destination || agent.DestinationFailed)
            continue;
        const bool holding = WithinReach(agent, std::max(agent.Settings.StoppingDistance, kArrivalTolerance));
        if (holding == agent.Holding)
            continue;
        agent.Holding = holding;
        ApplyParams(agent, holding);
        if (holding) {
            // Stop on the spot rather than braking past the stopping distance.
            dtCrowdAgent* a = _crowd->getEditableAgent(agent.CrowdIndex);
            dtVset(a->vel, 0.0f, 0.0f, 0.0f);
            dtVset(a->nvel, 0.0f, 0.0f, 0.0f);
            dtVset(a->dvel, 0.0f, 0.0f, 0.0f);
        }
    }
    // Shortcutting the corridor by sight costs each agent a raycast over the mesh; each agent looks
    // every kSightSteps-th step in turn (every 0.08 s at 50 steps a second), long before it would
    // walk past a shortcut.
    for (const Agent& agent : _agents) {
        if (!agent.Used || agent.CrowdIndex < 0)
            continue;
        dtCrowdAgent* a = _crowd->getEditableAgent(agent.CrowdIndex);
        if ((_steps + static_cast<uint64_t>(agent.CrowdIndex)) % kSightSteps == 0)
            a->params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
        else
            a->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    }
    ++_steps;
    _crowd->update(deltaTime, nullptr);
    ++_revision;
    for (Agent& agent : _agents) {
        if (agent.Used && agent.CrowdIndex >= 0)
            agent.LastPosition = ToVec(_crowd->getAgent(agent.CrowdIndex)->npos);
    }
}

std::optional<glm::vec3> NavCrowd::SamplePosition(glm::vec3 position, float maxDistance) const {
    if (!Finite(position) || !std::isfinite(maxDistance) || maxDistance < 0.0f)
        return std::nullopt;
    const float pos[3] = {position.x, position.y, position.z};
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(_query->findNearestPoly(pos, extents, _filter.get(), &ref, nearest)) || ref == 0)
        return std::nullopt;
    const glm::vec3 found = ToVec(nearest);
    const glm::vec3 d = found - position;
    if (d.x * d.x + d.y * d.y + d.z * d.z > maxDistance * maxDistance)
        return std::nullopt;
    return found;
}

NavPathStatus NavCrowd::CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const {
    corners.clear();
    if (!Finite(from) || !Finite(to))
        return NavPathStatus::PathInvalid;
    const float start[3] = {from.x, from.y, from.z};
    const float end[3] = {to.x, to.y, to.z};
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    float startPos[3];
    float endPos[3];
    if (dtStatusFailed(
            _query->findNearestPoly(start, kPlacementExtents, _filter.get(), &startRef, startPos)) ||
        startRef == 0 ||
        dtStatusFailed(_query->findNearestPoly(end, kPlacementExtents, _filter.get(), &endRef, endPos)) ||
        endRef == 0)
        return NavPathStatus::PathInvalid;
    dtPolyRef path[kMaxPath];
    int pathCount = 0;
    const dtStatus status =
        _query->findPath(startRef, endRef, startPos, endPos, _filter.get(), path, &pathCount, kMaxPath);
    if (dtStatusFailed(status) || pathCount == 0)
        return NavPathStatus::PathInvalid;
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || path[pathCount - 1] != endRef;
    if (partial)
        _query->closestPointOnPoly(path[pathCount - 1], endPos, endPos, nullptr);
    float straight[kMaxPath * 3];
    int straightCount = 0;
    if (dtStatusFailed(_query->findStraightPath(startPos, endPos, path, pathCount, straight, nullptr, nullptr,
                                                &straightCount, kMaxPath)))
        return NavPathStatus::PathInvalid;
    for (int i = 0; i < straightCount; ++i)
        corners.push_back(ToVec(&straight[i * 3]));
    return partial ? NavPathStatus::PathPartial : NavPathStatus::PathComplete;
}

}  // namespace engine
