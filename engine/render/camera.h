#pragma once
// A camera draws the scene from its object's pose, looking along +Z with +Y
// up, into the window or into a render target.

#include <optional>

#include <glm/glm.hpp>

#include "engine/render/render_target.h"
#include "engine/scene/component.h"

namespace engine {
class World;
}

namespace engine::render {

enum class Projection { Perspective, Orthographic };
enum class ClearMode { Color, DepthOnly, Nothing };

class Camera : public engine::Component {
public:
    engine::render::Projection Projection = Projection::Perspective;
    float FieldOfView = 60.0f;        // vertical, degrees
    float OrthographicSize = 5.0f;    // half the visible height
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    ClearMode Clear = ClearMode::Color;
    glm::vec4 ClearColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Cameras draw in rising Depth; later ones draw over earlier ones.
    float Depth = 0.0f;
    // Bit per object layer; objects on layers outside the mask are not drawn.
    uint32_t CullingMask = 0xFFFFFFFFu;
    // Into a texture (the UI can show it) instead of the window.
    RenderTargetRef TargetTexture;
    // Part of the window drawn into, in 0..1 of its size.
    glm::vec4 Viewport{0.0f, 0.0f, 1.0f, 1.0f};

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Pixel position (from the top left) of a world point in a picture of that
    // size, and its distance in front of the camera; nullopt behind it.
    std::optional<glm::vec3> WorldToScreenPoint(const glm::vec3& world, int width, int height) const;

    // The enabled camera on an object tagged "MainCamera", else the first enabled camera.
    static Camera* Main(engine::World& world);
};

}  // namespace engine::render
