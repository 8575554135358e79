/*
 * Keeps an object's active state, its component list and the delivery of contact events to those
 * components. A change of the own flag is combined with the parent's state and pushed down the
 * subtree, running callbacks only where the result changed. Contact events all go through one
 * loop, which stops as soon as a callback switches the object off or destroys it. Attaching a
 * component resets what that loop has learned about calls nobody takes.
 */
#include "engine/scene/game_object.h"

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

GameObject::GameObject(engine::World& world, std::string name, uint64_t id)
    : _world(&world),
      _id(id),
      _name(std::move(name)),
      _token(std::make_shared<detail::LifeToken>()),
      _transform(*this) {}

GameObject::~GameObject() {
    // Handles may outlive the object because they share the token, so it is marked before the
    // components go: a component destructor that resolves a handle to this object gets nullptr.
    _token->Alive = false;
    _token->Freed = true;
    _components.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("SetLayer refused on '" + _name + "': layer " + std::to_string(layer) +
                   " is not in 0..31");
        return;
    }
    _layer = layer;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    RefreshActive();
}

void GameObject::RefreshActive() {
    GameObject* parent = ParentObject();
    bool now = _activeSelf && (!parent || parent->_activeInHierarchy);
    // Children derive their state from this result alone, so an unchanged result ends the walk
    // here. With an inactive parent, SetActive(true) stores the flag but goes no further.
    if (now == _activeInHierarchy) {
        return;
    }
    _activeInHierarchy = now;
    // Index loops: a callback may add components or reparent children.
    for (size_t i = 0; i < _components.size(); ++i) {
        if (now) {
            _components[i]->Activate();
        } else {
            _components[i]->Deactivate();
        }
    }
    // Walks a copy because callbacks may change the child list; the parent check skips a child
    // that has since moved elsewhere.
    std::vector<Transform*> children = _transform._children;
    for (Transform* child : children) {
        if (child->_parent == &_transform) {
            child->_gameObject->RefreshActive();
        }
    }
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref._gameObject = this;
    ref._sequence = _world->_nextComponentSequence++;
    // Stored before activation, so the component's own callbacks can already find it through
    // GetComponent.
    _components.push_back(std::move(component));
    _untakenCalls = 0;
    if (_destroying) {
        ref.MarkDestroying();
    } else {
        ref.Activate();
    }
    return ref;
}

template <class Fn>
void GameObject::Dispatch(const char* what, Fn&& fn, uint8_t call) {
    if (!_activeInHierarchy || _destroying || (_untakenCalls & call) != 0) {
        return;
    }
    bool taken = false;
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if ((c->_passes & call) != call) {
            continue;
        }
        if (!c->IsActiveAndEnabled()) {
            taken = true;  // it may take the call once enabled
            continue;
        }
        GuardLazy([&] { return c->Describe(what); }, [&] { fn(*c); });
        if (!_activeInHierarchy || _destroying) {
            return;
        }
        // The bit is read again after the call, so a component that lost it while running does not
        // count as a taker. With call 0 this is always true and nothing is remembered.
        taken = taken || (c->_passes & call) == call;
    }
    if (!taken) {
        _untakenCalls |= call;
    }
}

void GameObject::SendTriggerEnter(Collider& other) {
    Dispatch("OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(other); });
}
void GameObject::SendTriggerStay(Collider& other) {
    Dispatch("OnTriggerStay", [&](Component& c) { c.OnTriggerStay(other); }, Component::kTriggerStayCall);
}
void GameObject::SendTriggerExit(Collider& other) {
    Dispatch("OnTriggerExit", [&](Component& c) { c.OnTriggerExit(other); });
}
void GameObject::SendCollisionEnter(Collision& collision) {
    Dispatch("OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(collision); });
}
void GameObject::SendCollisionStay(Collision& collision) {
    Dispatch("OnCollisionStay", [&](Component& c) { c.OnCollisionStay(collision); },
             Component::kCollisionStayCall);
}
void GameObject::SendCollisionExit(Collision& collision) {
    Dispatch("OnCollisionExit", [&](Component& c) { c.OnCollisionExit(collision); });
}
void GameObject::SendControllerColliderHit(ControllerColliderHit& hit) {
    Dispatch("OnControllerColliderHit", [&](Component& c) { c.OnControllerColliderHit(hit); });
}

}  // namespace engine
