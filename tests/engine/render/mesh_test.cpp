/*
 * Checks mesh geometry on the CPU: what validation refuses, which way the generated shapes are
 * wound, and how the index list is divided into sub-meshes. The tests work on plain mesh data and
 * need no window. The last one also wraps the data in a mesh to read its bounds.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

namespace {

using engine::render::MeshData;
using engine::render::Vertex;

// The smallest mesh that passes validation, with the vertices left at their defaults, so that each
// case below starts from something valid.
MeshData Triangle() {
    MeshData data;
    data.Vertices.resize(3);
    data.Indices = {0, 1, 2};
    return data;
}

TEST(MeshDataTest, ValidateNamesWhatCannotBeDrawn) {
    struct Case {
        const char* name;
        void (*spoil)(MeshData&);
        const char* expected;  // part of the message; nullptr: valid
    };
    const Case cases[] = {
        {"a triangle", [](MeshData&) {}, nullptr},
        {"index past the vertices", [](MeshData& d) { d.Indices[2] = 3; }, "past the vertices"},
        {"partial triangle", [](MeshData& d) { d.Indices.push_back(0); }, "whole triangles"},
        {"sub-mesh past the indices", [](MeshData& d) { d.SubMeshes = {{0, 6}}; }, "sub-mesh"},
        {"joint past the bind matrices",
         [](MeshData& d) {
             d.InverseBindMatrices.resize(2);
             // Two bind matrices allow joints 0 and 1, so 2 is the first one out of range.
             d.Vertices[1].Joints = {0, 2, 0, 0};
         },
         "joint 2"},
        {"too many joints", [](MeshData& d) { d.InverseBindMatrices.resize(engine::render::kMaxJoints + 1); },
         "more joints"},
    };
    for (const Case& c : cases) {
        // A fresh triangle for each case, so the damage does not add up.
        MeshData data = Triangle();
        c.spoil(data);
        // An empty message means valid; otherwise it says what is wrong.
        const std::string problem = data.Validate();
        if (!c.expected) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.expected), std::string::npos) << c.name << ": " << problem;
        }
    }
}

// Every triangle of these shapes faces out: the renderer culls the others.
TEST(MeshDataTest, BoxesAndQuadsAreWoundOutwards) {
    MeshData data;
    data.AddBox({1.0f, 2.0f, 3.0f}, {2.0f, 1.0f, 4.0f}, 30.0f, glm::vec4(1.0f));
    data.AddQuad({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f}, glm::vec4(1.0f));
    data.AddQuad({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f}, glm::vec4(1.0f), true);
    ASSERT_EQ(data.Validate(), "");
    // Six faces of two triangles make 36 indices for the box, and each quad adds 6: 48 in all.
    EXPECT_EQ(data.Indices.size(), (6 * 6) + 6 + 6u);
    for (size_t i = 0; i < data.Indices.size(); i += 3) {
        const Vertex& a = data.Vertices[data.Indices[i]];
        const Vertex& b = data.Vertices[data.Indices[i + 1]];
        const Vertex& c = data.Vertices[data.Indices[i + 2]];
        // The cross product points to the side from which the winding faces front. A positive dot
        // product with the normal means both agree; a triangle without area gives 0 and fails as
        // well.
        const glm::vec3 n = glm::cross(b.Position - a.Position, c.Position - a.Position);
        EXPECT_GT(glm::dot(n, a.Normal), 0.0f) << "triangle " << i / 3;
    }
    // The box's top faces up and its faces turn with the yaw.
    EXPECT_NEAR(data.Vertices[0].Normal.y, 1.0f, 1e-5f);
    // Vertex 8 lies on a side face, whose normal gets x = sin 30° = 0.5 from the yaw.
    EXPECT_NEAR(data.Vertices[8].Normal.x, std::sin(glm::radians(30.0f)), 1e-5f);
}

TEST(MeshDataTest, SubMeshesSplitTheIndices) {
    MeshData data;
    data.AddBox({0, 0, 0}, {1, 1, 1}, 0.0f, glm::vec4(1.0f));
    // Data that never began a sub-mesh counts as one that covers all indices.
    EXPECT_EQ(data.SubMeshCount(), 1u);
    data.BeginSubMesh();
    data.AddQuad({0, 0, 0}, {1, 1}, glm::vec4(1.0f));
    ASSERT_EQ(data.SubMeshCount(), 2u);
    EXPECT_EQ(data.SubMeshAt(0).IndexCount, 36u);
    EXPECT_EQ(data.SubMeshAt(1).FirstIndex, 36u);
    EXPECT_EQ(data.SubMeshAt(1).IndexCount, 6u);
    EXPECT_EQ(data.Validate(), "");
    engine::render::Mesh mesh("m", data);
    // The unit box around the origin spans -0.5 to 0.5, and the flat quad of the same size does
    // not widen it.
    EXPECT_FLOAT_EQ(mesh.BoundsMin().x, -0.5f);
    EXPECT_FLOAT_EQ(mesh.BoundsMax().z, 0.5f);
}

}  // namespace
