// The owner's controls of a served mech: sticks and game controller on the
// owner's client fire the real weapons, the server takes the shot, and the aim
// marker shows the aim, the reach, the usable ground and the readiness.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "arena/damage.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_joystick.h"
#include "engine/scene/transform.h"
#include "mech/init_player.h"
#include "mech/owner_controls.h"
#include "mech/shoot_direction.h"
#include "mech/shooter_controller.h"
#include "net/memory_transport.h"
#include "tests/arena/weapon_rig.h"

namespace mech {
namespace {

using engine::PointerEvent;
using engine::Vector2;
using engine::Vector3;

constexpr int32_t kPad = 0;
constexpr float kRadius = 100.f;

// A mech with a blaster (straight bullets, reach 9) and a leaping tail (a point
// on the ground, reach 7), owned by the rig's one client.
struct Served {
    net::MemoryNetwork network;
    engine::InputSystem input;
    engine::OnScreenJoystickControl sticks{&input};
    // After the input, so the mech goes before what its controls point at.
    arena::test::WeaponRig rig{network.CreateServer()};
    engine::GameObject* mech = nullptr;
    ShooterController* serverShooter = nullptr;
    ShooterController* ownShooter = nullptr;
    OwnerControls controls;
    // Projectiles the server created, with the way each faced when first seen.
    std::map<const engine::GameObject*, Vector3> shots;

    explicit Served(Vector3 position = {0.0f, 1.08f, 0.0f}) {
        EXPECT_TRUE(rig.Server->Start(0));
        EXPECT_TRUE(rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port()));
        EXPECT_TRUE(rig.StepUntil([&] { return rig.Clients[0]->IsConnected() && !rig.Server->Connections().empty(); },
                                  100));
        MechSpawn spawn;
        spawn.Owner = rig.Server->Connections().at(0);
        spawn.MatchKey = test::MatchKey();
        spawn.MatchId = "match-1";
        spawn.Position = position;
        ClientLoadout loadout = test::ShippedLoadout();
        loadout.RightArm = std::make_shared<CustomInfo>(13, 1, 3, PartTypeFilter::RIGHT_ARM, PartRaceFilter::Bird);
        loadout.Tail = std::make_shared<CustomInfo>(15, 1, 2, PartTypeFilter::TAIL, PartRaceFilter::Beast);
        mech = SpawnHumanMech(*rig.Server, *test::ShippedCatalogue(), loadout, spawn);
        EXPECT_NE(mech, nullptr);
        if (!mech) return;
        serverShooter = mech->GetComponent<ShooterController>();
        EXPECT_TRUE(rig.StepUntil(
            [&] {
                ownShooter = rig.OnClient<ShooterController>(0, *mech);
                return ownShooter && ownShooter->CanUseRightArm() && ownShooter->TailEntry();
            },
            200));
        if (!ownShooter) return;
        sticks.Add(InputController::kMovementStick, {200, 600}, kRadius);
        sticks.Add(InputController::kShootingStick, {1000, 600}, kRadius);
        sticks.Add(InputController::kSkillStick, {1000, 350}, kRadius);
        sticks.Add(InputController::kTailStick, {800, 450}, kRadius);
        controls = AttachOwnerControls(ownShooter->GetGameObject(), &input, &sticks, nullptr);
        rig.AfterServerFrame = [this] { WatchShots(); };
    }

    void WatchShots() {
        engine::World& world = rig.ServerWorld();
        for (size_t i = 0; i < world.ObjectCount(); ++i) {
            engine::GameObject& object = world.ObjectAt(i);
            if (object.IsDestroyed() || object.GetTransform().Parent() || !object.GetComponent<arena::Damage>())
                continue;
            shots.emplace(&object, object.GetTransform().Forward());
        }
    }

