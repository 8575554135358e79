#pragma once

namespace engine {

class World;
class GameObject;

// A subsystem that plugs into a World's frame (networking, physics, navigation...). Hooks run
// behind the error boundary, in the order the systems were added.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;

    // Start of the frame, before any fixed step.
    virtual void NetworkReceive() {}
    // After each FixedUpdate pass, with the fixed step length.
    virtual void PhysicsStep(float dt) { (void)dt; }
    // Last thing in the frame, after the destroy queue.
    virtual void NetworkSend() {}
    // Once per object while it is being destroyed (after its OnDestroy callbacks, before its
    // memory goes).
    virtual void OnObjectDestroyed(GameObject& object) { (void)object; }

    engine::World& World() const { return *_world; }

private:
    friend class engine::World;
    engine::World* _world = nullptr;
};

}  // namespace engine
