#pragma once
// The creature's two shaders, "Vorpel/Splat" (world) and "Vorpel/SplatGraphic" (interface). Both
// draw an atlas page from its grey shading (_MainTex), outline (_LineTex) and zone masks
// (_Splat0Tex, _Splat1Tex), tinted from the swap texture (_SwapTex) by the colour variant and
// shift each slot carries in the red and green of its vertex colour (value / 255).

#include "creature/vorpel_mixer_materials.h"
#include "engine/render/shader_registry.h"

namespace creature::view {

inline constexpr const char* kSplatShader = "Vorpel/Splat";
inline constexpr const char* kSplatGraphicShader = "Vorpel/SplatGraphic";

// Adds both programs to the renderer's registry and their names to the mixer's, so the materials
// text finds them.
void RegisterCreatureShaders(engine::render::ShaderRegistry& programs, creature::ShaderRegistry& names);

}  // namespace creature::view
