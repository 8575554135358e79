#pragma once
// Angle helpers shared by the pose code.

#include <cmath>
#include <numbers>

namespace engine::skeleton2d {

inline constexpr float kRadiansToDegrees = 180.0F / std::numbers::pi_v<float>;
inline constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0F;

// An angle difference wrapped into [-180, 180), so blends turn the short way round.
inline float WrapDegrees(float degrees) {
    degrees = std::fmod(degrees + 180.0F, 360.0F);
    if (degrees < 0) {
        degrees += 360.0F;
    }
    return degrees - 180.0F;
}

}  // namespace engine::skeleton2d
