/*
 * Gives each aim marker a flat mesh and keeps it in step with the aim component. Awake builds the
 * renderers, all hidden, on the objects the aim component owns; LateUpdate then copies visibility
 * and colour to them. The renderer list runs parallel to Aim->Markers, so a marker with nothing to
 * draw still takes a null entry.
 */
#include "mech/view/aim_marker_view.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "mech/shoot_direction.h"

namespace mech::view {
namespace {

using engine::render::MeshData;

// Arrows are modelled five units long (the reach scales them). A mech stands
// on the floor; what lies on the floor is drawn this little above it.
constexpr float kArrowLength = 5.0f;
constexpr float kLift = 0.05f;

// Arrows are centred at half their length, 2.5, so they run from 0 to 5 and a scale stretches them
// away from the mech. NO_MARKER leaves the mesh empty, which AddRenderer turns into a null
// renderer.
MeshData MarkerMesh(const ShootDirection::Marker& marker) {
    MeshData data;
    const glm::vec4 white{1.0f};
    switch (marker.MarkerForm) {
        case MarkerForm::NO_MARKER: break;
        case MarkerForm::SHOTGUN: data.AddQuad({0.0f, kArrowLength / 2, 0.0f}, {2.0f, kArrowLength}, white, true); break;
        default:
            if (marker.Type == WeaponAim::MarkerType::AREA)
                data.AddQuad({0.0f, kLift, 0.0f}, {1.6f, 1.6f}, white);
            else
                data.AddQuad({0.0f, kArrowLength / 2, 0.0f}, {0.5f, kArrowLength}, white, true);
            break;
    }
    return data;
}

// A flat ring of radius 1 at the floor, for the reach.
MeshData RingMesh() {
    constexpr int kSegments = 48;
    constexpr float kInner = 0.96f;
    MeshData data;
    // Goes one step past the last segment to repeat the first angle and close the ring: 49 pairs
    // make 98 vertices, and the break keeps the extra pair from starting a segment.
    for (int i = 0; i <= kSegments; ++i) {
        float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
        for (float r : {kInner, 1.0f}) {
            engine::render::Vertex v;
            v.Position = {r * std::cos(a), 0.0f, r * std::sin(a)};
            data.Vertices.push_back(v);
        }
        if (i == kSegments) break;
        uint32_t base = static_cast<uint32_t>(2 * i);
        // Even indices are inner, odd ones outer. Segment 0 uses triangles 0, 2, 1 and 1, 2, 3.
        for (uint32_t index : {base, base + 2, base + 1, base + 1, base + 2, base + 3}) data.Indices.push_back(index);
    }
    return data;
}

engine::render::MeshRenderer* AddRenderer(engine::Transform& object, const std::string& name, MeshData data) {
    if (data.Vertices.empty()) return nullptr;
    auto material = std::make_shared<engine::render::Material>("Unlit", name);
    material->Blend = engine::render::BlendMode::Normal;
    // Blended shapes lying almost in one plane must not hide each other through the depth buffer.
    material->DepthWrite = false;
    material->Cull = engine::render::CullMode::Off;
    auto& renderer = object.GetGameObject().AddComponent<engine::render::MeshRenderer>(
        std::make_shared<engine::render::Mesh>(name, std::move(data)),
        std::vector<engine::render::MaterialRef>{material});
    renderer.SetEnabled(false);
    return &renderer;
}

}  // namespace

void AimMarkerView::Awake() {
    if (!Aim) Aim = GetGameObject().GetComponent<ShootDirection>();
    if (!Aim) return;
    for (const ShootDirection::Marker& marker : Aim->Markers)
        _markers.push_back(marker.Object ? AddRenderer(*marker.Object, "AimMarker", MarkerMesh(marker)) : nullptr);
    // Arrows and the ring lie on the floor, whatever their scale.
    if (Aim->ComponentTransform) Aim->ComponentTransform->SetLocalPosition({0.0f, kLift, 0.0f});
    if (Aim->AreaToShoot) {
        _ring = AddRenderer(*Aim->AreaToShoot, "AimRange", RingMesh());
        Aim->AreaToShoot->SetLocalPosition({0.0f, kLift, 0.0f});
    }
}

void AimMarkerView::LateUpdate() {
    if (!Aim) return;
    // Bounded by both lists, since markers may have been added or removed after Awake.
    for (size_t i = 0; i < _markers.size() && i < Aim->Markers.size(); ++i) {
        engine::render::MeshRenderer* renderer = _markers[i];
        if (!renderer) continue;
        const ShootDirection::Marker& marker = Aim->Markers[i];
        renderer->SetEnabled(marker.Shown);
        if (marker.Shown) renderer->OwnMaterial()->SetColor("_Color", marker.Colour);
    }
    if (_ring) {
        // A reach of zero has no ring to show, even while the area is switched on.
        _ring->SetEnabled(Aim->AreaShown && Aim->AttackArea() > 0.0f);
        _ring->OwnMaterial()->SetColor("_Color", Aim->ActiveColor);
    }
}

}  // namespace mech::view
