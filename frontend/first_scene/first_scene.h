#pragma once
// The scene the client starts into: one of our arenas with a mech assembled
// from the catalogue's part models, walked by the move axes through the
// mech's movement rules, seen by a follow camera. Each map is a scene named
// "Map-<index>".

#include <filesystem>
#include <memory>
#include <string>

#include "arena/map_catalogue.h"
#include "engine/render/model.h"
#include "engine/scene/template_registry.h"
#include "mech/mech_catalogue.h"

namespace engine {
class GameObject;
class SceneManager;
class World;
}  // namespace engine

namespace frontend {

class MoveAxesSource;

// What the scene is built from, read once at start-up.
struct FirstSceneContent {
    std::filesystem::path AssetsFolder;
    std::shared_ptr<const arena::MapCatalogue> Maps;
    mech::MechCatalogueRef Catalogue;
    engine::TemplateRegistry Templates;
    std::unique_ptr<engine::render::ModelLibrary> Models;

    // nullptr with the reason in `error` when the maps, the catalogue or the
    // mech template cannot be read.
    static std::unique_ptr<FirstSceneContent> Load(const std::filesystem::path& assetsFolder, std::string* error);
};

class FirstScene {
public:
    static constexpr int kStartMap = 0;
    static constexpr float kWalkSpeed = 6.0f;

    static std::string SceneName(int mapIndex) { return "Map-" + std::to_string(mapIndex); }
    // Registers "Map-<i>" for every map. The content and the move source must
    // outlive the world. The world takes the content's templates.
    static void Register(engine::World& world, engine::SceneManager& scenes, FirstSceneContent& content,
                         const MoveAxesSource* moves);

    // The scene's mech and its camera, once loaded; nullptr before.
    static engine::GameObject* Mech(engine::World& world);
    static engine::GameObject* Camera(engine::World& world);
};

}  // namespace frontend