    // One frame of both sides, the owner's input fed first.
    template <class Fn>
    void Frame(Fn&& feed) {
        input.BeginFrame();
        feed();
        rig.Step(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame([] {});
    }

    // "S+" / "S-" a finger down on or up from the "Shooting" stick, "S x y" the
    // finger moved to (x, y) radii from its centre (y up); "T..." the same on
    // "Skill_Tail"; "RB+" / "RB-" the right shoulder, "RB+-" pressed and let go
    // within the frame; "AIM x y" the right stick.
    void Step(const std::string& step) {
        std::istringstream in(step);
        std::string what;
        in >> what;
        float x = 0, y = 0;
        in >> x >> y;
        Frame([&] {
            if (what == "AIM") {
                input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_RIGHTX, x);
                input.SetGamepadAxis(kPad, SDL_CONTROLLER_AXIS_RIGHTY, y);
            } else if (what.rfind("RB", 0) == 0) {
                for (char change : what.substr(2))
                    input.SetGamepadButton(kPad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, change == '+');
            } else {
                const char* name = what[0] == 'T' ? InputController::kTailStick : InputController::kShootingStick;
                PointerEvent::Phase phase = what.size() == 1 ? PointerEvent::Phase::Move
                                            : what[1] == '+' ? PointerEvent::Phase::Down
                                                             : PointerEvent::Phase::Up;
                Vector2 at = sticks.Find(name)->Center() + Vector2{x, -y} * kRadius;
                input.Touch(5, phase, at);
            }
        });
    }
};

Vector3 Flat(const Vector3& v) {
    Vector3 flat{v.x, 0.0f, v.z};
    return glm::dot(flat, flat) > 0.0f ? glm::normalize(flat) : flat;
}

struct FireCase {
    std::string Name;
    bool Gamepad;
    std::vector<std::string> Steps;
    bool Fires;
    Vector3 Along;  // zero: any way
};

TEST(OwnerControlsTest, ReleasedSticksFireTheServedMechsRightArm) {
    const std::vector<FireCase> cases = {
        {"a tap fires once without aiming", false, {"S+", "S-"}, true, {}},
        {"dragged out, back in and released fires nothing", false, {"S+", "S 0 0.8", "S 0 0.1", "S-"}, false, {}},
        {"the stick dragged left fires to the left", false, {"S+", "S -0.9 0", "S-"}, true, {-1, 0, 0}},
        {"right shoulder and right stick fire along the stick", true, {"RB+", "AIM 0.9 0", "RB-"}, true, {1, 0, 0}},
        {"the shoulder tapped within one frame fires along the held stick", true, {"AIM 0.9 0", "RB+-"}, true,
         {1, 0, 0}},
        {"the right stick let go first calls the shot off", true, {"RB+", "AIM 0.9 0", "AIM 0 0", "RB-"}, false, {}},
    };
    for (const FireCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Served served;
        ASSERT_NE(served.controls.Input, nullptr);
        if (c.Gamepad) served.input.AddGamepad(kPad, "Pad");
        for (const std::string& step : c.Steps) served.Step(step);
        served.Frames(25);

        const ShooterController& shooter = *served.serverShooter;
        EXPECT_EQ(shooter.FireRate.Get() > 0.0f, c.Fires) << "the server's arm cools down after a shot only";
        if (!c.Fires) {
            EXPECT_TRUE(served.shots.empty());
        } else {
            EXPECT_EQ(served.shots.size(), static_cast<size_t>(shooter.RightArm->MultipleTimes)) << "one burst";
        }
        if (glm::dot(c.Along, c.Along) > 0.0f) {
            for (const auto& [object, forward] : served.shots) EXPECT_GT(glm::dot(Flat(forward), c.Along), 0.99f);
        }
        // Every release lets go of the marker.
        EXPECT_EQ(served.controls.Aim->MarkerIndex, static_cast<int32_t>(MarkerForm::BULLET_STRAIGHT));
        EXPECT_EQ(served.controls.Aim->AttackArea(), 0.0f);
        EXPECT_EQ(served.controls.Aim->CurrentMarker()->Shown, false);
    }
}

TEST(OwnerControlsTest, TheArrowStretchesToTheReachAndItsColourFollowsTheCooldown) {
    Served served;
    ASSERT_NE(served.controls.Input, nullptr);
    ShootDirection& aim = *served.controls.Aim;
    served.Step("S+");
    served.Step("S 0 0.9");
    const ShootDirection::Marker* arrow = aim.CurrentMarker();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->MarkerForm, MarkerForm::BULLET_STRAIGHT);
    EXPECT_TRUE(arrow->Shown);
    EXPECT_NEAR(arrow->Object->LocalScale().y, 9.0f * 0.2f, 1e-5f) << "a reach of 9";
    EXPECT_TRUE(aim.AreaShown);
    EXPECT_EQ(arrow->Colour, aim.ActiveColor);
    served.Step("S-");

    // The shot's cooldown reaches the owner; the arrow shows the arm is not ready.
    ASSERT_TRUE(served.rig.StepUntil([&] { return served.ownShooter->FireRate.Get() > 0.0f; }, 50));
    served.Step("S+");
    served.Step("S 0 0.9");
    EXPECT_EQ(arrow->Colour, aim.DeactivateActiveColor);
    ASSERT_TRUE(served.rig.StepUntil([&] { return served.ownShooter->CanUseRightArm(); }, 500));
    served.Frames(1);
    EXPECT_EQ(arrow->Colour, aim.ActiveColor);
    served.Step("S-");
}

TEST(OwnerControlsTest, TheLeapsPointIsUsableOnlyOverTheFloor) {
    // Five units from the floor's edge at x = 100; the leap reaches 7.
    Served served({95.0f, 1.08f, 0.0f});
    ASSERT_NE(served.controls.Input, nullptr);
    ShootDirection& aim = *served.controls.Aim;
    const struct {
        const char* Name;
        float X;
        bool Usable;
    } cases[] = {
        {"towards the middle", -1.0f, true},
        {"past the edge", 1.0f, false},
        {"half way to the edge", 0.5f, true},
    };
    served.Step("T+");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        served.Step("T " + std::to_string(c.X) + " 0");
        served.Frames(2);  // the ground is checked on the physics steps after the move
        EXPECT_EQ(aim.GetMarkType(), WeaponAim::MarkerType::AREA);
        Vector3 expected = served.ownShooter->GetTransform().Position() + Vector3{7.0f * c.X, 0.0f, 0.0f};
        EXPECT_NEAR(glm::distance(aim.GetLastMarkPosition(), expected), 0.0f, 1e-3f);
        EXPECT_EQ(aim.ValidPosition(), c.Usable);
        EXPECT_EQ(served.ownShooter->CanUseTail(), c.Usable);
        EXPECT_EQ(aim.CurrentMarker()->Colour, c.Usable ? aim.ActiveColor : aim.DeactivateActiveColor);
    }
    served.Step("T-");
    EXPECT_EQ(aim.MarkerIndex, static_cast<int32_t>(MarkerForm::BULLET_STRAIGHT)) << "back to the right arm's";
}

}  // namespace
}  // namespace mech
