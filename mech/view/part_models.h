#pragma once
// Draws an assembled mech: each built part gets the model named like its
// template ("parts/body/beast_01" -> models/parts/body/beast_01.glb), placed
// where that slot sits on the body. The pilot's model is named by the caller
// until the creature builder draws pilots.

#include <string>

#include <glm/glm.hpp>

namespace engine::render {
class ModelLibrary;
}

namespace mech {
class RobotParts;
}

namespace mech::view {

enum class PartSlot { Body, LeftArm, RightArm, ShoulderLeft, ShoulderRight, Tail, Pilot };

// Where a slot's model sits on the body (body origin on the floor, facing +Z).
glm::vec3 SlotOffset(PartSlot slot);

// Returns how many parts got a model; a part whose model is missing is
// logged once by the library and left undrawn.
int AttachPartModels(RobotParts& parts, engine::render::ModelLibrary& models, const std::string& pilotModel);

}  // namespace mech::view
