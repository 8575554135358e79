#pragma once
// Screen layout that scales with the window. Screens are laid out on a
// reference canvas (1280 x 720); each element is anchored to a point of its
// parent and offset from it in canvas units, and the whole canvas scales by
// the smaller of the window's width and height ratios, so nothing is cut off
// and the rest of the window is filled by the anchors.

#include <glm/glm.hpp>

namespace engine::ui {

inline constexpr glm::vec2 kReferenceSize{1280.0f, 720.0f};

enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct PixelRect {
    glm::vec2 Min{0.0f};
    glm::vec2 Size{0.0f};
    bool Contains(const glm::vec2& p) const {
        return p.x >= Min.x && p.y >= Min.y && p.x < Min.x + Size.x && p.y < Min.y + Size.y;
    }
};

// Canvas units to pixels for a window of that size (never zero).
float LayoutScale(const glm::vec2& windowSize);

// An element's pixels inside its parent: `anchor` picks the point of the
// parent and the matching point of the element (a Bottom-right element sits
// in the parent's bottom-right corner), `offset` moves it (canvas units, +y down).
PixelRect Place(const PixelRect& parent, Anchor anchor, const glm::vec2& offset, const glm::vec2& size, float scale);

}  // namespace engine::ui
