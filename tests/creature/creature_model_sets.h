#pragma once
// The creature-model sets as the 3D builder reads them, with the catalogue's field names, for tests
// that give the builder a small catalogue of their own or read the shipped one.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace creature::testing {

struct Model {
    std::string Type, Model3D;
};
struct Number {
    std::string Index;
    std::vector<Model> PartType;
};
struct Race {
    std::string RaceName;
    std::vector<Number> Parts;
};
struct PartsDb {
    std::vector<Race> PartsByRace;
};
struct BodiesDb {
    std::vector<Model> BodyByType;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Model, Type, Model3D)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Number, Index, PartType)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Race, RaceName, Parts)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PartsDb, PartsByRace)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(BodiesDb, BodyByType)

}  // namespace creature::testing
