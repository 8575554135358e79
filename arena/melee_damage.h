#pragma once
// A short-lived hit box: for its 0.2 s it damages every enemy mech it
// touches, and a mech again each time it comes back in.

#include "arena/damage.h"

namespace arena {

class MeleeDamage : public Damage {
public:
    static constexpr double kLifetime = 0.2;

    void SetupBullet(const mech::BulletSetup& setup) override;
    void DestroyByTime() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace arena
