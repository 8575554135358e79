/*
 * Walks the slots in draw order and turns their attachments into coloured triangles, grouped into
 * batches. BuildDrawList computes an attachment's world vertices into a shared buffer, asks the
 * Builder for a batch and lets it append the triangles. A clipping attachment draws nothing
 * itself: TriangulatePolygon splits its polygon into triangles, and Emit cuts the following
 * attachments against them until the clip's end slot has been handled. Buffers and batches are
 * reused between calls, so old contents must be cleared or overwritten before use.
 */
#include "engine/skeleton2d/draw_list.h"

#include <cmath>

#include "engine/skeleton2d/atlas.h"
#include "engine/skeleton2d/skeleton.h"

namespace engine::skeleton2d {
namespace {

// A corner during clipping. The texture coordinates travel with it so that cut points get
// interpolated ones; colour is left out because Emit uses one colour for the whole attachment.
struct ClipVertex {
    float x, y, u, v;
};

// Positive when p lies to the left of the line from a to b.
float Side(float ax, float ay, float bx, float by, float px, float py) {
    // Twice the signed area of a, b, p: for (0, 0), (1, 0), (0, 1) it is 1, and swapping a and b
    // makes it -1.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Keeps the part of poly inside the counter-clockwise triangle tri (x, y of three corners).
void ClipToTriangle(const float* tri, std::vector<ClipVertex>& poly, std::vector<ClipVertex>& scratch) {
    // Sutherland-Hodgman clipping: each edge in turn cuts away what lies to its right, and the
    // result feeds the next edge. A triangle cut this way stays convex, which the fan in Emit
    // relies on.
    for (int e = 0; e < 3 && !poly.empty(); ++e) {
        float ax = tri[e * 2], ay = tri[e * 2 + 1];
        float bx = tri[((e + 1) % 3) * 2], by = tri[((e + 1) % 3) * 2 + 1];
        scratch.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const ClipVertex& p = poly[i];
            const ClipVertex& q = poly[(i + 1) % poly.size()];
            float sp = Side(ax, ay, bx, by, p.x, p.y);
            float sq = Side(ax, ay, bx, by, q.x, q.y);
            if (sp >= 0) {
                scratch.push_back(p);
            }
            if ((sp >= 0) != (sq >= 0)) {
                // The two ends lie on different sides, so sp - sq cannot be zero. With sp = 3 and
                // sq = -1, t is 0.75 and the new point sits three quarters of the way from p to q.
                float t = sp / (sp - sq);
                scratch.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t,
                                   p.v + (q.v - p.v) * t});
            }
        }
        poly.swap(scratch);
    }
}

Color Tint(const Color& a, const Color& b, const Color& c) {
    return {a.r * b.r * c.r, a.g * b.g * c.g, a.b * b.b * c.b, a.a * b.a * c.a};
}

class Builder {
public:
    explicit Builder(DrawList& list) : _list(list) { _list.usedBatches = 0; }

    // Only the last batch may be extended: joining an earlier one would draw the slot before those
    // in between. Pages A, A, B, A with one blend mode thus give three batches. The reference
    // holds until the next call, which may grow the vector.
    DrawBatch& BatchFor(const AtlasPage* page, BlendMode mode, int position) {
        if (_list.usedBatches > 0) {
            DrawBatch& last = _list.batches[_list.usedBatches - 1];
            if (last.page == page && last.blendMode == mode) {
                last.lastSlot = position;
                return last;
            }
        }
        if (_list.usedBatches == _list.batches.size()) {
            _list.batches.emplace_back();
        }
        DrawBatch& batch = _list.batches[_list.usedBatches++];
        batch.page = page;
        batch.blendMode = mode;
        // A reused batch still holds the previous frame's vertices; clear drops them but keeps the
        // capacity.
        batch.vertices.clear();
        batch.indices.clear();
        batch.firstSlot = position;
        batch.lastSlot = position;
        return batch;
    }

