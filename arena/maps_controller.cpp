#include "arena/maps_controller.h"

#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace arena {
namespace {

// A function-local static is constructed on first use, so Awake and Instance can reach it without
// depending on the initialization order of other globals.
engine::Ref<MapsController>& InstanceRef() {
    static engine::Ref<MapsController> instance;
    return instance;
}

engine::Quaternion Yaw(float degrees) {
    return engine::Euler(0.0f, degrees, 0.0f);
}

engine::GameObject& Child(engine::World& world, engine::Transform& parent, std::string name) {
    return world.CreateGameObject(std::move(name), &parent);
}

// Position and yaw are local to the parent, so map data is relative to the map's root and moves
// with it.
void Place(engine::GameObject& object, const engine::Vector3& position, float yawDegrees) {
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalRotation(Yaw(yawDegrees));
}

// Every box of a list gets the same name, tag, layer and trigger flag; an empty list creates
// nothing.
void AddBoxes(engine::World& world, engine::Transform& parent, const std::vector<MapBox>& boxes,
              const char* name, const char* tag, int layer, bool trigger) {
    for (const MapBox& box : boxes) {
        engine::GameObject& object = Child(world, parent, name);
        object.SetTag(tag);
        object.SetLayer(layer);
        Place(object, box.Center, box.YawDegrees);
        // The size goes to the collider and the object's scale is left alone. The offset is zero
        // because the object itself already stands at the box's centre.
        object.AddComponent<engine::BoxCollider>(box.Size, engine::kVectorZero, trigger);
    }
}

// Creates a list object with one child per point in data order, so a point's number is also its
// position among the children: three start points become StartPoint-0 to StartPoint-2. The list is
// created even when there are no points, so the caller always gets a transform to keep.
engine::Transform& AddPoints(engine::World& world, engine::Transform& parent,
                             const std::vector<MapPoint>& points, const char* listName,
                             const char* pointName) {
    engine::GameObject& list = Child(world, parent, listName);
    for (std::size_t i = 0; i < points.size(); ++i) {
        engine::GameObject& point = Child(world, list.GetTransform(), pointName + std::to_string(i));
        Place(point, points[i].Position, points[i].YawDegrees);
    }
    return list.GetTransform();
}

}  // namespace

// Rejecting a null catalogue here is what lets Catalogue and SelectRandomMap dereference it
// without a check.
MapsController::MapsController(std::shared_ptr<const MapCatalogue> catalogue)
    : _catalogue(std::move(catalogue)) {
    if (!_catalogue)
        throw std::invalid_argument("MapsController needs the map catalogue");
}

MapsController::~MapsController() = default;

void MapsController::Awake() {
    InstanceRef() = engine::Ref<MapsController>(this);
}

MapsController* MapsController::Instance() {
    return InstanceRef().Get();
}

// Walks the world's objects in order and returns the first controller found. Destroyed objects can
// still be listed, so they are passed over. The cost grows with the number of objects, so keep the
// result rather than asking repeatedly.
MapsController* MapsController::Of(engine::World& world) {
    for (std::size_t i = 0; i < world.ObjectCount(); ++i) {
        engine::GameObject& object = world.ObjectAt(i);
        if (object.IsDestroyed())
            continue;
        if (MapsController* controller = object.GetComponent<MapsController>())
            return controller;
    }
    return nullptr;
}

