#pragma once

#include "arena/map_catalogue.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "records/lobby_enums.h"

#include <memory>
#include <vector>

namespace arena {

// One arena under the maps controller; its position among the controller's
// children is its map index.
class Map : public engine::Component {
public:
    // Children: the free-for-all start points, in order.
    engine::Ref<engine::Transform> InitialPositionsTransforms;
    // Children: the start points of team matches, in order.
    engine::Ref<engine::Transform> InitialPositionsTeamTransforms;
    // Children: the booster box points.
    engine::Ref<engine::Transform> BoxPositions;
    std::vector<lobby::MatchMode> ModesAllowed;
    std::vector<lobby::MatchTeamMode> TeamModesAllowed;

    // The point with that number, or nullptr (logged) when there is none:
    // callers compute the numbers, and a number past the end must not be read.
    engine::Transform* InitialPosition(int positionIndex) const;
    engine::Transform* TeamInitialPosition(int positionIndex) const;
    engine::Transform* BoxPosition(int positionIndex) const;
    int InitialPositionCount() const;
    int TeamInitialPositionCount() const;
    int BoxPositionCount() const;

    bool Allows(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const;
    // Position among the maps (the sibling index under the controller).
    int MapIndex() const;
    // The data the map was built from; null for a map made in code.
    const MapData* Data() const { return _data; }
    void SetData(std::shared_ptr<const MapCatalogue> catalogue, const MapData* data);

private:
    engine::Transform* PointOf(const engine::Ref<engine::Transform>& list, int index, const char* what) const;

    std::shared_ptr<const MapCatalogue> _catalogue;  // keeps _data alive
    const MapData* _data = nullptr;
};

// A marker for map objects; it carries no data and does nothing.
class MapDamageEffects : public engine::Component {};

}  // namespace arena
