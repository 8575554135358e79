#include "engine/physics/physics_world.h"
#include "engine/core/clock.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/controller_collider_hit.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/static_colliders.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int kWallLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr int kTriggerLayer = 10;
constexpr float kArenaY = 1.08f;

// Counts every contact callback its object receives, with the other side's name.
class ContactLog : public Component {
public:
    int Enter = 0, Stay = 0, Exit = 0, Collisions = 0, CollisionStays = 0, CollisionExits = 0, Hits = 0;
    std::vector<std::string> Names;
    std::vector<Collision> CollisionsSeen;
    std::vector<ControllerColliderHit> HitsSeen;
    std::function<void(Collider&)> OnEnter;
    int* EnterSink = nullptr;  // outlives the log, for objects destroyed during a test

    void OnTriggerEnter(Collider& other) override {
        ++Enter;
        if (EnterSink != nullptr) {
            ++*EnterSink;
        }
        Names.push_back("enter " + other.GetGameObject().Name());
        if (OnEnter) {
            OnEnter(other);
        }
    }
    void OnTriggerStay(Collider&) override { ++Stay; }
    void OnTriggerExit(Collider& other) override {
        ++Exit;
        Names.push_back("exit " + other.GetGameObject().Name());
    }
    void OnCollisionEnter(Collision& collision) override {
        ++Collisions;
        CollisionsSeen.push_back(collision);
    }
    void OnCollisionStay(Collision&) override { ++CollisionStays; }
    void OnCollisionExit(Collision& collision) override {
        ++CollisionExits;
        CollisionsSeen.push_back(collision);
    }
    void OnControllerColliderHit(ControllerColliderHit& hit) override {
        ++Hits;
        HitsSeen.push_back(hit);
    }
};

// Moves its object by a fixed step in every FixedUpdate, either through the character
// controller or by setting the transform, and counts the physics steps that see it inside
// the x range [insideMin, insideMax].
class Walker : public Component {
public:
    Walker(Vector3 step, bool useController, float insideMin, float insideMax)
        : _step(step), _useController(useController), _min(insideMin), _max(insideMax) {}
    int InsideSteps = 0;

    void FixedUpdate() override {
        if (_useController) {
            GetComponent<CharacterController>()->Move(_step);
        } else {
            GetTransform().SetPosition(GetTransform().Position() + _step);
        }
        const float x = GetTransform().Position().x;
        if (x >= _min && x <= _max) {
            ++InsideSteps;
        }
    }

private:
    Vector3 _step;
    bool _useController;
    float _min, _max;
};

// A small arena: floor with its top at the arena plane, a wall at x = 6, a trigger zone round
// the origin (x -1..1).
struct Arena {
    explicit Arena(uint64_t seed = 1) : world(clock, seed) {
        AddStaticBox(world, {"Floor", "", 0, {0, kArenaY - 0.5f, 0}}, {40, 1, 40});
        wall = &AddStaticBox(world, {"Wall", "Wall", kWallLayer, {6, kArenaY + 2, 0}}, {1, 4, 20});
        zone = &AddStaticBox(world,
                             {"Zone", "Grass", kTriggerLayer, {0, kArenaY + 1, 0}, kQuaternionIdentity, true},
                             {2, 2, 2});
        zoneLog = &zone->AddComponent<ContactLog>();
    }

    GameObject& Mech(const std::string& name, Vector3 feet) {
        GameObject& mech = world.CreateGameObject(name);
        mech.SetTag("Player");
        mech.SetLayer(kPlayerLayer);
        mech.GetTransform().SetPosition(feet);
        mech.AddComponent<CharacterController>(0.5f, 2.0f, Vector3(0, 1, 0));
        return mech;
    }

    ManualClock clock;
    World world;
    GameObject* wall = nullptr;
    GameObject* zone = nullptr;
    ContactLog* zoneLog = nullptr;
};

// A collider follows its object wherever the move came from: its parent
// moved, rotated or rescaled, or the object put under another parent.
TEST(PhysicsWorldTest, ACollidersBodyFollowsMovesOfItsParentsAndNewParents) {
    ManualClock clock;
    World world(clock, 1);
    GameObject& holder = world.CreateGameObject("Holder");
    GameObject& other = world.CreateGameObject("Other");
    other.GetTransform().SetPosition({0, 0, 20});
    GameObject& ball = world.CreateGameObject("Ball", &holder.GetTransform());
    ball.GetTransform().SetLocalPosition({1, 0, 0});
    ball.AddComponent<SphereCollider>(0.5f);
    const PhysicsWorld& physics = PhysicsWorld::Of(world);
    auto there = [&](Vector3 at) {
        world.RunFor(0.02);
        return physics.OverlapSphere(at, 0.1f).size() == 1;
    };
    EXPECT_TRUE(there({1, 0, 0}));
    holder.GetTransform().SetPosition({5, 0, 0});
    EXPECT_TRUE(there({6, 0, 0}));
    holder.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
    EXPECT_TRUE(there({5, 0, -1}));
    holder.GetTransform().SetLocalScale({3, 3, 3});
    EXPECT_TRUE(there({5, 0, -3}));
    ball.GetTransform().SetParent(&other.GetTransform(), false);
    EXPECT_TRUE(there({1, 0, 20}));
    other.GetTransform().SetPosition({0, 0, -20});
    EXPECT_TRUE(there({1, 0, -20}));
}

