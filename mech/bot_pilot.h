#pragma once
// What the weapons reach of a bot's pilot on the server: the aim and walk it
// may do while a weapon is in use, and the dash of its movement tail. The
// arena's bot pilot implements it on the bot's mech.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace mech {

class BotPilot {
public:
    virtual ~BotPilot() = default;
    virtual void SetAimCapacity(bool canAim) = 0;
    virtual void SetMoveCapacity(bool canMove) = 0;
    virtual void Dash(const engine::Vector3& direction) = 0;
};

// The pilot of the bot mech a component belongs to; none on a human's mech.
inline BotPilot* PilotOf(const engine::Component& component) {
    return component.GetGameObject().GetComponentInParent<BotPilot>(true);
}

}  // namespace mech
