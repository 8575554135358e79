#pragma once

#include "engine/nav/nav_crowd.h"
#include "engine/scene/world_system.h"

#include <memory>
#include <vector>

namespace engine {

class NavMeshAgent;
class World;

// The navigation of one World: a crowd on the World's map mesh. The mesh is
// shared with every other World on that map; the crowd, the paths and the
// area costs are this World's alone. Agents move in the physics step, after
// FixedUpdate, with the fixed step length.
class NavSystem : public WorldSystem {
public:
    explicit NavSystem(std::shared_ptr<const NavMesh> mesh, int maxAgents = NavCrowd::kDefaultMaxAgents);
    ~NavSystem() override;

    // Adds a system with the mesh and room for maxAgents to the world, or
    // replaces the mesh of the one it has (agents then rejoin on the new mesh;
    // its room stays).
    static NavSystem& Install(engine::World& world, std::shared_ptr<const NavMesh> mesh,
                              int maxAgents = NavCrowd::kDefaultMaxAgents);
    // The world's navigation, or nullptr when it has none.
    static NavSystem* Of(const engine::World& world);

    NavCrowd& Crowd() { return *_crowd; }
    const NavCrowd& Crowd() const { return *_crowd; }

    void PhysicsStep(float dt) override;

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void ReplaceMesh(std::shared_ptr<const NavMesh> mesh);

    std::unique_ptr<NavCrowd> _crowd;
    int _maxAgents;
    std::vector<NavMeshAgent*> _agents;  // registration order
};

}  // namespace engine
