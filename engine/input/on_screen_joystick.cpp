/*
 * Turns pointer events into stick axes. The control offers an event to its sticks in the order
 * they were added until one takes it; that stick keeps the pointer's id and answers to no other
 * until it is let go. Axes are stored as fractions of the radius with up positive, so a held
 * stick's handle scales when the stick is resized. Listeners hear of a press or drag after the
 * axes are updated.
 */
#include "engine/input/on_screen_joystick.h"

#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>

namespace engine {
namespace {
bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

OnScreenJoystick::OnScreenJoystick(std::string name, Vector2 center, float radius)
    : _name(std::move(name)), _center(center), _radius(1.f) {
    Place(center, radius);
}

void OnScreenJoystick::Place(Vector2 center, float radius) {
    if (Finite(center)) {
        _center = center;
    }
    // A stick of no size could never be pressed and would divide by zero when dragged.
    _radius = std::isfinite(radius) && radius >= 1.f ? radius : 1.f;
}

float OnScreenJoystick::Distance() const {
    return std::min(1.f, glm::length(_axes));
}

bool OnScreenJoystick::Contains(Vector2 position) const {
    return Finite(position) && glm::length(position - _center) <= _radius;
}

bool OnScreenJoystick::PointerDown(const PointerEvent& e) {
    // A held stick refuses a second finger, which leaves that press free for a later stick in the
    // list.
    if (_held || !Contains(e.Position)) {
        return false;
    }
    _held = true;
    _pointer = e.PointerId;
    // Follow runs before the event so handlers read fresh axes; a press off centre deflects the
    // stick at once.
    Follow(e.Position);
    Pressed.Raise(_name, *this);
    return true;
}

bool OnScreenJoystick::PointerMove(const PointerEvent& e) {
    // Contains is not asked here, so a drag goes on after the finger leaves the base.
    if (!_held || e.PointerId != _pointer || !Finite(e.Position)) {
        return false;
    }
    Follow(e.Position);
    Dragged.Raise(_name, *this);
    return true;
}

bool OnScreenJoystick::PointerUp(const PointerEvent& e) {
    if (!_held || e.PointerId != _pointer) {
        return false;
    }
    Release();
    return true;
}

void OnScreenJoystick::Release() {
    if (!_held) {
        return;
    }
    // The handlers of a release still read where the stick was let go.
    Released.Raise(_name, *this);
    _held = false;
    _axes = Vector2{0.f};
}

void OnScreenJoystick::Follow(Vector2 position) {
    Vector2 offset = (position - _center) / _radius;
    float length = glm::length(offset);
    // Beyond the rim only the direction counts. With radius 50, a pointer 90 right and 120 below
    // the centre gives (1.8, 2.4), length 3, hence (0.6, 0.8) and axes (0.6, -0.8).
    if (length > 1.f) {
        offset /= length;
    }
    _axes = {offset.x, -offset.y};
}

OnScreenJoystickControl::OnScreenJoystickControl(InputSystem* input) : _input(input) {
    if (_input) {
        _subscription = _input->Pointer.Add([this](const PointerEvent& e) { HandlePointer(e); });
    }
}

OnScreenJoystickControl::~OnScreenJoystickControl() {
    if (_input) {
        // The handler captures this, so it must be gone before the control is; the input system
        // has to outlive the control.
        _input->Pointer.Remove(_subscription);
    }
}

OnScreenJoystick& OnScreenJoystickControl::Add(std::string name, Vector2 center, float radius) {
    if (Find(name)) {
        throw std::invalid_argument("On-screen joystick " + name + " already exists");
    }
    // Each stick has its own allocation, so references handed out earlier survive growth of the
    // vector.
    _sticks.push_back(std::make_unique<OnScreenJoystick>(std::move(name), center, radius));
    return *_sticks.back();
}

OnScreenJoystick* OnScreenJoystickControl::Find(std::string_view name) const {
    for (const auto& s : _sticks) {
        if (s->Name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

void OnScreenJoystickControl::SetEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) {
        for (const auto& s : _sticks) {
            s->Release();
        }
    }
}

void OnScreenJoystickControl::HandlePointer(const PointerEvent& e) {
    if (!_enabled) {
        return;
    }
    for (const auto& s : _sticks) {
        bool taken = false;
        switch (e.EventPhase) {
            case PointerEvent::Phase::Down:
                taken = s->PointerDown(e);
                break;
            case PointerEvent::Phase::Move:
                taken = s->PointerMove(e);
                break;
            case PointerEvent::Phase::Up:
                taken = s->PointerUp(e);
                break;
        }
        // One finger works one stick.
        if (taken) {
            return;
        }
    }
}

}  // namespace engine
