#pragma once
// Draws a world: every enabled camera in rising depth (render-target cameras
// first, so the window's cameras and the UI can show their pictures), each
// with the world's lights and mesh renderers. Opaque draws go front to back,
// blended ones back to front.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/render/shader_registry.h"
#include "engine/render/texture.h"

namespace engine {
class World;
}

namespace engine::render {

class Camera;

struct RenderStats {
    int Cameras = 0;
    int DrawCalls = 0;
    int64_t Triangles = 0;
};

class Renderer {
public:
    Renderer() = default;

    ShaderRegistry& Shaders() { return _shaders; }
    glm::vec3 Ambient{0.35f, 0.37f, 0.42f};

    // Needs a current GL context; width and height are the window's drawable size.
    RenderStats Render(engine::World& world, int width, int height);
    // One camera only (tests, previews).
    RenderStats RenderCamera(engine::World& world, Camera& camera, int width, int height);
    const RenderStats& LastStats() const { return _last; }

private:
    void DrawCamera(engine::World& world, Camera& camera, int width, int height, RenderStats& stats);

    ShaderRegistry _shaders;
    TextureRef _white;
    RenderStats _last;
};

}  // namespace engine::render