// The body of a collider that was never moved itself still follows whatever changed on or
// above it, deep in the hierarchy and in any order within a frame, and nothing stays behind
// where it was.
TEST(PhysicsWorldTest, ACollidersBodyFollowsChangesAnywhereOnOrAboveIt) {
    struct Rig {
        ManualClock clock;
        World world{clock, 1};
        GameObject& holder = world.CreateGameObject("Holder");
        GameObject& arm = world.CreateGameObject("Arm", &holder.GetTransform());
        GameObject& ball = world.CreateGameObject("Ball", &arm.GetTransform());
        GameObject& other = world.CreateGameObject("Other");
    };
    const Vector3 home(1, 1, 0);
    struct Case {
        const char* Name;
        std::function<void(Rig&)> Change;
        Vector3 Expected;
        int Layer;
    };
    const Case cases[] = {
        {"holder moved",
         [](Rig& r) {
             r.holder.GetTransform().SetPosition({5, 0, 0});
         },
         {6, 1, 0},
         0},
        {"holder turned",
         [](Rig& r) { r.holder.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), kVectorUp)); },
         {0, 1, -1},
         0},
        {"holder rescaled",
         [](Rig& r) {
             r.holder.GetTransform().SetLocalScale({2, 2, 2});
         },
         {2, 2, 0},
         0},
        {"arm put under a far object",
         [](Rig& r) { r.arm.GetTransform().SetParent(&r.other.GetTransform(), false); },
         {1, 1, 20},
         0},
        {"ball, then holder moved",
         [](Rig& r) {
             r.ball.GetTransform().SetLocalPosition({0, 2, 0});
             r.holder.GetTransform().SetPosition({5, 0, 0});
         },
         {6, 2, 0},
         0},
        {"holder, then ball moved",
         [](Rig& r) {
             r.holder.GetTransform().SetPosition({5, 0, 0});
             r.ball.GetTransform().SetLocalPosition({0, 2, 0});
         },
         {6, 2, 0},
         0},
        {"holder moved while inactive",
         [](Rig& r) {
             r.holder.SetActive(false);
             r.holder.GetTransform().SetPosition({5, 0, 0});
             r.holder.SetActive(true);
         },
         {6, 1, 0},
         0},
        {"ball relayered in place", [](Rig& r) { r.ball.SetLayer(kPlayerLayer); }, home, kPlayerLayer},
        {"ball relayered and holder moved",
         [](Rig& r) {
             r.ball.SetLayer(kPlayerLayer);
             r.holder.GetTransform().SetPosition({5, 0, 0});
         },
         {6, 1, 0},
         kPlayerLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Rig rig;
        rig.other.GetTransform().SetPosition({0, 0, 20});
        rig.arm.GetTransform().SetLocalPosition({1, 0, 0});
        rig.ball.GetTransform().SetLocalPosition({0, 1, 0});
        rig.ball.AddComponent<SphereCollider>(0.5f);
        const PhysicsWorld& physics = PhysicsWorld::Of(rig.world);
        auto count = [&](Vector3 at, int layer) {
            return physics.OverlapSphere(at, 0.1f, 1u << layer).size();
        };
        rig.world.RunFor(0.04);
        ASSERT_EQ(count(home, 0), 1u);
        c.Change(rig);
        rig.world.RunFor(0.02);
        EXPECT_EQ(count(c.Expected, c.Layer), 1u);
        if (c.Expected != home) {
            EXPECT_EQ(count(home, c.Layer), 0u);
        }
        if (c.Layer != 0) {
            EXPECT_EQ(count(c.Expected, 0), 0u);
        }
    }
}

