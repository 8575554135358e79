#pragma once
// What a mech's hub reaches of what the mech carries: at death the mech
// scatters its boosters as items for others to collect and leaves its Quorl
// tokens where it fell. The arena's booster and token counts implement these;
// the hub finds them among the mech's components and calls both from the one
// death hook of the stats.

namespace mech {

class MechBoosters {
public:
    virtual ~MechBoosters() = default;
    virtual void DropBooster() = 0;
};

class MechQuorl {
public:
    virtual ~MechQuorl() = default;
    // Leaves every token carried as a token of the match; runs once.
    virtual void DropCarriedQuorl() = 0;
};

}  // namespace mech
