/*
 * Turns a camera's pose and lens settings into matrices, projects world points to pixels and picks
 * a world's main camera. Both projections are left-handed, so points in front have positive
 * view-space z, which WorldToScreenPoint relies on.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/live_components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine::render {

glm::mat4 Camera::ViewMatrix() const {
    const engine::Transform& t = GetTransform();
    // Scale is left out, so a scaled object does not distort the view.
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // These limits keep the matrix finite: a zero or NaN aspect becomes 1, and the far plane stays
    // beyond the near one.
    aspect = aspect > 1e-4f ? aspect : 1.0f;
    const float nearClip = std::max(NearClip, 1e-4f);
    const float farClip = std::max(FarClip, nearClip + 1e-3f);
    if (Projection == Projection::Orthographic) {
        const float h = std::max(OrthographicSize, 1e-4f);
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    }
    const float fov = glm::radians(std::clamp(FieldOfView, 1.0f, 179.0f));
    return glm::perspectiveLH_NO(fov, aspect, nearClip, farClip);
}

std::optional<glm::vec3> Camera::WorldToScreenPoint(const glm::vec3& world, int width, int height) const {
    if (width <= 0 || height <= 0) return std::nullopt;
    glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    // Also keeps a zero w out of the perspective divide below.
    if (view.z <= 0.0f) return std::nullopt;
    glm::vec4 clip = ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * view;
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // NDC y points up and pixel y down, hence the flip: in 800x600, NDC (0, 0) gives (400, 300)
    // and y = 1 gives 0.
    return glm::vec3((ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height, view.z);
}

Camera* Camera::Main(engine::World& world) {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    ForEachLive<Camera>(world, [&](Camera& camera) {
        if (!tagged && camera.GetGameObject().CompareTag("MainCamera")) tagged = &camera;
        if (!first) first = &camera;
    });
    return tagged ? tagged : first;
}

}  // namespace engine::render
