#pragma once
// A bot fires with its mech's own weapons: the server entry points of the
// arms and tail, and their aim test.

#include "arena/bot_seams.h"
#include "engine/scene/component.h"
#include "mech/shooter_controller.h"

namespace arena {

class ShooterBotWeapons : public engine::Component, public BotWeapons {
public:
    explicit ShooterBotWeapons(mech::ShooterController& shooter) : _shooter(&shooter) {}

    bool CanAimTarget(const mech::WeaponPart& part, const engine::Transform& target) const override {
        return _shooter->CanAimTarget(part, target);
    }
    bool ServerUseRightArm(uint32_t objectId) override { return _shooter->ServerUseRightArm(objectId); }
    bool ServerUseLeftArm(uint32_t objectId) override { return _shooter->ServerUseLeftArm(objectId); }
    bool ServerUseTail(uint32_t objectId) override { return _shooter->ServerUseTail(objectId); }
    bool ServerUseTailNotId() override { return _shooter->ServerUseTailNotId(); }
    uint32_t WallLayer() const override { return _shooter->WallLayer; }

private:
    mech::ShooterController* _shooter;  // on the same mech, so it lives as long
};

}  // namespace arena
