/*
 * Ties one NavCrowd to a world and to the components that move through it. PhysicsStep advances
 * the crowd first and then lets the registered agents copy the outcome, so objects show the
 * current step. The agent list holds raw pointers, which components add and remove themselves.
 */
#include "engine/nav/nav_system.h"

#include "engine/nav/nav_mesh_agent.h"
#include "engine/scene/world.h"

#include <algorithm>

namespace engine {

NavSystem::NavSystem(std::shared_ptr<const NavMesh> mesh, int maxAgents)
    : _crowd(std::make_unique<NavCrowd>(std::move(mesh), maxAgents)), _maxAgents(maxAgents) {}

NavSystem::~NavSystem() {
    // Agents outliving the system (the world tears systems down after its
    // objects, but be safe) must not reach back into it.
    for (NavMeshAgent* agent : _agents) {
        agent->_system = nullptr;
        agent->_id = kNoNavAgent;
    }
}

NavSystem& NavSystem::Install(engine::World& world, std::shared_ptr<const NavMesh> mesh, int maxAgents) {
    // On a repeated install only the mesh changes; maxAgents is ignored and the first capacity
    // stays.
    if (NavSystem* existing = world.GetSystem<NavSystem>()) {
        existing->ReplaceMesh(std::move(mesh));
        return *existing;
    }
    return world.AddSystem(std::make_unique<NavSystem>(std::move(mesh), maxAgents));
}

NavSystem* NavSystem::Of(const engine::World& world) {
    return world.GetSystem<NavSystem>();
}

void NavSystem::Register(NavMeshAgent& agent) {
    if (std::find(_agents.begin(), _agents.end(), &agent) == _agents.end())
        _agents.push_back(&agent);
}

void NavSystem::Unregister(NavMeshAgent& agent) {
    std::erase(_agents, &agent);
}

void NavSystem::ReplaceMesh(std::shared_ptr<const NavMesh> mesh) {
    // Ids belong to the old crowd, so agents leave before it is destroyed; after rejoining they
    // have no path.
    for (NavMeshAgent* agent : _agents)
        agent->Leave();
    _crowd = std::make_unique<NavCrowd>(std::move(mesh), _maxAgents);
    for (NavMeshAgent* agent : _agents)
        agent->Join();
}

void NavSystem::PhysicsStep(float dt) {
    _crowd->Update(dt);
    for (NavMeshAgent* agent : _agents)
        agent->Follow(dt);
}

}  // namespace engine
