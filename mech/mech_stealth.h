#pragma once
// What the rest of a mech reaches of its hiding in grass: the stats reveal it
// when it fights or is hit, the stealth tail hides it in the open, and the
// stats ask whether it is hidden. The arena's grass rules implement it; the
// hub finds it among the mech's components.

namespace mech {

class MechStealth {
public:
    virtual ~MechStealth() = default;
    // Visible for at least `seconds` from now; a running stealth ends.
    virtual void SetCombatState(float seconds) = 0;
    // Hidden in the open for `seconds` unless the mech fights first.
    virtual void SetStealthMode(float seconds) = 0;
    virtual bool IsHidden() const = 0;
};

}  // namespace mech
