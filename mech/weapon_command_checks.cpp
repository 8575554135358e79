/*
 * Checks and adjusts aim directions and points, returning nothing for values that cannot be used.
 */
#include "mech/weapon_command_checks.h"

#include <cmath>

namespace mech {

std::optional<engine::Quaternion> CheckedDirection(const engine::Quaternion& direction) {
    if (!engine::IsFinite(direction)) return std::nullopt;
    float length = glm::length(direction);
    // Finite components can still overflow the length, and a near-zero one has no direction to
    // keep.
    if (!(length > 1e-3f) || !std::isfinite(length)) return std::nullopt;
    return direction / length;
}

float GroundDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

std::optional<engine::Vector3> PointWithinReach(const engine::Vector3& from, const engine::Vector3& point,
                                                float reach) {
    if (!engine::IsFinite(point) || !engine::IsFinite(from)) return std::nullopt;
    float distance = GroundDistance(from, point);
    if (!std::isfinite(distance)) return std::nullopt;
    if (distance <= reach) return point;
    // With reach 10 and distance 20 the share is 0.5, halfway along the ground; the point's height
    // is kept.
    float share = reach > 0.0f ? reach / distance : 0.0f;
    return engine::Vector3(from.x + (point.x - from.x) * share, point.y, from.z + (point.z - from.z) * share);
}

}  // namespace mech
