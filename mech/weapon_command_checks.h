#pragma once
// Boundary checks of the weapon commands' arguments: what an owner's client
// sends is taken only when it is a usable number, and a point only as far as
// the weapon reaches.

#include <optional>

#include "engine/core/math.h"

namespace mech {

// A finite rotation of usable length, normalised; none otherwise.
std::optional<engine::Quaternion> CheckedDirection(const engine::Quaternion& direction);

// A finite point, pulled in on the ground plane to at most `reach` from
// `from` (its height kept); none for a non-finite point.
std::optional<engine::Vector3> PointWithinReach(const engine::Vector3& from, const engine::Vector3& point,
                                                float reach);

// Distance on the ground plane.
float GroundDistance(const engine::Vector3& a, const engine::Vector3& b);

}  // namespace mech