TEST(PhysicsWorldTest, TriggersCountAMoverAndAnObjectMovedByItsTransform) {
    enum class How { ControllerMove, ControllerTransform, ColliderTransform };
    for (const How how : {How::ControllerMove, How::ControllerTransform, How::ColliderTransform}) {
        SCOPED_TRACE(static_cast<int>(how));
        Arena arena;
        GameObject& mech = arena.Mech("Mech", {-4, kArenaY, 0});
        const bool useController = how == How::ControllerMove;
        // ControllerTransform is a human's mech on the server: moved only by network updates.
        if (how == How::ColliderTransform) {
            mech.GetComponent<CharacterController>()->SetEnabled(false);
            mech.AddComponent<SphereCollider>(0.5f, Vector3(0, 1, 0));
        }
        auto& log = mech.AddComponent<ContactLog>();
        // Zone x -1..1, the mech's shape reaches 0.5 either side of its x.
        auto& walker = mech.AddComponent<Walker>(Vector3(0.1f, 0, 0), useController, -1.5f, 1.5f);
        arena.world.RunFor(1.6);  // 80 steps: from x -4 to 4
        EXPECT_GT(walker.InsideSteps, 20);
        EXPECT_EQ(arena.zoneLog->Enter, 1);
        EXPECT_NEAR(arena.zoneLog->Stay, walker.InsideSteps - 1, 1);
        EXPECT_EQ(arena.zoneLog->Exit, 1);
        EXPECT_EQ(log.Enter, 1);
        EXPECT_EQ(log.Stay, arena.zoneLog->Stay);
        EXPECT_EQ(log.Exit, 1);
        EXPECT_EQ(arena.zoneLog->Names, (std::vector<std::string>{"enter Mech", "exit Mech"}));
        EXPECT_EQ(log.Names, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    }
}

TEST(PhysicsWorldTest, MoverSlidesAlongTheWallAndReportsItsTag) {
    Arena arena;
    GameObject& mech = arena.Mech("Mech", {4, kArenaY, 0});
    auto& log = mech.AddComponent<ContactLog>();
    auto& controller = *mech.GetComponent<CharacterController>();
    for (int i = 0; i < 30; ++i) {
        controller.Move({0.3f, 0, 0.1f});
    }
    const Vector3 p = mech.GetTransform().Position();
    EXPECT_LE(p.x, 5.5f - 0.5f + 1e-4f);
    EXPECT_NEAR(p.z, 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, kArenaY);
    EXPECT_TRUE(controller.IsGrounded());
    EXPECT_TRUE(controller.Flags() & CollisionSides);
    ASSERT_GT(log.Hits, 0);
    EXPECT_TRUE(log.HitsSeen.front().GetGameObject().CompareTag("Wall"));
    EXPECT_EQ(log.HitsSeen.front().Controller, &controller);
}

TEST(PhysicsWorldTest, QueriesSeeOnlyPresentCollidersOnTheMask) {
    Arena arena;
    GameObject& a = arena.Mech("A", {2, kArenaY, 0});
    GameObject& b = arena.Mech("B", {3, kArenaY, 0});
    GameObject& c = arena.Mech("C", {4, kArenaY, 0});
    PhysicsWorld& physics = PhysicsWorld::Of(arena.world);
    const Vector3 center(3, kArenaY + 1, 0);
    auto names = [&](uint32_t mask, bool triggers) {
        std::vector<std::string> out;
        for (Collider* collider : physics.OverlapSphere(center, 1.6f, mask, triggers)) {
            out.push_back(collider->GetGameObject().Name());
        }
        return out;
    };
    EXPECT_EQ(names(1u << kPlayerLayer, false), (std::vector<std::string>{"A", "B", "C"}));
    b.SetActive(false);
    c.GetComponent<CharacterController>()->SetEnabled(false);
    EXPECT_EQ(names(1u << kPlayerLayer, false), (std::vector<std::string>{"A"}));
    arena.world.Destroy(&a);  // gone for queries at once, though freed at the end of the frame
    EXPECT_TRUE(names(1u << kPlayerLayer, false).empty());
    b.SetActive(true);
    EXPECT_EQ(names(1u << kPlayerLayer, false), (std::vector<std::string>{"B"}));

    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, kArenaY + 1, 0}, {1, 0, 0}, &hit));
    EXPECT_EQ(&hit.GetGameObject(), &b);  // A is destroyed, so B is the first thing on the way
    ASSERT_TRUE(physics.Raycast({0, kArenaY + 1, 0}, {1, 0, 0}, &hit, 100, 1u << kWallLayer));
    EXPECT_TRUE(hit.GetGameObject().CompareTag("Wall"));
    EXPECT_NEAR(hit.Distance, 5.5f, 1e-3f);
    EXPECT_FALSE(physics.Raycast({0, kArenaY + 1, 0}, {1, 0, 0}, &hit, 5.0f, 1u << kWallLayer));
    EXPECT_TRUE(physics.Linecast({0, kArenaY + 1, 0}, {8, kArenaY + 1, 0}, nullptr, 1u << kWallLayer));
    EXPECT_FALSE(physics.Linecast({0, kArenaY + 1, 0}, {5, kArenaY + 1, 0}, nullptr, 1u << kWallLayer));
    // The grass zone is a trigger: only when asked.
    EXPECT_FALSE(physics.Raycast({0, kArenaY + 5, 0}, {0, -1, 0}, &hit, 10, 1u << kTriggerLayer));
    ASSERT_TRUE(physics.Raycast({0, kArenaY + 5, 0}, {0, -1, 0}, &hit, 10, 1u << kTriggerLayer, true));
    EXPECT_TRUE(hit.GetGameObject().CompareTag("Grass"));
    // Ground straight below, as an aim marker checks it.
    ASSERT_TRUE(physics.Raycast({-3, kArenaY + 2, 0}, {0, -1, 0}, &hit, 5, 1u));
    EXPECT_NEAR(hit.Point.y, kArenaY, 1e-4f);
    arena.world.RunFor(0.02);
    EXPECT_EQ(physics.ColliderCount(), 5u);  // floor, wall, zone, B, C
}

