#pragma once

#include "arena/map.h"
#include "arena/map_catalogue.h"
#include "arena/map_layers.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "records/lobby_enums.h"

#include <cstdint>
#include <memory>

namespace engine {
class World;
}

namespace arena {

// Which maps a controller builds.
enum class MapsLoad {
    None,  // data only (the lobby: choosing maps for new matches)
    One,   // the match's map (a server match world); the others stay empty stand-ins
    All,   // every map, all hidden until one is selected (a client)
};

// The arenas, as children of one object in map-index order: a child's
// position among them is its map index.
class MapsController : public engine::Component {
public:
    // Throws std::invalid_argument without a catalogue.
    explicit MapsController(std::shared_ptr<const MapCatalogue> catalogue);
    ~MapsController() override;

    // The controller that woke last and still exists. A server runs many
    // worlds: code inside a match uses Of(world) instead.
    static MapsController* Instance();
    // The controller of a world, or nullptr.
    static MapsController* Of(engine::World& world);

    // Builds the controller object and its maps in the world. With One, the
    // map `only` is built (an invalid index builds none and is logged).
    static MapsController& Create(engine::World& world, std::shared_ptr<const MapCatalogue> catalogue,
                                  MapsLoad load, int only = -1, const MapLayers& layers = {});
    // A match world: its map's objects and colliders, and the navigation on
    // that map's shared mesh. nullptr (logged) for an index that is not a map.
    static MapsController* LoadMatchMap(engine::World& world, std::shared_ptr<const MapCatalogue> catalogue,
                                        int mapIndex, const MapLayers& layers = {});

    // The map with that index, or nullptr (logged) when it is not built here.
    Map* GetMap(int mapIndex) const;
    // Start points by number; nullptr (logged) when the map or the number does not exist.
    engine::Transform* GetInitialPosition(int mapIndex, int positionIndex) const;
    engine::Transform* GetTeamInitialPosition(int mapIndex, int positionIndex) const;
    // A map allowing both, drawn with the world's random source; -1 (logged)
    // when none does.
    int16_t SelectRandomMap(lobby::MatchMode mode, lobby::MatchTeamMode teamMode);
    // Shows the map with that index and hides the others; an index that is
    // not a built map changes nothing.
    void SetMapSelected(int mapIndex);

    const MapCatalogue& Catalogue() const { return *_catalogue; }
    // The maps' picture in the lobby; hidden by the lobby screen when the match starts.
    engine::Ref<engine::Transform> MapsLobbyImage;

    void Awake() override;

private:
    std::shared_ptr<const MapCatalogue> _catalogue;
};

// Builds one map's objects under parent: floor and "Wall" boxes with static
// colliders, "Grass" trigger boxes, the start, team start and box points,
// and the zone stop points (trigger spheres; when the template components
// know "FinalDamageStopPoint" it is added with the point's values).
// nullptr (logged) for an index that is not a map of the catalogue.
Map* BuildMapObject(engine::World& world, engine::Transform* parent,
                    std::shared_ptr<const MapCatalogue> catalogue, int mapIndex,
                    const MapLayers& layers = {});

}  // namespace arena
