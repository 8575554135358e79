#pragma once
// Draws a posed creature: each frame the skeleton component's triangle batches become the
// sub-meshes of one mesh at the object's transform, each batch with the renderer material of its
// atlas page and blend mode. A creature in the world takes its atlas's page materials, one in the
// interface the interface material of each page.

#include <cstddef>
#include <map>
#include <utility>

#include "creature/skeleton_components.h"
#include "creature/vorpel_mixer_materials.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture_library.h"
#include "engine/skeleton2d/draw_list.h"

namespace creature::view {

// The renderer's materials for the mixer's material records, made once and shared by every
// creature. Textures come through the library, whose folder must be the resource root the mixer
// read the set from; the records must outlive this cache (the mixer keeps them for the process).
class CreatureMaterials {
public:
    explicit CreatureMaterials(engine::render::TextureLibrary& textures) : _textures(&textures) {}

    engine::render::MaterialRef For(const creature::Material& material, engine::skeleton2d::BlendMode blend);

private:
    engine::render::TextureLibrary* _textures;
    std::map<std::pair<const creature::Material*, engine::skeleton2d::BlendMode>, engine::render::MaterialRef>
        _cache;
};

engine::render::BlendMode ToRenderBlend(engine::skeleton2d::BlendMode blend);

// The creature material a batch of this creature is drawn with: the interface material of the
// batch's page for an interface creature that has them, else the page material of its atlas. Null
// when the page belongs to neither.
const creature::Material* PageMaterial(const CreatureSkeleton& creature,
                                       const engine::skeleton2d::AtlasPage* page);

// Add it after the skeleton component on the same object, so that it reads this frame's pose.
class CreatureRenderer final : public engine::render::MeshRenderer {
public:
    CreatureMaterials* materials = nullptr;

    void LateUpdate() override { Refresh(); }
    // The mesh and materials from the skeleton's last pose; no skeleton or no materials: nothing drawn.
    void Refresh();
    // Batches of the last refresh left out because their page had no material.
    size_t SkippedBatches() const { return _skipped; }

private:
    size_t _skipped = 0;
};

// The renderer on a creature object, after whatever it already holds.
CreatureRenderer& AddCreatureRenderer(engine::GameObject& object, CreatureMaterials& materials);

}  // namespace creature::view