TEST(PhysicsWorldTest, DestroyingInAHandlerStopsEveryLaterCallbackAboutIt) {
    Arena arena;
    // Both mechs start inside the zone, so the zone meets both in the same step.
    GameObject& first = arena.Mech("First", {-0.5f, kArenaY, 0});
    GameObject& second = arena.Mech("Second", {0.5f, kArenaY, 0});
    int mechEnters = 0;
    first.AddComponent<ContactLog>().EnterSink = &mechEnters;
    second.AddComponent<ContactLog>().EnterSink = &mechEnters;
    arena.zoneLog->OnEnter = [&](Collider& other) { arena.world.Destroy(&other.GetGameObject()); };
    arena.world.RunFor(0.1);
    EXPECT_EQ(arena.zoneLog->Enter, 2);
    EXPECT_EQ(arena.zoneLog->Stay, 0);
    EXPECT_EQ(arena.zoneLog->Exit, 2);  // each destroyed mech's contact ends with an exit for the zone
    EXPECT_EQ(mechEnters, 0);
    EXPECT_EQ(PhysicsWorld::Of(arena.world).ColliderCount(), 3u);
}

TEST(PhysicsWorldTest, AColliderThatLeavesTheWorldEndsItsContactsOnBothSides) {
    // How the mech inside the zone leaves, and whether its own object still hears the exit.
    enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DisableZone };
    struct Case {
        Leave How;
        int MechExits;
    };
    for (const Case c : {Case{Leave::DisableCollider, 1}, Case{Leave::DeactivateObject, 0},
                         Case{Leave::DestroyObject, 0}, Case{Leave::DisableZone, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.How));
        Arena arena;
        GameObject& mech = arena.Mech("Mech", {0, kArenaY, 0});
        auto& log = mech.AddComponent<ContactLog>();
        arena.world.RunFor(0.04);
        ASSERT_EQ(arena.zoneLog->Enter, 1);
        auto& controller = *mech.GetComponent<CharacterController>();
        auto& zoneCollider = *arena.zone->GetComponent<Collider>();
        switch (c.How) {
            case Leave::DisableCollider: controller.SetEnabled(false); break;
            case Leave::DeactivateObject: mech.SetActive(false); break;
            case Leave::DestroyObject: arena.world.Destroy(&mech); break;
            case Leave::DisableZone: zoneCollider.SetEnabled(false); break;
        }
        arena.world.RunFor(0.04);
        // Both sides: the zone's own log sits on the object whose collider went, so it hears it too.
        EXPECT_EQ(arena.zoneLog->Exit, 1);
        if (c.How != Leave::DestroyObject) {
            EXPECT_EQ(log.Exit, c.MechExits);
        }
        if (c.How == Leave::DestroyObject) {
            continue;
        }
        // Back elsewhere: nothing stale is left to leave; back inside: a fresh enter.
        mech.GetTransform().SetPosition({-10, kArenaY, 0});
        controller.SetEnabled(true);
        mech.SetActive(true);
        zoneCollider.SetEnabled(true);
        arena.world.RunFor(0.04);
        EXPECT_EQ(arena.zoneLog->Exit, 1);
        EXPECT_EQ(arena.zoneLog->Enter, 1);
        mech.GetTransform().SetPosition({0, kArenaY, 0});
        arena.world.RunFor(0.04);
        EXPECT_EQ(arena.zoneLog->Enter, 2);
        EXPECT_EQ(log.Enter, 2);
    }
}

// Runs a function once, in its next FixedUpdate: before that step's physics.
class BeforeStep : public Component {
public:
    std::function<void()> Fn;
    void FixedUpdate() override {
        if (Fn) {
            std::function<void()> fn = std::move(Fn);
            Fn = nullptr;
            fn();
        }
    }
};

