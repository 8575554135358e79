/*
 * Gives out an arena's start and box points, which are the children of three transforms, and tells
 * which modes the arena accepts. The point getters share PointOf, which checks the number against
 * the present child count. The counters read the same lists, so a number from 0 up to the count
 * yields a point. SetData ties the component to the loaded map data.
 */
#include "arena/map.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

#include <algorithm>

namespace arena {

engine::Transform* Map::PointOf(const engine::Ref<engine::Transform>& list, int index,
                                const char* what) const {
    engine::Transform* points = list.Get();
    // A list that is not set counts as zero points, so any index ends in the warning and nullptr.
    const int count = points ? static_cast<int>(points->ChildCount()) : 0;
    if (index < 0 || index >= count) {
        engine::Log::Warning("Map " + GetGameObject().Name() + " has no " + what + " " +
                             std::to_string(index) + " (it has " + std::to_string(count) + ")");
        return nullptr;
    }
    return points->GetChild(static_cast<std::size_t>(index));
}

engine::Transform* Map::InitialPosition(int positionIndex) const {
    return PointOf(InitialPositionsTransforms, positionIndex, "start point");
}

engine::Transform* Map::TeamInitialPosition(int positionIndex) const {
    return PointOf(InitialPositionsTeamTransforms, positionIndex, "team start point");
}

engine::Transform* Map::BoxPosition(int positionIndex) const {
    return PointOf(BoxPositions, positionIndex, "box point");
}

namespace {
int ChildCountOf(const engine::Ref<engine::Transform>& list) {
    return list.Valid() ? static_cast<int>(list->ChildCount()) : 0;
}
}  // namespace

int Map::InitialPositionCount() const {
    return ChildCountOf(InitialPositionsTransforms);
}
int Map::TeamInitialPositionCount() const {
    return ChildCountOf(InitialPositionsTeamTransforms);
}
int Map::BoxPositionCount() const {
    return ChildCountOf(BoxPositions);
}

bool Map::Allows(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) const {
    return std::find(ModesAllowed.begin(), ModesAllowed.end(), mode) != ModesAllowed.end() &&
           std::find(TeamModesAllowed.begin(), TeamModesAllowed.end(), teamMode) != TeamModesAllowed.end();
}

int Map::MapIndex() const {
    // Read from the hierarchy at each call, so moving the object among its siblings changes its
    // map index.
    return GetTransform().SiblingIndex();
}

void Map::SetData(std::shared_ptr<const MapCatalogue> catalogue, const MapData* data) {
    // The data must belong to the catalogue passed with it: holding that catalogue is what keeps
    // the raw pointer valid.
    _catalogue = std::move(catalogue);
    _data = data;
}

}  // namespace arena
