/*
 * Checks the named values of a material and what renderers make of their materials and bones. Mesh
 * data is built in code, wrapped in a shared mesh and given to a renderer component in a fresh
 * world. From its current mesh and material list the renderer works out the draws, a private
 * material on request, and the joint matrices of a skin.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace {

using engine::render::Material;
using engine::render::MaterialRef;

TEST(MaterialTest, NamedValuesKeepTheirKind) {
    Material m("Standard");
    m.SetColor("_Color", {1, 0, 0, 1});
    // Shares its beginning with "_Color", so names have to be compared whole.
    m.SetColor("_Color_1", {0, 0, 1, 1});
    m.SetFloat("_OutlineWidth", 0.05f);
    EXPECT_EQ(m.GetColor("_Color"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(m.GetColor("_Color_1"), glm::vec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_OutlineWidth"), 0.05f);
    // Missing, or asked as another kind: the fallback.
    EXPECT_EQ(m.GetColor("_OutlineWidth", glm::vec4(0.5f)), glm::vec4(0.5f));
    EXPECT_FLOAT_EQ(m.GetFloat("_Color", -1.0f), -1.0f);
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    EXPECT_FALSE(m.HasProperty("_Missing"));
    // Without a queue of its own the material takes one from its blend mode: opaque here,
    // transparent once it is additive.
    EXPECT_EQ(m.Queue(), engine::render::kQueueOpaque);
    m.Blend = engine::render::BlendMode::Additive;
    EXPECT_EQ(m.Queue(), engine::render::kQueueTransparent);
    // An explicit queue wins over the blend mode, which is still additive.
    m.RenderQueue = 2500;
    EXPECT_EQ(m.Queue(), 2500);
}

class RendererMaterialsTest : public ::testing::Test {
protected:
    RendererMaterialsTest() : world(clock, 1) {}
    // Has to precede the world that is built on it, and so is also destroyed after it.
    engine::ManualClock clock;
    engine::World world;
};

TEST_F(RendererMaterialsTest, FirstMaterialPlusOutlineDrawsTheWholeMeshAgain) {
    engine::render::MeshData data;
    data.AddBox({0, 0, 0}, {1, 1, 1}, 0.0f, glm::vec4(1.0f));
    auto mesh = std::make_shared<engine::render::Mesh>("box", data);
    auto base = std::make_shared<Material>("Standard");
    auto outline = engine::render::MakeOutlineMaterial({1, 1, 0, 1}, 0.04f);
    auto& renderer =
        world.CreateGameObject("r").AddComponent<engine::render::MeshRenderer>(mesh, std::vector<MaterialRef>{base, outline});
    auto draws = renderer.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].SubMesh, 0u);
    EXPECT_EQ(draws[0].Material, base.get());
    // The box has one sub-mesh but two materials. The surplus material gets a draw marked
    // SIZE_MAX, which stands for the whole mesh instead of a single sub-mesh.
    EXPECT_EQ(draws[1].SubMesh, SIZE_MAX);
    EXPECT_EQ(draws[1].Material, outline.get());
    EXPECT_EQ(outline->ShaderName(), "Outline");
    // With front faces culled only the far side of the second draw remains, so it does not paint
    // over the front of the mesh.
    EXPECT_EQ(outline->Cull, engine::render::CullMode::Front);

    // Two sub-meshes and one material: both take it.
    data.BeginSubMesh();
    data.AddQuad({0, 0, 0}, {1, 1}, glm::vec4(1.0f));
    renderer.Mesh = std::make_shared<engine::render::Mesh>("two", data);
    renderer.Materials = {base};
    // Asked again because the earlier list describes the old mesh and materials.
    draws = renderer.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].SubMesh, 1u);
    EXPECT_EQ(draws[1].Material, base.get());
}

TEST_F(RendererMaterialsTest, OwnMaterialLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<Material>("Standard");
    shared->SetColor("_Color", {1, 1, 1, 1});
    // An empty mesh will do, as only the materials are looked at.
    auto mesh = std::make_shared<engine::render::Mesh>("m", engine::render::MeshData{});
    auto& a = world.CreateGameObject("a").AddComponent<engine::render::MeshRenderer>(mesh, std::vector<MaterialRef>{shared});
    auto& b = world.CreateGameObject("b").AddComponent<engine::render::MeshRenderer>(mesh, std::vector<MaterialRef>{shared});
    // The first request gives this renderer a material of its own; from then on changes to it
    // reach neither the shared one nor b.
    MaterialRef own = a.OwnMaterial();
    own->SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(a.OwnMaterial(), own);  // made once
    EXPECT_EQ(shared->GetColor("_Color"), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(b.SharedMaterial(), shared);
    // An index past the material list yields null.
    EXPECT_EQ(a.OwnMaterial(5), nullptr);
}

TEST_F(RendererMaterialsTest, SkinJointsFollowTheirBones) {
    engine::render::MeshData data;
    data.AddBox({0, 0, 0}, {1, 1, 1}, 0.0f, glm::vec4(1.0f));
    // Identity bind matrices leave a joint matrix equal to its bone's world matrix, so column 3
    // can be read as the bone's position. Two joints but only one bone are set, to reach the
    // fallback.
    data.InverseBindMatrices = {glm::mat4(1.0f), glm::mat4(1.0f)};
    auto& holder = world.CreateGameObject("skinned");
    holder.GetTransform().SetPosition({0, 5, 0});
    auto& bone = world.CreateGameObject("bone");
    bone.GetTransform().SetPosition({2, 0, 0});
    auto& skinned = holder.AddComponent<engine::render::SkinnedMeshRenderer>();
    skinned.Mesh = std::make_shared<engine::render::Mesh>("s", data);
    skinned.Bones = {engine::Ref<engine::Transform>(&bone.GetTransform())};
    auto joints = skinned.JointMatrices();
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(glm::vec3(joints[0][3]), glm::vec3(2, 0, 0));
    // Joint 1 has no bone: it stays with the renderer.
    EXPECT_EQ(glm::vec3(joints[1][3]), glm::vec3(0, 5, 0));
    // The reference to a destroyed bone no longer resolves, so joint 0 falls back to the renderer
    // at (0, 5, 0) as joint 1 did.
    world.Destroy(&bone);
    EXPECT_EQ(glm::vec3(skinned.JointMatrices()[0][3]), glm::vec3(0, 5, 0));
}

}  // namespace
