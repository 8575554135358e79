/*
 * Turns a world's live cameras, lights and mesh renderers into GL draw calls. Render sorts the
 * cameras and runs DrawCamera on them in turn, while RenderCamera runs it for one; both keep their
 * counts in _last. DrawCamera binds the camera's target, clears it if asked, gathers and sorts the
 * visible draws, then sets shader, uniforms, textures and material state before issuing them.
 * Those steps depend on each other through the current GL state, so their order matters.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/gl_state.h"
#include "engine/render/light.h"
#include "engine/render/live_components.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine::render {

namespace {

// One draw waiting to be sorted. Distance runs from the camera to the renderer's origin, so the
// draws of one renderer share it.
struct DrawItem {
    MeshRenderer* Renderer;
    MeshRenderer::Draw Draw;
    int Queue;
    float Distance;
    size_t Order;  // issue order inside one renderer (outline after its base)
};

// Laid out as vec4 arrays so they can be uploaded as uniforms without conversion. Slots past the
// counts stay zero, and the w of PointPosition carries the light's range.
struct Lights {
    glm::vec4 Direction[kMaxLightsPerKind]{};
    glm::vec4 Color[kMaxLightsPerKind]{};
    int DirectionalCount = 0;
    glm::vec4 PointPosition[kMaxLightsPerKind]{};
    glm::vec4 PointColor[kMaxLightsPerKind]{};
    int PointCount = 0;
};

// Splits the lights by kind and keeps the strongest kMaxLightsPerKind of each. Any type other than
// Directional is treated as a point light. The choice is made for the whole world, not per object,
// so a weak lamp beside a mesh can lose its place to a strong one far away.
Lights CollectLights(engine::World& world) {
    std::vector<const Light*> directional, point;
    ForEachLive<Light>(world, [&](const Light& light) {
        (light.Type == LightType::Directional ? directional : point).push_back(&light);
    });
    auto strongest = [](const Light* a, const Light* b) { return a->Intensity > b->Intensity; };
    // The stable sort keeps lights of equal intensity in the order they were found.
    std::stable_sort(directional.begin(), directional.end(), strongest);
    std::stable_sort(point.begin(), point.end(), strongest);
    Lights lights;
    for (const Light* l : directional) {
        if (lights.DirectionalCount == kMaxLightsPerKind) break;
        lights.Direction[lights.DirectionalCount] = glm::vec4(l->GetTransform().Forward(), 0.0f);
        lights.Color[lights.DirectionalCount++] = glm::vec4(l->Radiance(), 1.0f);
    }
    for (const Light* l : point) {
        if (lights.PointCount == kMaxLightsPerKind) break;
        lights.PointPosition[lights.PointCount] = glm::vec4(l->GetTransform().Position(), l->Range);
        lights.PointColor[lights.PointCount++] = glm::vec4(l->Radiance(), 1.0f);
    }
    return lights;
}

}  // namespace

RenderStats Renderer::Render(engine::World& world, int width, int height) {
    std::vector<Camera*> cameras;
    ForEachLive<Camera>(world, [&](Camera& camera) { cameras.push_back(&camera); });
    // Cameras with a target texture go before those without, and Depth decides inside either
    // group. With a window camera at depth 0 and a texture camera at depth 5, the texture camera
    // still draws first.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if ((a->TargetTexture != nullptr) != (b->TargetTexture != nullptr)) return a->TargetTexture != nullptr;
        return a->Depth < b->Depth;
    });
    RenderStats stats;
    if (cameras.empty()) {
        // Nothing looks at the world: show a plain picture rather than last frame's.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    for (Camera* camera : cameras) DrawCamera(world, *camera, width, height, stats);
    _last = stats;
    return stats;
}

RenderStats Renderer::RenderCamera(engine::World& world, Camera& camera, int width, int height) {
    RenderStats stats;
    DrawCamera(world, camera, width, height, stats);
    // A single-camera draw replaces the stored counts too, so LastStats() describes whichever call
    // came last.
    _last = stats;
    return stats;
}

void Renderer::DrawCamera(engine::World& world, Camera& camera, int width, int height, RenderStats& stats) {
    // Created on the first draw because making a texture needs a GL context, which may not exist
    // yet when the Renderer is constructed.
    if (!_white) _white = Texture::Solid("white", {255, 255, 255, 255});
    int targetWidth = width, targetHeight = height;
    if (camera.TargetTexture) {
        glBindFramebuffer(GL_FRAMEBUFFER, camera.TargetTexture->Framebuffer());
        targetWidth = camera.TargetTexture->Width();
        targetHeight = camera.TargetTexture->Height();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Viewport holds fractions of the target: x, y, width, height. On an 800 by 600 target, (0.5,
    // 0, 0.5, 1) gives x 400, y 0, w 400, h 600. Width and height are held at 1 or more, which
    // also keeps the aspect ratio below from dividing by zero.
    const glm::vec4 vp = glm::clamp(camera.Viewport, glm::vec4(0.0f), glm::vec4(1.0f));
    const int x = static_cast<int>(vp.x * targetWidth), y = static_cast<int>(vp.y * targetHeight);
    const int w = std::max(1, static_cast<int>(vp.z * targetWidth)), h = std::max(1, static_cast<int>(vp.w * targetHeight));
    glViewport(x, y, w, h);
    ResetState();
    if (camera.Clear != ClearMode::Nothing) {
        // glClear ignores the viewport, so the scissor box is what keeps a split-screen camera
        // from wiping its neighbours.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        // Clear modes other than Color and Nothing reset depth and stencil but leave the picture,
        // so this camera can draw over an earlier one.
        GLbitfield bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        if (camera.Clear == ClearMode::Color) {
            glClearColor(camera.ClearColor.r, camera.ClearColor.g, camera.ClearColor.b, camera.ClearColor.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glClear(bits);
        glDisable(GL_SCISSOR_TEST);
    }
    ++stats.Cameras;

    const glm::mat4 view = camera.ViewMatrix();
    const glm::mat4 projection = camera.ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h));
    const glm::vec3 eye = camera.GetTransform().Position();
    std::vector<DrawItem> items;
    ForEachLive<MeshRenderer>(world, [&](MeshRenderer& renderer) {
        const int layer = renderer.GetGameObject().Layer();
        // Layer 3 is tested against mask bit 8. A layer outside 0..31 has no bit in the mask and
        // skips the test, so it is drawn for any camera.
        if (!renderer.Mesh || (layer >= 0 && layer < 32 && !(camera.CullingMask & (1u << layer)))) return;
        const float distance = glm::length(renderer.GetTransform().Position() - eye);
        size_t order = 0;
        for (const MeshRenderer::Draw& draw : renderer.Draws())
            items.push_back({&renderer, draw, draw.Material->Queue(), distance, order++});
    });
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        // Queue outranks distance: a far draw in a lower queue still comes before a near one in a
        // higher queue.
        if (a.Queue != b.Queue) return a.Queue < b.Queue;
        if (a.Renderer == b.Renderer) return a.Order < b.Order;
        // Opaque: near first, so hidden pixels are rejected early; blended: far first.
        return a.Queue < kQueueTransparent ? a.Distance < b.Distance : a.Distance > b.Distance;
    });

    const Lights lights = CollectLights(world);
    for (const DrawItem& item : items) {
        Material& material = *item.Draw.Material;
        MeshRenderer& renderer = *item.Renderer;
        const bool skinned = renderer.Mesh->Data().Skinned();
        Shader* shader = _shaders.Get(material.ShaderName(), skinned);
        // An unknown or broken shader drops this draw without counting it; the registry has
        // already logged the reason.
        if (!shader) continue;
        shader->Use();
        shader->Set("_Model", WorldMatrix(renderer.GetTransform()));
        shader->Set("_View", view);
        shader->Set("_Projection", projection);
        if (skinned) {
            const std::vector<glm::mat4> joints = renderer.JointMatrices();
            // Joints beyond kMaxJoints are not uploaded.
            shader->SetArray("_Joints", joints.data(), std::min(joints.size(), kMaxJoints));
        }
        shader->Set("_Ambient", Ambient);
        shader->SetArray("_LightDirection", lights.Direction, kMaxLightsPerKind);
        shader->SetArray("_LightColor", lights.Color, kMaxLightsPerKind);
        shader->Set("_LightCount", lights.DirectionalCount);
        shader->SetArray("_PointPosition", lights.PointPosition, kMaxLightsPerKind);
        shader->SetArray("_PointColor", lights.PointColor, kMaxLightsPerKind);
        shader->Set("_PointCount", lights.PointCount);
        // Defaults first; the material's own values override them.
        shader->Set("_Color", glm::vec4(1.0f));
        int unit = 0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _white->GlId());
        shader->Set("_MainTex", unit++);
        // A null texture matches none of the branches, so a null _MainTex leaves the white default
        // bound and the colours unchanged.
        for (const auto& [name, value] : material.Values()) {
            if (const float* f = std::get_if<float>(&value)) {
                shader->Set(name, *f);
            } else if (const glm::vec4* c = std::get_if<glm::vec4>(&value)) {
                shader->Set(name, *c);
            } else if (const TextureRef* t = std::get_if<TextureRef>(&value); t && *t) {
                // Unit 0 is kept for _MainTex whatever its place in the list; other textures count
                // up from 1. A material with _MainTex and two more textures uses units 0, 1 and 2.
                const int slot = name == "_MainTex" ? 0 : unit++;
                glActiveTexture(GL_TEXTURE0 + slot);
                glBindTexture(GL_TEXTURE_2D, (*t)->GlId());
                shader->Set(name, slot);
            }
        }
        glActiveTexture(GL_TEXTURE0);
        ApplyMaterialState(material);
        renderer.Mesh->Bind();
        const MeshData& data = renderer.Mesh->Data();
        auto issue = [&](size_t subMesh) {
            renderer.Mesh->DrawSubMesh(subMesh);
            ++stats.DrawCalls;
            // Indices are counted as a triangle list: 36 indices add 12 triangles.
            stats.Triangles += data.SubMeshAt(subMesh).IndexCount / 3;
        };
        // SIZE_MAX stands for the whole mesh, which is issued one sub-mesh at a time and so counts
        // as several draw calls.
        if (item.Draw.SubMesh == SIZE_MAX) {
            for (size_t s = 0; s < data.SubMeshCount(); ++s) issue(s);
        } else {
            issue(item.Draw.SubMesh);
        }
    }
    glBindVertexArray(0);
    ResetState();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::render
