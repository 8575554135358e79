#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Axes follow the game's convention: +X right, +Y up, +Z forward.
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

inline bool IsFinite(float v) {
    return std::isfinite(v);
}
inline bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline const Vector3 kVectorZero{0.f, 0.f, 0.f};
inline const Vector3 kVectorOne{1.f, 1.f, 1.f};
inline const Vector3 kVectorUp{0.f, 1.f, 0.f};
inline const Vector3 kVectorForward{0.f, 0.f, 1.f};
inline const Vector3 kVectorRight{1.f, 0.f, 0.f};
inline const Quaternion kQuaternionIdentity{1.f, 0.f, 0.f, 0.f};

// Rotation from angles in degrees, applied Z first, then X, then Y (roll, pitch, yaw), so a yaw
// turns the pitched and rolled body as a whole.
inline Quaternion Euler(float xDegrees, float yDegrees, float zDegrees) {
    return glm::angleAxis(glm::radians(yDegrees), kVectorUp) *
           glm::angleAxis(glm::radians(xDegrees), kVectorRight) *
           glm::angleAxis(glm::radians(zDegrees), kVectorForward);
}
inline Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

// Rotation whose forward is `forward` and whose up is as close to `up` as possible. A zero or
// non-finite forward gives the identity rather than NaNs.
inline Quaternion LookRotation(const Vector3& forward, const Vector3& up = kVectorUp) {
    float length = glm::length(forward);
    if (!(length > 1e-6f) || !IsFinite(forward)) {
        return kQuaternionIdentity;
    }
    Vector3 dir = forward / length;
    Vector3 upAxis = up;
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) {
        // Looking straight along `up`: any perpendicular up will do.
        upAxis = std::abs(dir.z) < 0.9f ? kVectorForward : kVectorRight;
    }
    return glm::quatLookAtLH(dir, upAxis);
}

inline float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}

// Unit vector, or zero for a (near) zero vector.
inline Vector3 Normalized(const Vector3& v) {
    float length = glm::length(v);
    return length > 1e-6f ? v / length : kVectorZero;
}

// Angle between two directions in degrees, 0 when either is zero.
inline float Angle(const Vector3& a, const Vector3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-12f) {
        return 0.f;
    }
    float c = glm::clamp(glm::dot(a, b) / denom, -1.f, 1.f);
    return glm::degrees(std::acos(c));
}

inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float length = glm::length(d);
    if (length <= maxDelta || length < 1e-9f) {
        return target;
    }
    return current + d / length * maxDelta;
}

}  // namespace engine
