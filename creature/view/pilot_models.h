#pragma once
// Draws an assembled 3D pilot: each placed piece (an object with its paint, under one of the
// builder's holders) gets the model its template names, every mesh of it painted with the piece's
// colours as "_Color" and "_Color_1" and drawn with its first material plus, when the piece is
// outlined, the outline material its paint names.

#include <string>

#include <glm/glm.hpp>

#include "engine/render/material.h"
#include "engine/render/model.h"
#include "engine/scene/game_object.h"

namespace creature::view {

// The outline materials by the names the builder gives ("VorpelOutline", "VorpelOutlineMouthEyes");
// null for a name it does not know.
engine::render::MaterialRef PilotOutlineMaterial(const std::string& name);

// Pieces that got their model; a piece whose model is missing stays empty (the library logs it).
int ShowPilotModels(engine::GameObject& assembled, engine::render::ModelLibrary& models);

}  // namespace creature::view
