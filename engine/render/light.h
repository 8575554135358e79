#pragma once
// Enough light to read a scene: directional (sun) and point lights, plus the
// renderer's ambient colour. A directional light shines along its object's +Z.

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine::render {

enum class LightType { Directional, Point };

class Light : public engine::Component {
public:
    LightType Type = LightType::Directional;
    glm::vec3 Color{1.0f};
    float Intensity = 1.0f;
    float Range = 10.0f;  // point lights

    glm::vec3 Radiance() const { return Color * Intensity; }
};

// Lights a draw takes; further ones are left out (the strongest are kept).
inline constexpr int kMaxLightsPerKind = 4;

}  // namespace engine::render
