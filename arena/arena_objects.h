#pragma once
// The arena's networked objects that the server builds in code; clients build
// the same objects from the template ids in the spawn messages.

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace arena {

inline constexpr const char* kBloodMoonTemplate = "arena/blood_moon";
inline constexpr const char* kBoosterBoxTemplate = "arena/booster_box";

engine::GameObject& BuildBloodMoonObject(engine::World& world, engine::Transform* parent = nullptr);
engine::GameObject& BuildBoosterBoxObject(engine::World& world, engine::Transform* parent = nullptr);

}  // namespace arena
