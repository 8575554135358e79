#pragma once

#include "engine/core/math.h"
#include "engine/nav/nav_crowd.h"
#include "engine/scene/component.h"

#include <optional>

namespace engine {

class NavSystem;

// Walks its object over the World's navigation mesh. While enabled the agent
// owns the object's position: it places it on the mesh when enabled, moves it
// every physics step and turns it towards where it walks. Disabling it hands
// the object back (a dash, a knock-back) and forgets the path; enabling puts
// it back on the mesh where the object now stands.
class NavMeshAgent : public Component {
public:
    NavMeshAgent() = default;
    explicit NavMeshAgent(const NavAgentSettings& settings) : _settings(settings) {}
    ~NavMeshAgent() override;

    // False when disabled, off the mesh, or the destination is far from it.
    bool SetDestination(const Vector3& destination);
    std::optional<Vector3> Destination() const;
    void ResetPath();
    // Moves object and agent to the mesh point nearest to position; false
    // (nothing moves) when there is none.
    bool Warp(const Vector3& position);

    float Speed() const { return _settings.Speed; }
    void SetSpeed(float speed);
    float Acceleration() const { return _settings.Acceleration; }
    void SetAcceleration(float acceleration);
    float StoppingDistance() const { return _settings.StoppingDistance; }
    void SetStoppingDistance(float distance);
    // Degrees per second the object turns towards its walking direction.
    float AngularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);
    bool UpdateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool update) { _updateRotation = update; }
    // Off (default): the object keeps its own height and only x and z follow
    // the mesh, which suits flat arenas whose movers hold the floor height.
    bool FollowMeshHeight() const { return _followMeshHeight; }
    void SetFollowMeshHeight(bool follow) { _followMeshHeight = follow; }

    float RemainingDistance() const;
    NavPathStatus PathStatus() const;
    bool PathPending() const;
    bool HasPath() const;
    Vector3 Velocity() const;
    // Enabled and standing on the World's mesh.
    bool IsOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavSystem;
    // After each crowd step: object to the agent's place and heading.
    void Follow(float dt);
    void Join();
    void Leave();

    NavSystem* _system = nullptr;
    NavAgentId _id = kNoNavAgent;
    NavAgentSettings _settings;
    float _angularSpeed = 120.0f;
    bool _updateRotation = true;
    bool _followMeshHeight = false;
};

}  // namespace engine