// Colliders that leave in the step's own game code end their contacts in that step's sync,
// whichever way they went, and in the order they were made, not the order they left in.
TEST(PhysicsWorldTest, CollidersLeavingBeforeAStepEndTheirContactsInCreationOrder) {
    Arena arena;
    GameObject& carrier = arena.world.CreateGameObject("Carrier");
    GameObject& a = arena.Mech("A", {-0.6f, kArenaY, -0.6f});
    a.GetTransform().SetParent(&carrier.GetTransform());
    GameObject& b = arena.Mech("B", {0.6f, kArenaY, -0.6f});
    GameObject& c = arena.Mech("C", {-0.6f, kArenaY, 0.6f});
    arena.world.RunFor(0.04);
    ASSERT_EQ(arena.zoneLog->Names, (std::vector<std::string>{"enter A", "enter B", "enter C"}));
    arena.zoneLog->Names.clear();
    arena.world.CreateGameObject("Game").AddComponent<BeforeStep>().Fn = [&] {
        arena.world.Destroy(&c);
        arena.world.Destroy(b.GetComponent<CharacterController>());
        arena.world.Destroy(&carrier);  // takes A with it
    };
    bool endedInTheStep = false;
    struct Watch : Component {
        std::function<void()> Fn;
        void Update() override { Fn(); }
    };
    auto& watch = arena.world.CreateGameObject("Watch").AddComponent<Watch>();
    watch.Fn = [&] { endedInTheStep = endedInTheStep || arena.zoneLog->Exit == 3; };
    arena.world.RunFor(0.02);
    EXPECT_EQ(arena.zoneLog->Names, (std::vector<std::string>{"exit A", "exit B", "exit C"}));
    EXPECT_TRUE(endedInTheStep);
}

TEST(PhysicsWorldTest, TouchingBodiesHearStayWhileTheyTouchAndExitWhenOneGoes) {
    Arena arena;
    GameObject& crate = arena.world.CreateGameObject("Crate");
    crate.GetTransform().SetPosition({-3, kArenaY + 0.5f, 0});
    crate.AddComponent<BoxCollider>(Vector3(1, 1, 1));
    crate.AddComponent<Rigidbody>(1.0f);
    auto& crateLog = crate.AddComponent<ContactLog>();
    GameObject* floor = arena.world.FindGameObject("Floor");
    ASSERT_NE(floor, nullptr);
    auto& floorLog = floor->AddComponent<ContactLog>();
    arena.world.RunFor(0.2);
    EXPECT_EQ(crateLog.Collisions, 1);
    EXPECT_EQ(floorLog.Collisions, 1);
    EXPECT_GT(crateLog.CollisionStays, 0);
    EXPECT_EQ(crateLog.CollisionStays, floorLog.CollisionStays);
    arena.world.Destroy(&crate);
    arena.world.RunFor(0.04);
    EXPECT_EQ(floorLog.CollisionExits, 1);
    const int stays = floorLog.CollisionStays;
    arena.world.RunFor(0.1);
    EXPECT_EQ(floorLog.CollisionStays, stays);
}

// An object none of whose components takes stays is no longer asked; one that later gets a
// component that does take them hears them from the next step, and so does a disabled one once
// enabled.
TEST(PhysicsWorldTest, StaysReachComponentsAddedOrEnabledLater) {
    Arena arena;
    GameObject& mech = arena.Mech("Mech", {0, kArenaY, 0});
    arena.world.RunFor(0.1);
    const int zoneStays = arena.zoneLog->Stay;
    EXPECT_GT(zoneStays, 0);
    auto& late = mech.AddComponent<ContactLog>();
    arena.world.RunFor(0.1);
    EXPECT_GT(late.Stay, 0);
    EXPECT_GT(arena.zoneLog->Stay, zoneStays);

    GameObject& other = arena.Mech("Other", {0.3f, kArenaY, 0.3f});
    auto& sleeping = other.AddComponent<ContactLog>();
    sleeping.SetEnabled(false);
    arena.world.RunFor(0.1);
    EXPECT_EQ(sleeping.Stay, 0);
    sleeping.SetEnabled(true);
    arena.world.RunFor(0.1);
    EXPECT_GT(sleeping.Stay, 0);
}

// A straight projectile: pushed once along its forward axis when it starts.
class Shot : public Component {
public:
    void Start() override { GetComponent<Rigidbody>()->AddForce(GetTransform().Forward() * 1000.0f); }
};

