/*
 * Turns the posed skeleton's triangle batches into one mesh per creature, rebuilt on each refresh.
 * Refresh takes the batches in draw order, finds each one's material record through PageMaterial,
 * and has the shared CreatureMaterials turn the record and the blend mode into a renderer
 * material. Sub-meshes and materials are added in step, so entry i of one belongs to entry i of
 * the other.
 */
#include "creature/view/creature_renderer.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace creature::view {

namespace sk = engine::skeleton2d;
namespace render = engine::render;

render::BlendMode ToRenderBlend(sk::BlendMode blend) {
    switch (blend) {
        case sk::BlendMode::Additive:
            return render::BlendMode::Additive;
        case sk::BlendMode::Multiply:
            return render::BlendMode::Multiply;
        case sk::BlendMode::Screen:
            return render::BlendMode::Screen;
        case sk::BlendMode::Normal:
            break;
    }
    return render::BlendMode::Normal;
}

render::MaterialRef CreatureMaterials::For(const creature::Material& material, sk::BlendMode blend) {
    // The key holds the record's address, not its content: two records with equal fields get two
    // materials, and one record drawn with Normal and with Additive gets one for each.
    auto key = std::make_pair(&material, blend);
    if (auto it = _cache.find(key); it != _cache.end()) {
        return it->second;
    }
    auto out = std::make_shared<render::Material>(material.shaderName, material.name);
    out->Blend = ToRenderBlend(blend);
    out->RenderQueue = material.renderQueue;
    // Slots of one creature overlap in the same plane: draw order decides, not depth; mirrored
    // parts turn their triangles over.
    out->DepthWrite = false;
    out->Cull = render::CullMode::Off;
    for (const auto& [property, texture] : material.textures) {
        if (!texture) {
            continue;
        }
        // The library is asked by path relative to its folder, with forward slashes on every
        // platform: a file res/a/b.png under the folder res becomes a/b.png.
        const std::string name = texture->file.lexically_relative(_textures->Folder()).generic_string();
        if (render::TextureRef loaded = _textures->Get(name)) {
            out->SetTexture(property, std::move(loaded));
        }
    }
    _cache.emplace(key, out);
    return out;
}

const creature::Material* PageMaterial(const CreatureSkeleton& creature, const sk::AtlasPage* page) {
    const auto& asset = creature.SkeletonDataAssetOf();
    if (!asset) {
        return nullptr;
    }
    const auto* graphic = dynamic_cast<const SkeletonGraphic*>(&creature);
    // Interface materials pair with the pages of the first atlas by position. Once a creature has
    // them, a page without a partner gives null and does not fall back to the atlas's own
    // material.
    if (graphic != nullptr && !graphic->pageMaterials.empty() && !asset->atlasAssets.empty()) {
        const auto& pages = asset->atlasAssets.front()->atlas.Pages();
        for (size_t i = 0; i < pages.size() && i < graphic->pageMaterials.size(); ++i) {
            if (pages[i].get() == page) {
                return graphic->pageMaterials[i].get();
            }
        }
        return nullptr;
    }
    return asset->MaterialFor(page);
}

void CreatureRenderer::Refresh() {
    _skipped = 0;
    auto* creature = GetGameObject().GetComponent<CreatureSkeleton>();
    if (creature == nullptr || creature->Skeleton() == nullptr || materials == nullptr) {
        Mesh.reset();
        Materials.clear();
        return;
    }
    const sk::DrawList& list = creature->Drawables();
    render::MeshData data;
    Materials.clear();
    for (size_t b = 0; b < list.usedBatches; ++b) {
        const sk::DrawBatch& batch = list.batches[b];
        const creature::Material* material = PageMaterial(*creature, batch.page);
        // A batch without indices is dropped silently; only one whose page has no material counts
        // as skipped. Both leave before BeginSubMesh, which keeps sub-meshes and materials in
        // step.
        if (material == nullptr || batch.indices.empty()) {
            _skipped += material == nullptr ? 1 : 0;
            continue;
        }
        data.BeginSubMesh();
        const auto base = static_cast<uint32_t>(data.Vertices.size());
        for (const sk::DrawVertex& v : batch.vertices) {
            render::Vertex& out = data.Vertices.emplace_back();
            out.Position = {v.x, v.y, 0.0F};
            out.Normal = {0.0F, 0.0F, -1.0F};
            out.Color = {v.color.r, v.color.g, v.color.b, v.color.a};
            out.Uv = {v.u, v.v};
        }
        // Batch indices start at 0 for each batch, but all batches share one vertex list. After a
        // first batch of 4 vertices base is 4, so index 2 of the second batch becomes 6.
        for (uint32_t index : batch.indices) {
            data.Indices.push_back(base + index);
        }
        data.SubMeshes.back().IndexCount = static_cast<uint32_t>(batch.indices.size());
        Materials.push_back(materials->For(*material, batch.blendMode));
    }
    // Nothing was drawable in this pose, so the mesh goes too; otherwise the previous pose's
    // triangles would stay in it.
    if (Materials.empty()) {
        Mesh.reset();
        return;
    }
    if (!Mesh) {
        Mesh = std::make_shared<render::Mesh>(GetGameObject().Name(), std::move(data));
    } else {
        // The mesh object is kept and only its data replaced, so a holder of the same mesh sees
        // the new pose.
        Mesh->SetData(std::move(data));
    }
}

CreatureRenderer& AddCreatureRenderer(engine::GameObject& object, CreatureMaterials& materials) {
    auto& renderer = object.AddComponent<CreatureRenderer>();
    renderer.materials = &materials;
    return renderer;
}

}  // namespace creature::view
