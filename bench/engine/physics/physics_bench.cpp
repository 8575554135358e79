// One match world as the server steps it: a walled arena with grass triggers, six mechs on
// character controllers walking into each other and the walls, twenty pushed projectiles that
// start over when they hit something or fly too far.
#include "engine/core/clock.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/static_colliders.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using engine::Vector3;

// Height of the floor's top: the floor box is 1 high and centred half a unit lower. The other
// heights in the arena are offsets from it.
constexpr float kArenaY = 1.08f;
constexpr int kWallLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr int kBulletLayer = 10;
constexpr int kGrassLayer = 11;

// Steers a mech along a winding path by turning a running phase into a direction. It needs a
// CharacterController on the same object, which BuildMatch adds first.
class Walk : public engine::Component {
public:
    explicit Walk(float phase) : _phase(phase) {}
    void FixedUpdate() override {
        _phase += 0.02f;
        const Vector3 direction(std::cos(_phase), 0.0f, std::sin(_phase * 0.7f));
        // Speed 6 over a 0.02 s step moves the mech 0.12 units when the direction has length 1.
        // The direction isn't normalised, so the real step varies with the phase.
        GetComponent<engine::CharacterController>()->Move(direction * 6.0f * 0.02f);
        // A step that ends off the ground adds one to the same counter that OnTriggerStay raises.
        _touches += GetComponent<engine::CharacterController>()->IsGrounded() ? 0 : 1;
    }
    void OnTriggerStay(engine::Collider&) override { ++_touches; }

private:
    float _phase;
    int _touches = 0;
};

// Flies from a fixed start with a fixed velocity, and goes back to both after a collision or when
// it is too far away. It needs a Rigidbody on the same object.
class Projectile : public engine::Component {
public:
    explicit Projectile(Vector3 start, Vector3 velocity) : _start(start), _velocity(velocity) {}
    void Start() override { Restart(); }
    void FixedUpdate() override {
        // The distance is measured straight from the start, not along the path. At 20 units a
        // second an unhindered projectile covers 30 units in 1.5 s, or 75 steps.
        if (glm::length(GetTransform().Position() - _start) > 30.0f) {
            Restart();
        }
    }
    void OnCollisionEnter(engine::Collision&) override { Restart(); }
    // A trigger is only counted, so a projectile flies on through the grass.
    void OnTriggerEnter(engine::Collider&) override { ++_hits; }

private:
    // Both values are set again, since a collision can change the velocity as well as stop the
    // flight.
    void Restart() {
        GetTransform().SetPosition(_start);
        GetComponent<engine::Rigidbody>()->SetVelocity(_velocity);
    }
    Vector3 _start;
    Vector3 _velocity;
    int _hits = 0;
};