TEST(PhysicsWorldTest, PushedProjectileFliesHitsTheWallAndBothSidesHearIt) {
    Arena arena;
    GameObject& bullet = arena.world.CreateGameObject("Bullet");
    bullet.SetTag("Bullet");
    bullet.GetTransform().SetPositionAndRotation({0, kArenaY + 1, 3}, LookRotation({1, 0, 0}));
    bullet.AddComponent<SphereCollider>(0.2f);
    bullet.AddComponent<Rigidbody>(1.0f, false);
    auto& bulletLog = bullet.AddComponent<ContactLog>();
    bullet.AddComponent<Shot>();
    auto& wallLog = arena.wall->AddComponent<ContactLog>();
    arena.world.RunFor(0.04);
    // 1000 units of force for one step on a mass of 1: 20 units per second along +x.
    EXPECT_NEAR(bullet.GetComponent<Rigidbody>()->Velocity().x, 20.0f, 1e-3f);
    EXPECT_GT(bullet.GetTransform().Position().x, 0.3f);
    arena.world.RunFor(1.0);
    ASSERT_EQ(bulletLog.Collisions, 1);
    ASSERT_EQ(wallLog.Collisions, 1);
    EXPECT_TRUE(bulletLog.CollisionsSeen[0].GetGameObject().CompareTag("Wall"));
    EXPECT_TRUE(wallLog.CollisionsSeen[0].GetGameObject().CompareTag("Bullet"));
    EXPECT_EQ(wallLog.CollisionsSeen[0].HitRigidbody, bullet.GetComponent<Rigidbody>());
    EXPECT_NEAR(bulletLog.CollisionsSeen[0].Normal.x, -1.0f, 0.05f);
    EXPECT_LT(bullet.GetTransform().Position().x, 5.5f);

    // Kinematic: the transform rules, forces do nothing.
    Rigidbody& body = *bullet.GetComponent<Rigidbody>();
    body.SetIsKinematic(true);
    bullet.GetTransform().SetPosition({0, kArenaY + 1, -5});
    body.AddForce({1000, 0, 0});
    arena.world.RunFor(0.2);
    EXPECT_EQ(bullet.GetTransform().Position(), Vector3(0, kArenaY + 1, -5));
}

TEST(PhysicsWorldTest, RigidbodyTakesOverItsObjectsColliderAndGivesItBack) {
    Arena arena;
    PhysicsWorld& physics = PhysicsWorld::Of(arena.world);
    // A box dropped under a parent that sits off the origin: the simulated pose reaches the
    // child's transform in world terms.
    GameObject& parent = arena.world.CreateGameObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 10});
    GameObject& crate = arena.world.CreateGameObject("Crate", &parent.GetTransform());
    crate.GetTransform().SetPosition({10, kArenaY + 3, 10});
    auto& box = crate.AddComponent<BoxCollider>(Vector3(1, 1, 1));
    EXPECT_EQ(physics.Scene().GetMotion(box.Handle()), BodyMotion::Static);
    auto& body = crate.AddComponent<Rigidbody>(2.0f);
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    EXPECT_EQ(physics.Scene().GetMotion(box.Handle()), BodyMotion::Dynamic);
    arena.world.RunFor(2.0);
    EXPECT_NEAR(crate.GetTransform().Position().y, kArenaY + 0.5f, 0.02f);  // landed on the floor
    EXPECT_NEAR(crate.GetTransform().Position().x, 10.0f, 0.02f);
    arena.world.Destroy(&body);
    arena.world.RunFor(0.04);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    EXPECT_EQ(physics.Scene().GetMotion(box.Handle()), BodyMotion::Kinematic);  // moved, so not map geometry
    crate.GetTransform().SetPosition({10, kArenaY + 3, 10});
    arena.world.RunFor(0.5);
    EXPECT_NEAR(crate.GetTransform().Position().y, kArenaY + 3, 1e-5f);  // nothing pulls it down now

    // A controller is never simulated: its object's rigid body has nothing to drive.
    GameObject& mech = arena.Mech("Mech", {-5, kArenaY, -5});
    auto& mechBody = mech.AddComponent<Rigidbody>();
    EXPECT_EQ(mechBody.AttachedCollider(), nullptr);
    arena.world.RunFor(0.2);
    EXPECT_EQ(mech.GetTransform().Position(), Vector3(-5, kArenaY, -5));
}

// Grows its sphere by one unit per second, as straight bullets do.
class GrowingSphere : public Component {
public:
    void Update() override {
        auto* sphere = GetComponent<SphereCollider>();
        if (sphere->Radius() < 2.0f) {
            sphere->SetRadius(sphere->Radius() + World().DeltaTime());
        }
    }
};