Map* BuildMapObject(engine::World& world, engine::Transform* parent,
                    std::shared_ptr<const MapCatalogue> catalogue, int mapIndex, const MapLayers& layers) {
    // A null catalogue and an unknown index take the same path, and it returns before any object
    // is created, so a failed build leaves nothing behind in the world.
    const MapData* found = catalogue ? catalogue->Find(mapIndex) : nullptr;
    if (!found) {
        engine::Log::Error("There is no map " + std::to_string(mapIndex) + " to build");
        return nullptr;
    }
    const MapData& data = *found;
    engine::GameObject& root = world.CreateGameObject("Map-" + std::to_string(mapIndex), parent);
    Map& map = root.AddComponent<Map>();
    map.ModesAllowed = data.ModesAllowed;
    map.TeamModesAllowed = data.TeamModesAllowed;
    engine::Transform& at = root.GetTransform();

    // Floor and walls are solid; grass is a trigger, so it reports overlaps without blocking
    // movement.
    AddBoxes(world, at, data.Floor, "Floor", "", layers.Floor, false);
    AddBoxes(world, at, data.Walls, "Wall", "Wall", layers.Wall, false);
    AddBoxes(world, at, data.Grass, "Grass", "Grass", layers.Grass, true);
    // The map keeps plain pointers to these list transforms, whose objects are children of the
    // map's own root.
    map.InitialPositionsTransforms =
        &AddPoints(world, at, data.StartPoints, "InitialPositions", "StartPoint-");
    map.InitialPositionsTeamTransforms =
        &AddPoints(world, at, data.TeamStartPoints, "InitialPositionsTeam", "TeamStartPoint-");
    map.BoxPositions = &AddPoints(world, at, data.BoxPoints, "BoxPositions", "BoxPoint-");

    engine::GameObject& stops = Child(world, at, "ZoneStopPoints");
    for (std::size_t i = 0; i < data.ZoneStopPoints.size(); ++i) {
        const MapZoneStopPoint& stop = data.ZoneStopPoints[i];
        engine::GameObject& point = Child(world, stops.GetTransform(), "ZoneStopPoint-" + std::to_string(i));
        point.SetLayer(layers.ZoneStop);
        Place(point, stop.Position, 0.0f);
        point.AddComponent<engine::SphereCollider>(stop.Radius, engine::kVectorZero, true);
        // The stop marker's behaviour belongs to the zone; it plugs in by name.
        if (engine::ComponentFactory::Has("FinalDamageStopPoint")) {
            const nlohmann::ordered_json fields = {{"TimeToWait", stop.TimeToWait},
                                                   {"NewAcceleration", stop.NewAcceleration}};
            // A failing build is logged with the file and the point's number, and the loop goes
            // on. That stop point keeps its trigger sphere but lacks the extra component, and the
            // rest of the map is still built.
            try {
                engine::ComponentFactory::Build("FinalDamageStopPoint", point, fields);
            } catch (const std::exception& e) {
                engine::Log::Error(data.File + ": zoneStopPoints[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    // The catalogue is handed over together with the pointer that its Find returned. It is moved
    // only here, after its last use in this function.
    map.SetData(std::move(catalogue), &data);
    return &map;
}

MapsController& MapsController::Create(engine::World& world, std::shared_ptr<const MapCatalogue> catalogue,
                                       MapsLoad load, int only, const MapLayers& layers) {
    engine::GameObject& root = world.CreateGameObject("Maps");
    MapsController& controller = root.AddComponent<MapsController>(catalogue);
    if (load == MapsLoad::One && !catalogue->Find(only)) {
        engine::Log::Error("There is no map " + std::to_string(only) + " to load");
    }
    for (int i = 0; i < catalogue->Count(); ++i) {
        const bool build = load == MapsLoad::All || (load == MapsLoad::One && i == only);
        if (!build) {
            // Keeps every built map at its own index among the children.
            engine::GameObject& standIn =
                world.CreateGameObject("Map-" + std::to_string(i), &root.GetTransform());
            standIn.SetActive(false);
            continue;
        }
        Map* map = BuildMapObject(world, &root.GetTransform(), catalogue, i, layers);
        // A client shows no map until its match's map is selected.
        if (map && load == MapsLoad::All)
            map->GetGameObject().SetActive(false);
    }
    return controller;
}

MapsController* MapsController::LoadMatchMap(engine::World& world,
                                             std::shared_ptr<const MapCatalogue> catalogue, int mapIndex,
                                             const MapLayers& layers) {
    // Checked before anything else, so a bad index neither installs navigation nor creates a
    // controller.
    if (!catalogue || !catalogue->Find(mapIndex)) {
        engine::Log::Error("There is no map " + std::to_string(mapIndex) + " to load");
        return nullptr;
    }
    // A match holds no more mechs than its map has start points (the loader checks every mode the
    // map allows against them), so its crowd needs no more room than that.
    const MapData& map = *catalogue->Find(mapIndex);
    // The larger list counts: 8 start points and 6 team start points give a capacity of 8.
    const int capacity = static_cast<int>(std::max(map.StartPoints.size(), map.TeamStartPoints.size()));
    // Reads the mesh from the catalogue, so it has to come before the call below moves the
    // catalogue away.
    engine::NavSystem::Install(world, catalogue->NavMesh(mapIndex), capacity);
    return &Create(world, std::move(catalogue), MapsLoad::One, mapIndex, layers);
}

Map* MapsController::GetMap(int mapIndex) const {
    engine::Transform& at = GetTransform();
    // Negative numbers are refused before the cast, which would turn -1 into a huge unsigned
    // index.
    engine::Transform* child = mapIndex >= 0 && mapIndex < static_cast<int>(at.ChildCount())
                                   ? at.GetChild(static_cast<std::size_t>(mapIndex))
                                   : nullptr;
    Map* map = child ? child->GetGameObject().GetComponent<Map>() : nullptr;
    if (!map)
        engine::Log::Warning("Map " + std::to_string(mapIndex) + " is not loaded here");
    return map;
}

engine::Transform* MapsController::GetInitialPosition(int mapIndex, int positionIndex) const {
    Map* map = GetMap(mapIndex);
    return map ? map->InitialPosition(positionIndex) : nullptr;
}

engine::Transform* MapsController::GetTeamInitialPosition(int mapIndex, int positionIndex) const {
    Map* map = GetMap(mapIndex);
    return map ? map->TeamInitialPosition(positionIndex) : nullptr;
}

int16_t MapsController::SelectRandomMap(lobby::MatchMode mode, lobby::MatchTeamMode teamMode) {
    engine::Random& rng = World().Rng();
    // The catalogue does the choosing and calls back for the draw, so the result follows this
    // world's random sequence.
    const int index =
        _catalogue->SelectRandomMap(mode, teamMode, [&](int count) { return rng.Range(0, count); });
    if (index < 0) {
        engine::Log::Error("No map allows " + std::string(ModeName(mode)) + " with " +
                           std::string(TeamModeName(teamMode)));
    }
    return static_cast<int16_t>(index);
}

void MapsController::SetMapSelected(int mapIndex) {
    // Without this early return, an index matching no built map would make the loop hide every
    // map.
    if (!GetMap(mapIndex))
        return;
    engine::Transform& at = GetTransform();
    for (std::size_t i = 0; i < at.ChildCount(); ++i) {
        engine::GameObject& child = at.GetChild(i)->GetGameObject();
        // Stand-ins stay hidden; only built maps are shown.
        child.SetActive(static_cast<int>(i) == mapIndex && child.GetComponent<Map>() != nullptr);
    }
}

}  // namespace arena