    void Emit(DrawBatch& batch, const float* world, const float* uvs, size_t vertexCount,
              const uint16_t* triangles, size_t indexCount, const Color& color,
              const std::vector<float>* clip) {
        if (clip == nullptr) {
            // Triangle indices count from the attachment's first vertex; base shifts them to its
            // place in a batch that may already hold other attachments.
            auto base = static_cast<uint32_t>(batch.vertices.size());
            for (size_t i = 0; i < vertexCount; ++i) {
                batch.vertices.push_back({world[i * 2], world[i * 2 + 1], uvs[i * 2], uvs[i * 2 + 1], color});
            }
            for (size_t i = 0; i < indexCount; ++i) {
                if (triangles[i] < vertexCount) {
                    batch.indices.push_back(base + triangles[i]);
                }
            }
            // A malformed index list leaves no partial triangle behind.
            batch.indices.resize(batch.indices.size() - batch.indices.size() % 3);
            return;
        }
        // Each triangle is cut against every clip triangle separately and the pieces are added one
        // by one. An empty clip list therefore emits nothing, unlike a null one, which means no
        // clipping.
        for (size_t t = 0; t + 2 < indexCount; t += 3) {
            if (triangles[t] >= vertexCount || triangles[t + 1] >= vertexCount ||
                triangles[t + 2] >= vertexCount) {
                continue;
            }
            for (size_t c = 0; c + 5 < clip->size(); c += 6) {
                // ClipToTriangle overwrites the polygon, so it is rebuilt from the source triangle
                // for each clip triangle.
                _poly.clear();
                for (size_t k = 0; k < 3; ++k) {
                    size_t i = triangles[t + k];
                    _poly.push_back({world[i * 2], world[i * 2 + 1], uvs[i * 2], uvs[i * 2 + 1]});
                }
                ClipToTriangle(clip->data() + c, _poly, _scratch);
                if (_poly.size() < 3) {
                    continue;
                }
                auto base = static_cast<uint32_t>(batch.vertices.size());
                for (const ClipVertex& p : _poly) {
                    batch.vertices.push_back({p.x, p.y, p.u, p.v, color});
                }
                // The piece is convex, so a fan from its first corner covers it: five corners give
                // (0, 1, 2), (0, 2, 3) and (0, 3, 4).
                for (uint32_t k = 1; k + 1 < _poly.size(); ++k) {
                    batch.indices.insert(batch.indices.end(), {base, base + k, base + k + 1});
                }
            }
        }
    }

private:
    DrawList& _list;
    std::vector<ClipVertex> _poly;
    std::vector<ClipVertex> _scratch;
};

}  // namespace

size_t DrawList::TriangleCount() const {
    size_t n = 0;
    for (size_t i = 0; i < usedBatches; ++i) {
        n += batches[i].indices.size() / 3;
    }
    return n;
}

std::vector<int> TriangulatePolygon(const std::vector<float>& polygon) {
    std::vector<int> out;
    size_t n = polygon.size() / 2;
    if (n < 3) {
        return out;
    }
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        area += static_cast<double>(polygon[i * 2]) * polygon[j * 2 + 1] -
                static_cast<double>(polygon[j * 2]) * polygon[i * 2 + 1];
    }
    // A clockwise polygon is listed backwards so that a positive Side means a convex corner. The
    // square (0, 0), (0, 1), (1, 1), (1, 0) sums to -2 and is listed as 3, 2, 1, 0, giving the
    // triangles 0 3 2 and 2 1 0.
    std::vector<int> remaining(n);
    for (size_t i = 0; i < n; ++i) {
        remaining[i] = static_cast<int>(area >= 0 ? i : n - 1 - i);  // counter-clockwise
    }
    auto px = [&](int i) { return polygon[static_cast<size_t>(i) * 2]; };
    auto py = [&](int i) { return polygon[static_cast<size_t>(i) * 2 + 1]; };
    // Ear clipping: cut off a convex corner whose triangle holds no other corner, until three remain.
    size_t guard = 0;
    while (remaining.size() > 3 && guard++ < n * n) {
        bool cut = false;
        for (size_t k = 0; k < remaining.size(); ++k) {
            int a = remaining[(k + remaining.size() - 1) % remaining.size()];
            int b = remaining[k];
            int c = remaining[(k + 1) % remaining.size()];
            // A reflex corner is no ear, and a straight one would give a triangle without area.
            if (Side(px(a), py(a), px(b), py(b), px(c), py(c)) <= 0) {
                continue;
            }
            bool inside = false;
            for (int o : remaining) {
                if (o == a || o == b || o == c) {
                    continue;
                }
                if (Side(px(a), py(a), px(b), py(b), px(o), py(o)) >= 0 &&
                    Side(px(b), py(b), px(c), py(c), px(o), py(o)) >= 0 &&
                    Side(px(c), py(c), px(a), py(a), px(o), py(o)) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) {
                continue;
            }
            out.insert(out.end(), {a, b, c});
            // Erasing shifts the positions, so the search starts again on the shorter list.
            remaining.erase(remaining.begin() + static_cast<ptrdiff_t>(k));
            cut = true;
            break;
        }
        if (!cut) {
            break;  // degenerate (self-touching) polygon: what is left is dropped
        }
    }
    if (remaining.size() == 3 && Side(px(remaining[0]), py(remaining[0]), px(remaining[1]), py(remaining[1]),
                                      px(remaining[2]), py(remaining[2])) > 0) {
        out.insert(out.end(), remaining.begin(), remaining.end());
    }
    return out;
}

