/*
 * Loads what the first scene needs and registers one scene definition for each map in the
 * catalogue. FirstSceneContent::Load gathers maps, parts, templates and models, or gives up with a
 * message. FirstScene::Register then describes each scene as three ordered steps: the arena with
 * its light, the mech, and the camera that follows it. The steps share no variables and find each
 * other's objects by name through the world.
 */
#include "frontend/first_scene/first_scene.h"

#include "arena/arena_map_components.h"
#include "arena/arena_mech_components.h"
#include "arena/map.h"
#include "arena/maps_controller.h"
#include "arena/view/arena_view.h"
#include "arena/weapon_components.h"
#include "engine/core/log.h"
#include "engine/physics/physics_components.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/virtual_camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "frontend/first_scene/move_axes.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"
#include "mech/robot_parts.h"
#include "mech/view/part_models.h"

namespace frontend {

namespace {

// The mech step sets this name, and both the camera step and FirstScene::Mech look it up, so they
// have to keep using the same constant.
constexpr const char* kMechName = "FirstSceneMech";
constexpr const char* kCameraName = "Main Camera";
constexpr const char* kPilotModel = "parts/vorpel/beast_01";

// Beast parts number 1, which every user may own.
bool Assemble(mech::RobotParts& parts) {
    using mech::PartRaceFilter;
    using mech::PartTypeFilter;
    // False means the robot was not assembled; the scene step turns that into an exception.
    return parts.AssembleRobot({PartTypeFilter::BODY, PartRaceFilter::Beast, 1},
                               mech::VorpelInfo("pilot", "Pilot", "0x00", 10, 10, 10, 10, "Beast"),
                               {PartTypeFilter::LEFT_ARM, PartRaceFilter::Beast, 1},
                               {PartTypeFilter::RIGHT_ARM, PartRaceFilter::Beast, 1},
                               {PartTypeFilter::SHOULDER, PartRaceFilter::Beast, 1},
                               {PartTypeFilter::TAIL, PartRaceFilter::Beast, 1});
}

}  // namespace

// Returns null on the first thing that cannot be used, and the partly filled content is released
// with it. `error` may be null; it is written on failure and left untouched on success.
std::unique_ptr<FirstSceneContent> FirstSceneContent::Load(const std::filesystem::path& assetsFolder,
                                                           std::string* error) {
    auto content = std::make_unique<FirstSceneContent>();
    content->AssetsFolder = assetsFolder;
    auto maps = arena::MapCatalogue::Load(assetsFolder / "maps");
    if (!maps.Catalogue) {
        // Just the first of the reported errors is passed on, with a general message if there are
        // none.
        if (error) *error = maps.Errors.empty() ? "maps not readable" : maps.Errors.front();
        return nullptr;
    }
    content->Maps = maps.Catalogue;
    content->Catalogue = mech::MechCatalogue::LoadFromAssets(assetsFolder);
    if (!content->Catalogue) {
        if (error) *error = "the part catalogue is not readable";
        return nullptr;
    }
    // Component types have to be registered before LoadFolder below, because templates refer to
    // them.
    engine::RegisterPhysicsComponents();
    mech::RegisterPlayerMechComponents();
    arena::RegisterArenaMapComponents();
    arena::RegisterArenaMechComponents();
    // The projectiles' templates sit beside the mech's: without their types every start
    // would report each of them as unreadable.
    arena::RegisterWeaponComponents();
    // Templates of later screens may name components this scene does not
    // register; the ones it needs must be there.
    content->Templates.LoadFolder(assetsFolder / "templates");
    if (!content->Templates.Has(mech::PlayerMechController::kTemplateId)) {
        if (error) *error = std::string("no template ") + mech::PlayerMechController::kTemplateId;
        return nullptr;
    }
    content->Models = std::make_unique<engine::render::ModelLibrary>(assetsFolder / "models");
    return content;
}

// The steps keep a reference to `content` and a copy of the `moves` pointer, so both objects must
// outlive the registered scenes and the mechs built from them. The world also receives a pointer
// into `content`.
void FirstScene::Register(engine::World& world, engine::SceneManager& scenes, FirstSceneContent& content,
                          const MoveAxesSource* moves) {
    world.SetTemplateRegistry(&content.Templates);
    for (int index = 0; index < content.Maps->Count(); ++index) {
        engine::SceneDefinition scene;
        // The arena: colliders and points from the map's rules, and its drawing.
        scene.Steps.push_back([&content, index](engine::World& w) {
            // `index` is captured by value because the loop variable is gone once the loop ends; a
            // reference would dangle when the step runs.
            arena::BuildMapObject(w, nullptr, content.Maps, index);
            arena::view::BuildArenaView(w, *content.Maps->Find(index), content.Models.get());
            auto& sun = w.CreateGameObject("Sun");
            sun.GetTransform().SetRotation(engine::Euler(55.0f, -35.0f, 0.0f));
            auto& light = sun.AddComponent<engine::render::Light>();
            light.Intensity = 0.9f;
        });
        // The mech on the map's first start point.
        scene.Steps.push_back([&content, index, moves](engine::World& w) {
            // Used when the map has no start points: the mech then stands at the origin.
            engine::Vector3 start{0.0f, mech::MovementController::GROUNDED_Y, 0.0f};
            const arena::MapData* map = content.Maps->Find(index);
            if (map && !map->StartPoints.empty()) start = map->StartPoints.front().Position;
            // A start point supplies x and z, and its height is overwritten: a point at (3, 5, -2)
            // becomes (3, GROUNDED_Y, -2).
            start.y = mech::MovementController::GROUNDED_Y;
            engine::GameObject* mechObject =
                w.Instantiate(mech::PlayerMechController::kTemplateId, start, engine::kQuaternionIdentity);
            // Without a mech the step cannot go on, so failures here are thrown instead of leaving
            // a half-built object in play.
            if (!mechObject) throw std::runtime_error("the mech template does not build");
            mechObject->SetName(kMechName);
            auto* parts = mechObject->GetComponent<mech::RobotParts>();
            if (!parts) throw std::runtime_error("the mech template has no RobotParts");
            // The order matters: AssembleRobot names parts by type, race and number, so the
            // catalogue is set first, and the models are attached once the parts have been chosen.
            parts->SetCatalogue(content.Catalogue);
            if (!Assemble(*parts)) throw std::runtime_error("the mech cannot be assembled");
            mech::view::AttachPartModels(*parts, *content.Models, kPilotModel);
            mechObject->AddComponent<MoveAxesInput>().Source = moves;
            auto* movement = mechObject->GetComponent<mech::MovementController>();
            // Set after Instantiate, so these values replace whatever the template gave the mech.
            movement->CanControl.Raw() = true;
            movement->Speed.Raw() = kWalkSpeed;
        });
        // The camera following the mech.
        scene.Steps.push_back([](engine::World& w) {
            // This step has to come after the mech's, or the lookup finds nothing. The camera and
            // its rig are still created in that case, but with no target and at their default
            // place.
            engine::GameObject* mechObject = w.FindGameObject(kMechName);
            auto& cameraObject = w.CreateGameObject(kCameraName);
            cameraObject.SetTag("MainCamera");
            auto& camera = cameraObject.AddComponent<engine::render::Camera>();
            camera.FarClip = 300.0f;
            cameraObject.AddComponent<engine::render::CameraBrain>();
            auto& rig = w.CreateGameObject("FollowCamera");
            // The rig holds the follow settings on an object of its own, separate from the one
            // that carries the Camera and its CameraBrain.
            auto& follow = rig.AddComponent<engine::render::VirtualCamera>();
            follow.CameraDistance = 16.0f;
            follow.Pitch = 48.0f;
            if (mechObject) {
                follow.Follow = engine::Ref<engine::Transform>(&mechObject->GetTransform());
                // Start where the camera will be, so the first frame already frames the mech.
                engine::render::CameraPose pose = follow.Pose(w.Time());
                cameraObject.GetTransform().SetPositionAndRotation(pose.Position, pose.Rotation);
                // The controller receives a pointer to the camera object's transform, which is why
                // this is done here and not in the mech step, where no camera exists yet.
                mechObject->GetComponent<mech::MovementController>()->SetCameraTransform(&cameraObject.GetTransform());
            }
        });
        // The definition is complete at this point and is moved away, so further steps must be
        // pushed before this line.
        scenes.Register(SceneName(index), std::move(scene));
    }
}

// Looked up by name on each call with nothing cached, so the result follows scene changes. Check
// it for null, as the camera step does.
engine::GameObject* FirstScene::Mech(engine::World& world) { return world.FindGameObject(kMechName); }
engine::GameObject* FirstScene::Camera(engine::World& world) { return world.FindGameObject(kCameraName); }

}  // namespace frontend
