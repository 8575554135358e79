#pragma once
// What a bot reads of its match and how it fires. The match manager gives the
// match's humans, booster items and boxes; the mech's weapons give the aim
// test and the server's uses of the arms and tail. Both come in through these
// interfaces so the bots' rules run and are tested on their own.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace mech {
class PlayerMechController;
struct WeaponPart;
}  // namespace mech

namespace arena {

// A booster box still standing.
struct BotBox {
    engine::Ref<engine::Transform> Transform;
    int16_t Life = 0;
    int16_t MaxLife = 0;
    uint32_t NetId = 0;
};

class BotMatch {
public:
    virtual ~BotMatch() = default;
    // The humans' mechs of the match (some may be gone).
    virtual std::vector<mech::PlayerMechController*> HumanMechs() const = 0;
    virtual std::vector<engine::Transform*> BoosterItems() const { return {}; }
    // Boxes not destroyed.
    virtual std::vector<BotBox> Boxes() const { return {}; }
    virtual int16_t BoostersOf(const mech::PlayerMechController&) const { return 0; }
    // The match has ended: its bots stop.
    virtual bool Ended() const { return false; }
    // The straight line between two points crosses a damaging zone of the
    // match that has no collider of its own (the closing zone).
    virtual bool CrossesHazard(const engine::Vector3& from, const engine::Vector3& to) const {
        (void)from;
        (void)to;
        return false;
    }
};

class BotWeapons {
public:
    virtual ~BotWeapons() = default;
    virtual bool CanAimTarget(const mech::WeaponPart& part, const engine::Transform& target) const = 0;
    virtual bool ServerUseRightArm(uint32_t objectId) = 0;
    virtual bool ServerUseLeftArm(uint32_t objectId) = 0;
    virtual bool ServerUseTail(uint32_t objectId) = 0;
    virtual bool ServerUseTailNotId() = 0;
    // What blocks a line of fire.
    virtual uint32_t WallLayer() const = 0;
};

}  // namespace arena
