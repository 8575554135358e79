#pragma once
// Turns a material's blend, depth, cull and stencil settings into GL state.

#include "engine/render/material.h"

namespace engine::render {

void ApplyMaterialState(const Material& material);
// Back to what the UI and a fresh frame expect: no blend, depth on, no stencil.
void ResetState();

}  // namespace engine::render
