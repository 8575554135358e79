#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/ref.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a GameObject, local to its parent. World values are worked
// out through the parents on each call: hierarchies here are shallow and most objects are roots.
class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p) {
        _localPosition = p;
        Touch();
    }
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& r) {
        _localRotation = glm::normalize(r);
        Touch();
    }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s) {
        _localScale = s;
        Touch();
    }
    // Changes whenever the world pose or scale may have: a set on this transform or on any
    // parent, or a new parent. Cheaper to compare than the pose itself.
    uint64_t PoseStamp() const;

    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& r);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    // Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * kVectorForward; }
    Vector3 Right() const { return Rotation() * kVectorRight; }
    Vector3 Up() const { return Rotation() * kVectorUp; }
    // Turns so that Forward() points at `point`; nothing happens when the point is where we are.
    void LookAt(const Vector3& point, const Vector3& up = kVectorUp);

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(Rotation()) * world; }

    // Moves under `parent` (nullptr: to the root). With keepWorld the world pose stays as it was,
    // otherwise the local values stay. Refused (false, logged) for a parent in another world or
    // inside our own subtree.
    bool SetParent(Transform* parent, bool keepWorld = true);
    Transform* Parent() const { return _parent; }
    Transform& Root();
    size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    // Index among the parent's children; for a root, among the world's roots in creation order.
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Direct child by name, or a path of names "a/b/c"; nullptr when missing.
    Transform* Find(std::string_view path) const;
    // True for this transform and any transform below it.
    bool IsChildOf(const Transform& ancestor) const;

    const std::shared_ptr<detail::LifeToken>& GetLifeToken() const;

private:
    friend class GameObject;
    friend class World;
    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    void RemoveChild(Transform* child);
    // Takes a stamp later than any handed out before on this thread.
    void Touch();

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{0.f, 0.f, 0.f};
    Quaternion _localRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 _localScale{1.f, 1.f, 1.f};
    uint64_t _stamp = 0;
};

}  // namespace engine