void BuildDrawList(const Skeleton& skeleton, DrawList& list) {
    Builder builder(list);
    static thread_local std::vector<float> world;
    static thread_local std::vector<float> clip;  // clipping triangles, six floats each
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    bool clipping = false;
    int clipEnd = -1;
    const auto& order = skeleton.DrawOrder();
    const auto& slots = skeleton.Slots();
    for (size_t position = 0; position < order.size(); ++position) {
        int slotIndex = order[position];
        const Slot& slot = slots[static_cast<size_t>(slotIndex)];
        const Attachment* attachment = slot.attachment;
        if (attachment != nullptr) {
            const Bone& bone = skeleton.Bones()[static_cast<size_t>(slot.Data().bone)];
            switch (attachment->Type()) {
                case AttachmentType::Clipping: {
                    if (clipping) {
                        break;  // one clip at a time
                    }
                    const auto& c = static_cast<const ClippingAttachment&>(*attachment);
                    // The size must be exact, since TriangulatePolygon takes the whole buffer as
                    // the polygon.
                    world.resize(static_cast<size_t>(std::max(c.worldVerticesLength, 0)));
                    c.ComputeWorldVertices(skeleton, slot, world.data());
                    std::vector<int> tris = TriangulatePolygon(world);
                    clip.clear();
                    for (int i : tris) {
                        clip.push_back(world[static_cast<size_t>(i) * 2]);
                        clip.push_back(world[static_cast<size_t>(i) * 2 + 1]);
                    }
                    // Set even when the polygon gave no triangles; clip is then empty and
                    // everything up to the end slot is hidden.
                    clipping = true;
                    clipEnd = c.endSlot;
                    break;
                }
                case AttachmentType::Region: {
                    const auto& r = static_cast<const RegionAttachment&>(*attachment);
                    if (r.region == nullptr) {
                        break;
                    }
                    world.resize(8);
                    r.ComputeWorldVertices(bone, world.data());
                    // The batch is chosen before clipping, so an attachment that is clipped away
                    // entirely can leave a batch without indices.
                    DrawBatch& batch =
                        builder.BatchFor(r.region->page, slot.Data().blendMode, static_cast<int>(position));
                    builder.Emit(batch, world.data(), r.uvs.data(), 4, kQuad, 6,
                                 Tint(skeleton.color, slot.color, r.color), clipping ? &clip : nullptr);
                    break;
                }
                case AttachmentType::Mesh: {
                    const auto& m = static_cast<const MeshAttachment&>(*attachment);
                    size_t count = m.uvs.size() / 2;
                    // Emit reads count pairs from both the positions and the uvs, so a mesh whose
                    // two lengths disagree is skipped.
                    if (m.region == nullptr || static_cast<size_t>(m.worldVerticesLength) != count * 2) {
                        break;
                    }
                    world.resize(count * 2);
                    m.ComputeWorldVertices(skeleton, slot, world.data());
                    DrawBatch& batch =
                        builder.BatchFor(m.region->page, slot.Data().blendMode, static_cast<int>(position));
                    builder.Emit(batch, world.data(), m.uvs.data(), count, m.triangles.data(),
                                 m.triangles.size(), Tint(skeleton.color, slot.color, m.color),
                                 clipping ? &clip : nullptr);
                    break;
                }
            }
        }
        // Tested outside the attachment check, so an empty end slot ends the clip too, and after
        // drawing, so the end slot's own attachment is still clipped. clipEnd is a slot index, not
        // a draw-order position; if that slot came before the clip began, the clip lasts to the
        // end of the list.
        if (clipping && slotIndex == clipEnd) {
            clipping = false;
        }
    }
}

}  // namespace engine::skeleton2d
