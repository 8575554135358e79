#pragma once
// What a renderer needs to draw a posed skeleton: batches of textured, coloured triangles in draw
// order, one batch per run of slots that share an atlas page and a blend mode, with clipping
// already applied. Building it touches no graphics API.

#include <cstdint>
#include <vector>

#include "engine/skeleton2d/skeleton_data.h"

namespace engine::skeleton2d {

class Skeleton;

struct DrawVertex {
    float x = 0, y = 0;  // skeleton space
    float u = 0, v = 0;  // page texture coordinates, v down
    Color color;         // skeleton colour x slot colour x attachment colour, not premultiplied
};

struct DrawBatch {
    const AtlasPage* page = nullptr;  // the texture to bind: its name is the page name
    BlendMode blendMode = BlendMode::Normal;
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, three per triangle
    int firstSlot = 0;              // draw-order positions the batch covers
    int lastSlot = 0;
};

struct DrawList {
    std::vector<DrawBatch> batches;
    size_t usedBatches = 0;  // batches past this are spare storage kept for the next frame

    size_t TriangleCount() const;
};

// Fills list from the skeleton's current world transforms (call UpdateWorldTransform first).
// Reuses list's storage from frame to frame.
void BuildDrawList(const Skeleton& skeleton, DrawList& list);

// Splits a simple polygon (x, y pairs, either winding) into triangles, returned as vertex index
// triples in counter-clockwise order. Fewer than three points give none.
std::vector<int> TriangulatePolygon(const std::vector<float>& polygon);

}  // namespace engine::skeleton2d
