/*
 * Checks that BuildDrawList turns a posed skeleton into triangle batches split by page and blend
 * mode, with colours and clipping applied, and that TriangulatePolygon copes with simple and
 * degenerate outlines. The fixture supplies a two-page atlas and a root bone; a test adds slots
 * and attachments, makes a Skeleton from the data, and calls UpdateWorldTransform before
 * BuildDrawList. Results are compared by area, since that does not depend on how a shape is cut
 * into triangles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton2d/atlas.h"
#include "engine/skeleton2d/draw_list.h"
#include "engine/skeleton2d/skeleton.h"
#include "tests/engine/skeleton2d/skeleton_fixture.h"

namespace engine::skeleton2d {
namespace {

using testing::DataBuilder;

// Sums half the absolute cross product of two edges per triangle. The absolute value makes winding
// irrelevant, but overlapping triangles count twice. Writing i + 2 < size() avoids the unsigned
// wrap that size() - 2 would give on an empty list.
float Area(const DrawBatch& batch) {
    float area = 0;
    for (size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
        const auto& a = batch.vertices[batch.indices[i]];
        const auto& b = batch.vertices[batch.indices[i + 1]];
        const auto& c = batch.vertices[batch.indices[i + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

class DrawFixture : public ::testing::Test {
public:
    void SetUp() override {
        // "quad" covers 32 of 64 pixels, so its u and v run from 0 to 0.5.
        atlas = Atlas::Parse(
            "\np1.png\nsize: 64,64\nquad\n  xy: 0, 0\n  size: 32, 32\n"
            "\np2.png\nsize: 64,64\nother\n  xy: 0, 0\n  size: 16, 16\n");
        root = b.Bone("root", -1, 0, 0);
    }
    // The size is in skeleton units and independent of the region's pixels: size 2 gives an area
    // of 4.
    std::shared_ptr<RegionAttachment> Quad(const char* name, const char* region, float size) {
        auto r = std::make_shared<RegionAttachment>(name);
        r->width = size;
        r->height = size;
        r->SetRegion(*atlas.FindRegion(region));
        r->UpdateOffset();
        return r;
    }
    Atlas atlas;
    DataBuilder b;
    int root = 0;
};

TEST_F(DrawFixture, BatchesFollowPagesAndBlendModesInDrawOrder) {
    int a = b.Slot("a", root, "a");
    int c = b.Slot("c", root, "c");
    int d = b.Slot("d", root, "d");
    int e = b.Slot("e", root, "e");
    // d and e use the same page, so the blend mode alone puts e into a third batch.
    b.data->slots[static_cast<size_t>(e)].blendMode = BlendMode::Additive;
    b.data->slots[static_cast<size_t>(a)].color = {0.5F, 1, 1, 1};
    b.DefaultSkin().SetAttachment(a, "a", Quad("a", "quad", 2));
    b.DefaultSkin().SetAttachment(c, "c", Quad("c", "quad", 2));
    b.DefaultSkin().SetAttachment(d, "d", Quad("d", "other", 2));
    b.DefaultSkin().SetAttachment(e, "e", Quad("e", "other", 2));
    Skeleton s(b.data);
    s.color = {1, 1, 1, 0.5F};
    s.UpdateWorldTransform();
    DrawList list;
    BuildDrawList(s, list);
    ASSERT_EQ(list.usedBatches, 3U);
    EXPECT_EQ(list.batches[0].page->name, "p1");
    EXPECT_EQ(list.batches[0].indices.size(), 12U);  // two quads of one page share a batch
    EXPECT_EQ(list.batches[1].page->name, "p2");
    EXPECT_EQ(list.batches[2].blendMode, BlendMode::Additive);
    // Slot colour times skeleton colour; the page's v grows downwards from the top left.
    EXPECT_FLOAT_EQ(list.batches[0].vertices[0].color.r, 0.5F);
    EXPECT_FLOAT_EQ(list.batches[0].vertices[0].color.a, 0.5F);
    // Vertex 0 is on the region's lower edge, 32 / 64 = 0.5, and vertex 1 on its top edge at 0.
    EXPECT_FLOAT_EQ(list.batches[0].vertices[0].v, 0.5F);
    EXPECT_FLOAT_EQ(list.batches[0].vertices[1].v, 0.0F);
    EXPECT_NEAR(Area(list.batches[0]), 8.0F, 1e-4F);

    // The draw order decides; the storage is reused on the next frame.
    s.DrawOrder() = {d, a, c, e};
    BuildDrawList(s, list);
    ASSERT_EQ(list.usedBatches, 3U);
    EXPECT_EQ(list.batches[0].page->name, "p2");
    EXPECT_EQ(list.TriangleCount(), 8U);
}

TEST_F(DrawFixture, ClippingCutsTheSlotsUpToItsEndSlot) {
    int clipSlot = b.Slot("clip", root, "clip");
    int inside = b.Slot("inside", root, "big");
    int after = b.Slot("after", root, "big");
    auto clip = std::make_shared<ClippingAttachment>("clip");
    // An L-shaped (concave) polygon inside the 4 x 4 square around the origin: area 3.
    clip->vertices = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
    // Counts floats, not points: six corners of two coordinates each.
    clip->worldVerticesLength = 12;
    // The end slot is inclusive: "inside" is still clipped, and "after" is the first slot drawn
    // whole.
    clip->endSlot = inside;
    b.DefaultSkin().SetAttachment(clipSlot, "clip", clip);
    b.DefaultSkin().SetAttachment(inside, "big", Quad("big", "quad", 4));
    b.DefaultSkin().SetAttachment(after, "big", Quad("big", "quad", 4));
    Skeleton s(b.data);
    s.UpdateWorldTransform();
    DrawList list;
    BuildDrawList(s, list);
    ASSERT_EQ(list.usedBatches, 1U);
    // The clipped quad keeps area 3; the slot after the end slot is drawn whole (area 16).
    EXPECT_NEAR(Area(list.batches[0]), 3.0F + 16.0F, 1e-3F);
    // Corners made by the clipping get interpolated texture coordinates, which must stay within
    // the region's 0 to 0.5.
    for (const auto& v : list.batches[0].vertices) {
        EXPECT_GE(v.u, 0.0F);
        EXPECT_LE(v.u, 0.5F);
    }
}

// A polygon of n corners gives n - 2 triangles, so a square yields 2 triangles or 6 indices. Two
// points, or points on one line, enclose nothing and yield an empty list.
TEST(Triangulate, SimplePolygonsOfEitherWinding) {
    std::vector<float> square = {0, 0, 1, 0, 1, 1, 0, 1};
    EXPECT_EQ(TriangulatePolygon(square).size(), 6U);
    std::vector<float> clockwise = {0, 0, 0, 1, 1, 1, 1, 0};
    EXPECT_EQ(TriangulatePolygon(clockwise).size(), 6U);
    EXPECT_TRUE(TriangulatePolygon({0, 0, 1, 1}).empty());
    std::vector<float> line = {0, 0, 1, 0, 2, 0};
    EXPECT_TRUE(TriangulatePolygon(line).empty());
}

}  // namespace
}  // namespace engine::skeleton2d