void BuildMatch(engine::World& world) {
    using engine::AddStaticBox;
    AddStaticBox(world, {"Floor", "", 0, {0, kArenaY - 0.5f, 0}}, {60, 1, 60});
    for (int side = 0; side < 4; ++side) {
        const float angle = glm::radians(90.0f * static_cast<float>(side));
        // Sine and cosine put the four walls 25 units from the middle, each turned by the same
        // angle. Side 1, at 90 degrees, is centred on x = 25, z = 0.
        const Vector3 center(std::sin(angle) * 25.0f, kArenaY + 2.0f, std::cos(angle) * 25.0f);
        AddStaticBox(world, {"Border", "Wall", kWallLayer, center, glm::angleAxis(angle, engine::kVectorUp)},
                     {50, 4, 1});
    }
    for (int i = 0; i < 8; ++i) {
        // The eight blocks run from x = -15 to 15.1, with z switching between 6 and -6, so they
        // stand in two staggered rows.
        const float x = -15.0f + 4.3f * static_cast<float>(i);
        AddStaticBox(world, {"Block", "Wall", kWallLayer, {x, kArenaY + 1.0f, (i % 2 == 0) ? 6.0f : -6.0f}},
                     {2, 2, 2});
    }
    for (int i = 0; i < 10; ++i) {
        const float x = -18.0f + 4.0f * static_cast<float>(i);
        AddStaticBox(world,
                     {"Grass",
                      "Grass",
                      kGrassLayer,
                      {x, kArenaY + 0.5f, (i % 2 == 0) ? 12.0f : -12.0f},
                      engine::kQuaternionIdentity,
                      true},
                     {3, 1, 3});
    }
    for (int i = 0; i < 6; ++i) {
        engine::GameObject& mech = world.CreateGameObject("Mech");
        mech.SetTag("Player");
        mech.SetLayer(kPlayerLayer);
        // The six mechs start in a row from x = -10 to 10, 4 units apart. Each gets its index as
        // its phase, so they set off in different directions.
        mech.GetTransform().SetPosition({-10.0f + 4.0f * static_cast<float>(i), kArenaY, 10.0f});
        mech.AddComponent<engine::CharacterController>(0.6f, 2.0f, Vector3(0, 1, 0));
        mech.AddComponent<Walk>(static_cast<float>(i));
    }
    for (int i = 0; i < 20; ++i) {
        engine::GameObject& bullet = world.CreateGameObject("Bullet");
        bullet.SetTag("Bullet");
        bullet.SetLayer(kBulletLayer);
        // Twenty steps of 18 degrees make a full circle, so the projectiles fan out evenly.
        const float angle = glm::radians(18.0f * static_cast<float>(i));
        const Vector3 start(0, kArenaY + 1.0f, 0);
        bullet.AddComponent<engine::SphereCollider>(0.2f);
        bullet.AddComponent<engine::Rigidbody>(1.0f, false);
        bullet.AddComponent<Projectile>(start, Vector3(std::cos(angle), 0, std::sin(angle)) * 20.0f);
    }
    auto& physics = engine::PhysicsWorld::Of(world);
    // All projectiles start at one point. If they could collide with each other, they would touch
    // there at once and keep restarting. The second call takes out layer 0, which holds the floor.
    physics.SetLayerCollision(kBulletLayer, kBulletLayer, false);
    physics.SetLayerCollision(kBulletLayer, 0, false);
}

// Time of one 50 Hz frame of the match: one fixed step with its movers, projectiles, triggers
// and contact callbacks.
// Settles the match (every projectile in flight), then times one frame per iteration.
void StepSettled(benchmark::State& state, engine::ManualClock& clock, engine::World& world) {
    // Fifty frames of 0.02 s are one simulated second, run before timing starts. This also gets
    // the Start calls, which place the projectiles, out of the measurement.
    for (int i = 0; i < 50; ++i) {
        clock.Advance(0.02);
        world.Frame();
    }
    for (auto _ : state) {
        clock.Advance(0.02);
        world.Frame();
    }
    state.counters["bodies"] = static_cast<double>(engine::PhysicsWorld::Of(world).ColliderCount());
}

void BM_MatchWorldStep(benchmark::State& state) {
    engine::ManualClock clock;
    engine::World world(clock, 7);
    BuildMatch(world);
    StepSettled(state, clock, world);
}
BENCHMARK(BM_MatchWorldStep)->Unit(benchmark::kMicrosecond);

// The same match on a map with the given number of extra pieces of static geometry (rocks,
// crates, wall segments) scattered out of the fight's way: placed once, never moved again.
void BM_MatchWorldStepWithStaticPieces(benchmark::State& state) {
    engine::ManualClock clock;
    engine::World world(clock, 7);
    BuildMatch(world);
    const int pieces = static_cast<int>(state.range(0));
    for (int i = 0; i < pieces; ++i) {
        // Pieces fill 21 columns, then 5 rows, then a new layer 3 units higher after every 105,
        // with even ones on the positive z side. Piece 130 is in column 4, row 1, layer 1: x =
        // -13.2, z = 17.5, y = 4.33.
        const float x = -22.0f + 2.2f * static_cast<float>(i % 21);
        const float z = 16.0f + 1.5f * static_cast<float>((i / 21) % 5);
        const float y = kArenaY + 0.25f + 3.0f * static_cast<float>(i / 105);
        engine::AddStaticBox(world, {"Rock", "Wall", kWallLayer, {x, y, (i % 2 == 0) ? z : -z}},
                             {0.5f, 0.5f, 0.5f});
    }
    StepSettled(state, clock, world);
}
BENCHMARK(BM_MatchWorldStepWithStaticPieces)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