TEST(PhysicsWorldTest, SphereGrowingEveryFrameAndZoneScaledByItsTransformMeetWhatTheyReach) {
    Arena arena;
    GameObject& shot = arena.world.CreateGameObject("Shot");
    shot.GetTransform().SetPosition({0, kArenaY + 1.5f, 5});  // clear of the floor at its full size
    shot.AddComponent<SphereCollider>(0.0f, kVectorZero, true);
    shot.AddComponent<GrowingSphere>();
    auto& shotLog = shot.AddComponent<ContactLog>();
    GameObject& target = arena.Mech("Target", {0, kArenaY, 6.5f});  // capsule surface 1 away
    arena.world.RunFor(0.9);
    EXPECT_EQ(shotLog.Enter, 0);
    arena.world.RunFor(0.3);
    EXPECT_EQ(shotLog.Enter, 1);

    // The zone shrinks by scale until the target standing at its edge is outside.
    GameObject& mech = arena.Mech("Edge", {-1.3f, kArenaY, 0});
    auto& mechLog = mech.AddComponent<ContactLog>();
    arena.world.RunFor(0.04);
    EXPECT_EQ(mechLog.Enter, 1);
    arena.zone->GetTransform().SetLocalScale({0.5f, 1, 0.5f});
    arena.world.RunFor(0.04);
    EXPECT_EQ(mechLog.Exit, 1);
    (void)target;

    // Two static map objects meet once one of them changes size: a shrinking hazard area
    // reaching a stop marker, both placed once and never moved.
    GameObject& area = AddStaticBox(
        arena.world, {"Area", "MapDamage", kTriggerLayer, {10, kArenaY, -10}, kQuaternionIdentity, true},
        {1, 1, 1});
    GameObject& stop = AddStaticBox(arena.world, {"Stop", "", 0, {13, kArenaY, -10}}, {1, 1, 1});
    auto& stopLog = stop.AddComponent<ContactLog>();
    arena.world.RunFor(0.04);
    EXPECT_EQ(stopLog.Enter, 0);
    area.GetTransform().SetLocalScale({8, 1, 1});
    arena.world.RunFor(0.04);
    EXPECT_EQ(stopLog.Enter, 1);
}

TEST(PhysicsWorldTest, LayerMatrixAndRuntimeLayerChangesApply) {
    Arena arena;
    PhysicsWorld& physics = PhysicsWorld::Of(arena.world);
    physics.SetLayerCollision(kTriggerLayer, kPlayerLayer, false);
    GameObject& mech = arena.Mech("Mech", {0, kArenaY, 0});
    auto& log = mech.AddComponent<ContactLog>();
    arena.world.RunFor(0.1);
    EXPECT_EQ(log.Enter, 0);
    mech.SetLayer(3);
    arena.world.RunFor(0.04);
    EXPECT_EQ(log.Enter, 1);
    // Movers pass through layers their layer does not collide with.
    physics.SetLayerCollision(3, kWallLayer, false);
    auto& controller = *mech.GetComponent<CharacterController>();
    controller.Move({10, 0, 0});
    EXPECT_NEAR(mech.GetTransform().Position().x, 10.0f, 1e-4f);
}

// A collider's own contact layers narrow what it meets, for both sides, and can change at run
// time; queries still see it.
TEST(PhysicsWorldTest, ContactLayersNarrowWhatAColliderMeets) {
    Arena arena;
    GameObject& probe = arena.world.CreateGameObject("Probe");
    probe.GetTransform().SetPosition({0, kArenaY + 1, 1});
    auto& sphere = probe.AddComponent<SphereCollider>(4.0f, kVectorZero, true);
    sphere.SetContactLayers(1u << kPlayerLayer);
    auto& log = probe.AddComponent<ContactLog>();
    probe.GetTransform().SetPosition({0, kArenaY + 1, 0});  // a moving probe, so static geometry counts
    arena.Mech("Mech", {2, kArenaY, 0});
    arena.world.RunFor(0.04);
    // The mech only: not the floor or the grass zone it overlaps as well.
    EXPECT_EQ(log.Names, std::vector<std::string>{"enter Mech"});
    EXPECT_EQ(arena.zoneLog->Enter, 0);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::Of(arena.world).Raycast({0, kArenaY + 1, -10}, {0, 0, 1}, &hit, 20.0f, 1u << 0, true));
    EXPECT_EQ(hit.HitCollider, &sphere);

    sphere.SetContactLayers(kAllLayers);
    arena.world.RunFor(0.04);
    EXPECT_EQ(arena.zoneLog->Enter, 1);
    EXPECT_EQ(log.Enter, 3) << "the floor and the zone join the mech";
    sphere.SetContactLayers(1u << kPlayerLayer);
    arena.world.RunFor(0.04);
    EXPECT_EQ(arena.zoneLog->Exit, 1);
    EXPECT_EQ(log.Exit, 2);
}

TEST(PhysicsWorldTest, TwoWorldsWithTheSameMapNeverSeeEachOther) {
    Arena first(1);
    Arena second(2);
    GameObject& mech = first.Mech("Mech", {-3, kArenaY, 0});
    mech.AddComponent<Walker>(Vector3(0.1f, 0, 0), true, -1.5f, 1.5f);
    // A mech in the second world stands where the first world's mech walks.
    GameObject& other = second.Mech("Other", {2.0f, kArenaY, 0});
    for (int i = 0; i < 60; ++i) {
        first.clock.Advance(0.02);
        first.world.Frame();
        second.clock.Advance(0.02);
        second.world.Frame();
    }
    EXPECT_EQ(first.zoneLog->Enter, 1);
    EXPECT_EQ(second.zoneLog->Enter, 0);
    EXPECT_NEAR(mech.GetTransform().Position().x, 3.0f, 1e-3f);  // never blocked by the other mech
    PhysicsWorld& a = PhysicsWorld::Of(first.world);
    PhysicsWorld& b = PhysicsWorld::Of(second.world);
    EXPECT_NE(&a, &b);
    const Vector3 mechCenter = mech.GetTransform().Position() + Vector3(0, 1, 0);
    EXPECT_EQ(a.OverlapSphere(mechCenter, 0.1f, 1u << kPlayerLayer).size(), 1u);
    EXPECT_TRUE(b.OverlapSphere(mechCenter, 0.1f, 1u << kPlayerLayer).empty());
    EXPECT_EQ(b.OverlapSphere(other.GetTransform().Position() + Vector3(0, 1, 0), 0.1f).size(), 1u);
}

