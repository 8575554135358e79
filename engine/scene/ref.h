#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
// Shared between an object and every handle to it. Alive turns false the moment Destroy takes
// effect; Freed when the memory is gone.
struct LifeToken {
    bool Alive = true;
    bool Freed = false;
};
}  // namespace detail

// Weak handle to a GameObject, a Component or a Transform. Get() returns nullptr as soon as the
// target is destroyed (not at the end of the frame), so a handle kept across frames is safe to
// resolve at each use.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target) {
        if (target) {
            _token = target->GetLifeToken();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : _target(other.Unchecked()), _token(other.Token()) {}

    T* Get() const { return _token && _token->Alive ? _target : nullptr; }
    bool Valid() const { return Get() != nullptr; }
    explicit operator bool() const { return Valid(); }
    // Only after checking Valid(): reaching through a gone handle is a bug.
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        _target = nullptr;
        _token.reset();
    }

    // Same target, whether or not it is still alive.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return _token == other.Token() && _target == other.Unchecked();
    }
    bool operator==(std::nullptr_t) const { return !Valid(); }

    // For handle conversion and containers; never dereference the result.
    T* Unchecked() const { return _target; }
    const std::shared_ptr<detail::LifeToken>& Token() const { return _token; }

private:
    T* _target = nullptr;
    std::shared_ptr<detail::LifeToken> _token;
};

}  // namespace engine
