#pragma once
// On-screen sticks for touch screens (and the mouse): a round base the player presses, drags and
// lets go. The logic lives here; a view draws each stick from Center(), Radius() and
// HandleOffset().

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/input/input_system.h"

namespace engine {

class OnScreenJoystick {
public:
    OnScreenJoystick(std::string name, Vector2 center, float radius);

    const std::string& Name() const { return _name; }
    // In window pixels (y down). Moving or resizing a held stick keeps it held.
    Vector2 Center() const { return _center; }
    float Radius() const { return _radius; }
    void Place(Vector2 center, float radius);

    bool Held() const { return _held; }
    // How far the handle is from the centre, 0 to 1.
    float Distance() const;
    // -1..1; vertical grows upwards on screen.
    float Horizontal() const { return _axes.x; }
    float Vertical() const { return _axes.y; }
    // Where to draw the handle, in pixels from the centre (y down).
    Vector2 HandleOffset() const { return Vector2{_axes.x, -_axes.y} * _radius; }

    Event<OnScreenJoystick&> Pressed;
    Event<OnScreenJoystick&> Dragged;
    Event<OnScreenJoystick&> Released;

    bool Contains(Vector2 position) const;
    // Takes the pointer when it goes down on the stick and no other pointer holds it.
    bool PointerDown(const PointerEvent& e);
    // Only the pointer that took the stick moves or releases it; true when it was that one.
    bool PointerMove(const PointerEvent& e);
    bool PointerUp(const PointerEvent& e);
    // Lets go without anyone's pointer (the control hidden, the window lost focus).
    void Release();

private:
    void Follow(Vector2 position);

    std::string _name;
    Vector2 _center;
    float _radius;
    bool _held = false;
    int64_t _pointer = 0;
    Vector2 _axes{0.f};
};

// The sticks of one screen, found by name; hands every pointer event to them.
class OnScreenJoystickControl {
public:
    // With an input system, its pointer events reach the sticks on their own.
    explicit OnScreenJoystickControl(InputSystem* input = nullptr);
    ~OnScreenJoystickControl();
    OnScreenJoystickControl(const OnScreenJoystickControl&) = delete;
    OnScreenJoystickControl& operator=(const OnScreenJoystickControl&) = delete;

    // A second stick with a name already taken is refused (std::invalid_argument).
    OnScreenJoystick& Add(std::string name, Vector2 center, float radius);
    OnScreenJoystick* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<OnScreenJoystick>>& Joysticks() const { return _sticks; }

    // While hidden the sticks take no pointer, and hiding lets go of held ones.
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);

    void HandlePointer(const PointerEvent& e);

private:
    std::vector<std::unique_ptr<OnScreenJoystick>> _sticks;
    InputSystem* _input = nullptr;
    EventHandle _subscription;
    bool _enabled = true;
};

}  // namespace engine
