#pragma once
// What a mech's stats reach of its boosters: at death the mech scatters them
// as items for others to collect. The arena's booster count implements it;
// the hub finds it among the mech's components.

namespace mech {

class MechBoosters {
public:
    virtual ~MechBoosters() = default;
    virtual void DropBooster() = 0;
};

}  // namespace mech
