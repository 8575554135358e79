/*
 * Stores position, rotation and scale local to the parent and derives world values by walking up
 * the parent chain, so moving a parent needs no update of its children. World setters go the other
 * way: they convert into the parent's space and store local values. Pose changes take a new stamp
 * through Touch, which PoseStamp combines along the chain. SetParent edits both ends of a link,
 * and the parent pointer and the child list must agree.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {
// A divisor within 1e-12 of zero gives 0, so undoing a zero scale yields a finite coordinate, not
// infinity or NaN.
float SafeDivide(float a, float b) {
    return std::abs(b) > 1e-12f ? a / b : 0.f;
}
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
    return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)};
}
}  // namespace

// Scale, then rotate, then move, then hand the result to the parent. With position (1,0,0), no
// rotation, scale 2 and no parent, local (1,0,0) becomes (3,0,0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = _localPosition + _localRotation * (_localScale * local);
    return _parent ? _parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = _parent ? _parent->InverseTransformPoint(world) : world;
    return SafeDivide(glm::inverse(_localRotation) * (p - _localPosition), _localScale);
}

Vector3 Transform::Position() const {
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::Touch() {
    // One counter serves all transforms of a thread. With a counter per transform, a set on a
    // low-stamped child could leave the maximum in PoseStamp unchanged and hide the move.
    thread_local uint64_t last = 0;
    _stamp = ++last;
}

uint64_t Transform::PoseStamp() const {
    uint64_t stamp = _stamp;
    for (const Transform* t = _parent; t; t = t->_parent) stamp = std::max(stamp, t->_stamp);
    return stamp;
}

void Transform::SetPosition(const Vector3& p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    Touch();
}

Quaternion Transform::Rotation() const {
    return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(const Quaternion& r) {
    Quaternion n = glm::normalize(r);
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * n) : n;
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetPosition(p);
    SetRotation(r);
}

Vector3 Transform::LossyScale() const {
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

void Transform::LookAt(const Vector3& point, const Vector3& up) {
    Vector3 dir = point - Position();
    // The squared length is compared, so a point nearer than 1e-6 units leaves the rotation alone.
    if (glm::dot(dir, dir) < 1e-12f) {
        return;
    }
    SetRotation(LookRotation(dir, up));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) {
        t = t->_parent;
    }
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::RemoveChild(Transform* child) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        _children.erase(it);
    }
}

bool Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == _parent) {
        return true;
    }
    if (parent) {
        if (&parent->_gameObject->World() != &_gameObject->World()) {
            Log::Error("SetParent refused: '" + parent->_gameObject->Name() + "' is in another world");
            return false;
        }
        // IsChildOf counts a transform as its own child, so this also refuses parenting to itself.
        // A cycle would make the walks up the parents endless.
        if (parent->IsChildOf(*this)) {
            Log::Error("SetParent refused: '" + parent->_gameObject->Name() + "' is inside '" +
                       _gameObject->Name() + "'");
            return false;
        }
    }
    Vector3 worldPosition = Position();
    Quaternion worldRotation = Rotation();
    Vector3 worldScale = LossyScale();
    if (_parent) {
        _parent->RemoveChild(this);
    }
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
    }
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        _localScale = parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale;
    }
    Touch();
    _gameObject->RefreshActive();
    return true;
}

int Transform::SiblingIndex() const {
    if (_parent) {
        auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
        return static_cast<int>(it - _parent->_children.begin());
    }
    return _gameObject->World().RootIndex(*_gameObject);
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) {
        return;  // roots keep creation order
    }
    auto& siblings = _parent->_children;
    // The index applies to the list without this entry: moving A to 2 in [A, B, C] gives [B, C,
    // A].
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

// Takes the first child matching each name and does not back up: if two children are called a and
// just the second holds b, "a/b" is not found. An empty path gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children) {
            if (child->_gameObject->Name() == name) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

}  // namespace engine
