#pragma once
// A volley: the weapon's projectile is the volley object, which fires one
// projectile of its own template from each of its launch points, one after
// the other. A volley that hits earns its shooter one charge, once.

#include <string>
#include <vector>

#include "arena/damage.h"
#include "engine/core/routine.h"

namespace engine {
class Transform;
}

namespace arena {

class RacemeBullet : public Damage {
public:
    // The volley object lives this long, whatever its routine does.
    static constexpr double kVolleyLifetime = 30.0;

    std::string Bullet;  // template of each launch point's projectile
    float TimeBetweenShots = 0.0f;
    std::vector<engine::Transform*> LaunchTransforms;
    // Paths of the launch points below the volley, found when it wakes.
    std::vector<std::string> LaunchTransformPaths;

    void SetupBullet(const mech::BulletSetup& setup) override;
    void DestroyByTime() override;
    void BulletHitted();
    bool Hitted() const { return _bulletHitted; }

    void Awake() override;

private:
    engine::Routine Volley(float timeToDestroy);

    bool _bulletHitted = false;
};

}  // namespace arena
