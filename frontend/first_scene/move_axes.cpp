/*
 * Turns the held movement keys into a direction whose length is at most 1, read afresh from SDL on
 * every call.
 */
#include "frontend/first_scene/move_axes.h"

#include <SDL2/SDL.h>

namespace frontend {

glm::vec2 KeyboardMoveAxes::MoveAxes() const {
    if (!SDL_GetKeyboardFocus()) return glm::vec2(0.0f);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (!keys) return glm::vec2(0.0f);
    auto held = [&](SDL_Scancode a, SDL_Scancode b) { return keys[a] || keys[b] ? 1.0f : 0.0f; };
    glm::vec2 axes(held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT),
                   held(SDL_SCANCODE_W, SDL_SCANCODE_UP) - held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN));
    // Diagonals are no faster than straight lines.
    const float length = glm::length(axes);
    // W and D together give (1, 1), length 1.41, scaled to about (0.71, 0.71); with no key held
    // the length is 0 and the division is skipped.
    return length > 1.0f ? axes / length : axes;
}

}  // namespace frontend
