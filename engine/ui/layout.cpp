/*
 * Fits the reference canvas to the window as one scale, and turns anchored canvas sizes into pixel
 * rectangles.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float LayoutScale(const glm::vec2& windowSize) {
    const float s = std::min(windowSize.x / kReferenceSize.x, windowSize.y / kReferenceSize.y);
    return std::isfinite(s) && s > 0.05f ? s : 0.05f;
}

PixelRect Place(const PixelRect& parent, Anchor anchor, const glm::vec2& offset, const glm::vec2& size, float scale) {
    // Relies on Anchor listing three columns per row: BottomRight is 8, so 8 % 3 and 8 / 3 both
    // give 2 and the pivot is (1, 1).
    const int a = static_cast<int>(anchor);
    // 0, 0.5 or 1 of the way across and down.
    const glm::vec2 pivot(static_cast<float>(a % 3) * 0.5f, static_cast<float>(a / 3) * 0.5f);
    const glm::vec2 pixels = size * scale;
    PixelRect rect;
    rect.Size = pixels;
    rect.Min = parent.Min + parent.Size * pivot - pixels * pivot + offset * scale;
    return rect;
}

}  // namespace engine::ui
