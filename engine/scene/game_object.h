#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace engine {

class World;
class Component;
class Collider;
class Collision;
class ControllerColliderHit;

// A node of the scene: name, tag, layer, active flag, a Transform and an ordered list of
// Components. Created and owned by a World; destroyed through World::Destroy.
class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    // Layers are 0..31; anything else is refused and logged.
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    engine::World& World() const { return *_world; }
    // Unique within the world, never reused.
    uint64_t InstanceId() const { return _id; }
    // The template this object was built from (empty when built in code).
    const std::string& TemplateId() const { return _templateId; }
    // True once Destroy has taken effect on this object or an ancestor.
    bool IsDestroyed() const { return _destroying; }

    // Adds a component; Awake and OnEnable run at once when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    // First component of type T (or derived), enabled or not; nullptr when there is none.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    // This object first, then up the parents; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->ParentObject()) {
            if (includeInactive || o->_activeInHierarchy) {
                if (T* t = o->GetComponent<T>()) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    // This object and its subtree, depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (size_t i = 0; i < _transform.ChildCount(); ++i) {
            if (T* t = _transform.GetChild(i)->GetGameObject().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

    size_t ComponentCount() const { return _components.size(); }
    Component& ComponentAt(size_t index) const { return *_components[index]; }

    // Contact dispatch from the physics layer: every enabled component of an active object,
    // each behind the error boundary.
    void SendTriggerEnter(Collider& other);
    void SendTriggerStay(Collider& other);
    void SendTriggerExit(Collider& other);
    void SendCollisionEnter(Collision& collision);
    void SendCollisionStay(Collision& collision);
    void SendCollisionExit(Collision& collision);
    void SendControllerColliderHit(ControllerColliderHit& hit);

    const std::shared_ptr<detail::LifeToken>& GetLifeToken() const { return _token; }

private:
    friend class engine::World;
    friend class Transform;
    friend class Component;
    friend class TemplateRegistry;

    GameObject(engine::World& world, std::string name, uint64_t id);

    Component& Attach(std::unique_ptr<Component> component);
    GameObject* ParentObject() const {
        return _transform.Parent() ? &_transform.Parent()->GetGameObject() : nullptr;
    }
    // Re-derives ActiveInHierarchy for this subtree and runs the enable/disable callbacks
    // of whatever changed (parents before children).
    void RefreshActive();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) {
            return;
        }
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        for (size_t i = 0; i < _transform.ChildCount(); ++i) {
            _transform.GetChild(i)->GetGameObject().CollectInChildren(out, includeInactive);
        }
    }
    // Calls fn on each live component; with a call bit, only on those that may take that call,
    // and not at all once none of the object's components does.
    template <class Fn>
    void Dispatch(const char* what, Fn&& fn, uint8_t call = 0);

    engine::World* _world;
    uint64_t _id;
    std::string _name;
    std::string _tag;
    std::string _templateId;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
    bool _freeing = false;
    // Calls no component of the object takes (until another component is added).
    uint8_t _untakenCalls = 0;
    std::shared_ptr<detail::LifeToken> _token;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
};

inline const std::shared_ptr<detail::LifeToken>& Transform::GetLifeToken() const {
    return _gameObject->GetLifeToken();
}

}  // namespace engine

#include "engine/scene/component.h"
