/*
 * Keeps a scene object in step with its agent in the world's crowd. Enabling looks up the
 * NavSystem, registers there and joins the crowd, which yields an id; after each crowd step
 * NavSystem calls Follow to carry position and heading over to the transform. An agent is live
 * only while both _system and _id are set, and calls that need the crowd test both and fall back
 * to a neutral result. Settings are kept here as well, so they survive leaving and rejoining.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Usable(float v) {
    return std::isfinite(v) && v >= 0.0f;
}

// Turns `from` towards `to` by at most maxDegrees.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    // q and -q are the same rotation, so abs measures the shorter way round; min keeps rounding
    // from pushing acos out of its domain.
    const float cosHalf = std::min(1.0f, std::abs(glm::dot(from, to)));
    const float angle = glm::degrees(2.0f * std::acos(cosHalf));
    if (angle <= maxDegrees || angle < 1e-4f)
        return to;
    // For a 90 degree turn with a limit of 2.4 degrees the factor is 2.4 / 90, about 0.027.
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace

// The system keeps raw pointers, so an agent destroyed without OnDisable must still take itself
// off the list.
NavMeshAgent::~NavMeshAgent() {
    if (_system)
        _system->Unregister(*this);
}

void NavMeshAgent::OnEnable() {
    _system = NavSystem::Of(World());
    if (!_system) {
        Log::Warning("NavMeshAgent on " + GetGameObject().Name() + ": this world has no navigation mesh");
        return;
    }
    // Registered even if Join then fails, so that a later mesh replacement tries this agent again.
    _system->Register(*this);
    Join();
}

void NavMeshAgent::OnDisable() {
    if (!_system)
        return;
    // Both calls need _system, so it is cleared last; the null then makes a second OnDisable, as
    // from OnDestroy, return at once.
    Leave();
    _system->Unregister(*this);
    _system = nullptr;
}

void NavMeshAgent::OnDestroy() {
    OnDisable();
}

void NavMeshAgent::Join() {
    if (!_system || _id != kNoNavAgent)
        return;
    Transform& transform = GetTransform();
    _id = _system->Crowd().AddAgent(transform.Position(), _settings);
    if (_id == kNoNavAgent) {
        Log::Warning("NavMeshAgent on " + GetGameObject().Name() + ": no navigation mesh near its position");
        return;
    }
    // A zero time step snaps the object to its mesh point without turning it.
    Follow(0.0f);
}

void NavMeshAgent::Leave() {
    if (_system && _id != kNoNavAgent)
        _system->Crowd().RemoveAgent(_id);
    _id = kNoNavAgent;
}

void NavMeshAgent::Follow(float dt) {
    if (!_system || _id == kNoNavAgent)
        return;
    const NavCrowd& crowd = _system->Crowd();
    Transform& transform = GetTransform();
    Vector3 position = crowd.Position(_id);
    if (!_followMeshHeight)
        position.y = transform.Position().y;
    transform.SetPosition(position);
    if (!_updateRotation || dt <= 0.0f)
        return;
    const Vector3 velocity = crowd.Velocity(_id);
    const Vector3 flat{velocity.x, 0.0f, velocity.z};
    // Standing still gives LookRotation no usable direction, so the object keeps its heading.
    if (glm::length(flat) < 1e-3f)
        return;
    transform.SetRotation(RotateTowards(transform.Rotation(), LookRotation(flat), _angularSpeed * dt));
}

bool NavMeshAgent::SetDestination(const Vector3& destination) {
    return _system && _id != kNoNavAgent && _system->Crowd().SetDestination(_id, destination);
}

std::optional<Vector3> NavMeshAgent::Destination() const {
    if (!_system || _id == kNoNavAgent)
        return std::nullopt;
    return _system->Crowd().Destination(_id);
}

void NavMeshAgent::ResetPath() {
    if (_system && _id != kNoNavAgent)
        _system->Crowd().ResetPath(_id);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!_system || _id == kNoNavAgent || !_system->Crowd().Warp(_id, position))
        return false;
    Follow(0.0f);
    return true;
}

void NavMeshAgent::SetSpeed(float speed) {
    if (!Usable(speed))
        return;
    // Stored even while off the mesh; the next Join passes it to AddAgent.
    _settings.Speed = speed;
    if (_system && _id != kNoNavAgent)
        _system->Crowd().SetSpeed(_id, speed);
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    if (!Usable(acceleration))
        return;
    _settings.Acceleration = acceleration;
    if (_system && _id != kNoNavAgent)
        _system->Crowd().SetAcceleration(_id, acceleration);
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    if (!Usable(distance))
        return;
    _settings.StoppingDistance = distance;
    if (_system && _id != kNoNavAgent)
        _system->Crowd().SetStoppingDistance(_id, distance);
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    if (Usable(degreesPerSecond))
        _angularSpeed = degreesPerSecond;
}

float NavMeshAgent::RemainingDistance() const {
    // Being off the mesh also gives 0, so this value alone does not prove arrival.
    return _system && _id != kNoNavAgent ? _system->Crowd().RemainingDistance(_id) : 0.0f;
}

NavPathStatus NavMeshAgent::PathStatus() const {
    return _system && _id != kNoNavAgent ? _system->Crowd().PathStatus(_id) : NavPathStatus::PathInvalid;
}

bool NavMeshAgent::PathPending() const {
    return _system && _id != kNoNavAgent && _system->Crowd().PathPending(_id);
}

bool NavMeshAgent::HasPath() const {
    return _system && _id != kNoNavAgent && _system->Crowd().HasPath(_id);
}

Vector3 NavMeshAgent::Velocity() const {
    return _system && _id != kNoNavAgent ? _system->Crowd().Velocity(_id) : Vector3(0.0f);
}

bool NavMeshAgent::IsOnNavMesh() const {
    return _system && _id != kNoNavAgent;
}

}  // namespace engine