TEST(PhysicsWorldTest, BadTransformsAreRefusedWithoutHarm) {
    Arena arena;
    GameObject& mech = arena.Mech("Mech", {0, kArenaY, 0});
    PhysicsWorld& physics = PhysicsWorld::Of(arena.world);
    arena.world.RunFor(0.04);
    const uint64_t before = physics.RejectedInputs();
    mech.GetTransform().SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    arena.world.RunFor(0.1);
    EXPECT_EQ(physics.RejectedInputs(), before + 1);  // counted once, not every step
    auto& controller = *mech.GetComponent<CharacterController>();
    controller.Move({1, 0, 0});
    mech.GetTransform().SetPosition({0, kArenaY, 0});
    controller.Move({std::numeric_limits<float>::infinity(), 0, 0});
    EXPECT_EQ(mech.GetTransform().Position(), Vector3(0, kArenaY, 0));
    EXPECT_EQ(physics.RejectedInputs(), before + 3);
    arena.world.RunFor(0.1);
    // The body kept its last good pose throughout, so it never left the zone.
    EXPECT_EQ(arena.zoneLog->Enter, 1);
    EXPECT_EQ(arena.zoneLog->Exit, 0);
    RaycastHit hit;
    EXPECT_TRUE(physics.Raycast({-5, kArenaY + 1, 0}, {1, 0, 0}, &hit, 10, 1u << kPlayerLayer));
}

TEST(PhysicsComponentsTest, TemplatesBuildEveryPhysicsComponentAndRejectBadFields) {
    RegisterPhysicsComponents();
    Arena arena;
    GameObject& object = arena.world.CreateGameObject("Built");
    using Json = nlohmann::ordered_json;
    ComponentFactory::Build("BoxCollider", object, Json::parse(R"({"size": [1, 2, 3], "isTrigger": true})"));
    ComponentFactory::Build("SphereCollider", object,
                            Json::parse(R"({"radius": 0.25, "center": [0, 1, 0]})"));
    ComponentFactory::Build("CapsuleCollider", object, Json::parse(R"({"radius": 0.4, "height": 1.5})"));
    ComponentFactory::Build(
        "MeshCollider", object,
        Json::parse(R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 2, 1]})"));
    ComponentFactory::Build("Rigidbody", object, Json::parse(R"({"mass": 2, "useGravity": false})"));
    ComponentFactory::Build(
        "CharacterController", object,
        Json::parse(R"({"radius": 0.5, "height": 2, "center": [0, 1, 0], "slopeLimit": 30})"));
    auto* box = object.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), Vector3(1, 2, 3));
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_FLOAT_EQ(object.GetComponent<SphereCollider>()->Radius(), 0.25f);
    EXPECT_FLOAT_EQ(object.GetComponent<Rigidbody>()->Mass(), 2.0f);
    EXPECT_FLOAT_EQ(object.GetComponent<CharacterController>()->SlopeLimit(), 30.0f);
    EXPECT_EQ(object.GetComponent<Rigidbody>()->AttachedCollider(), box);

    struct Bad {
        const char* type;
        const char* fields;
        const char* field;
    };
    const Bad bad[] = {
        {"BoxCollider", R"({"size": [1, -2, 3]})", "size"},
        {"SphereCollider", R"({"radius": -1})", "radius"},
        {"SphereCollider", R"({"radius": "big"})", "radius"},
        {"CapsuleCollider", R"({"height": -2})", "height"},
        {"MeshCollider", R"({"vertices": [[0,0,0],[1,0,0]], "triangles": [0, 1, 2]})", "triangles"},
        {"MeshCollider", R"({"vertices": [[0,0]], "triangles": []})", "vertices"},
        {"Rigidbody", R"({"mass": 0})", "mass"},
        {"CharacterController", R"({"slopeLimit": 120})", "slopeLimit"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.fields);
        try {
            ComponentFactory::Check(b.type, Json::parse(b.fields));
            ADD_FAILURE() << "accepted";
        } catch (const TemplateFieldError& e) {
            EXPECT_EQ(e.Field(), b.field);
        }
    }
}

}  // namespace
}  // namespace engine
