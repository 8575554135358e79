/*
 * Joins the buff rules in BuffsState to the scene and the network. A buff call runs its rule on
 * the state, with world time where the rule sets an expiry, and then publishes the fields that
 * changed. The state calls back through the BuffsHost overrides for the carrier's speed, its
 * activity and new poison objects. The change hooks of the synced members pass the new values to a
 * BuffsView on the same object.
 */
#include "arena/buffs_controller.h"

#include <utility>

#include "arena/damage_over_time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "mech/movement_controller.h"
#include "mech/player_mech_controller.h"

namespace arena {

void BuffsController::Publish() {
    // A first slow leaves DirtyMask at 1, so only Slowed is set here; a refresh that changes no
    // value leaves it at 0 and returns early.
    BuffsSyncState& s = _state.Sync;
    const uint64_t changed = s.DirtyMask;
    if (changed == 0) return;
    if (changed & BuffsSyncState::SlowedBit) Slowed.Set(s.Slowed);
    if (changed & BuffsSyncState::PoisonBit) Poison.Set(s.Poison);
    if (changed & BuffsSyncState::DisarmedBit) Disarmed.Set(s.Disarmed);
    if (changed & BuffsSyncState::WoundedBit) Wounded.Set(s.Wounded);
    if (changed & BuffsSyncState::FeatherCountBit) _featherCount.Set(s._featherCount);
    // Without this reset every later Update would set the same fields again.
    s.DirtyMask = 0;
}

void BuffsController::Start() {
    // Works on the settings the template already filled, so a value it doesn't replace stays the
    // template's.
    if (ApplyConfiguration) ApplyConfiguration(_state.Settings);
}

void BuffsController::Update() {
    if (!IsServer()) return;
    // Expiries run on the server only; the Publish after them sends the cleared flags.
    _state.Update(Now());
    Publish();
}

double BuffsController::Now() const { return World().Time(); }

void BuffsController::SetSlowDeBuff() {
    _state.SetSlowDeBuff(Now());
    Publish();
}

void BuffsController::SetPoisonDeBuff(const mech::Attacker& attacker) {
    _state.SetPoisonDeBuff(attacker);
    Publish();
}

void BuffsController::SetFeatheredBuff() {
    _state.SetFeatheredBuff(Now());
    Publish();
}

int16_t BuffsController::SetWoundedDeBuff() {
    int16_t extra = _state.SetWoundedDeBuff(Now());
    Publish();
    return extra;
}

void BuffsController::CheckEndOfDamageOverTime(const void* ended, mech::DamageType type) {
    _state.CheckEndOfDamageOverTime(ended, type);
    Publish();
}

BuffsSurroundings* BuffsController::Surroundings() const {
    return GetGameObject().GetComponentInParent<BuffsSurroundings>(true);
}

bool BuffsController::CarrierActive() const { return GetGameObject().ActiveInHierarchy(); }

mech::PlayerMechController* BuffsController::Mech() const {
    return GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
}

float BuffsController::GetSpeed() const {
    mech::PlayerMechController* hub = Mech();
    // With 0 as the answer a slow still sets its flag and timer on a carrier without movement, and
    // SetSpeed has nothing to change.
    return hub && hub->MovementController ? hub->MovementController->Speed.Get() : 0.0f;
}

// Through the hub, which also keeps a bot's navigation agent at the mech's speed.
void BuffsController::SetSpeed(float speed) {
    if (mech::PlayerMechController* hub = Mech()) hub->SetMovementSpeed(speed);
}

std::unique_ptr<DamageOverTimeLink> BuffsController::CreateDamageOverTime(float damage, mech::DamageType type,
                                                                          float secondsBetweenTicks, int16_t ticks,
                                                                          const mech::Attacker& attacker) {
    // Surroundings take precedence over the template id. A null result from either path makes the
    // state leave the poison flag as it was.
    if (auto* s = Surroundings()) return s->CreateDamageOverTime(damage, type, secondsBetweenTicks, ticks, attacker);
    // Otherwise poison runs as an object of its own that afflicts this carrier.
    if (DamageOverTimeToInstantiate.empty()) return nullptr;
    return StartDamageOverTime(DamageOverTimeToInstantiate, GetGameObject(), damage, type, secondsBetweenTicks, ticks,
                               attacker);
}

namespace {

template <typename Fn>
void WithView(BuffsController& buffs, Fn fn) {
    // Looked up at each change; an object without a view shows nothing.
    if (auto* view = buffs.GetComponent<BuffsView>()) fn(*view);
}

}  // namespace

void BuffsController::OnSlowed(const bool&, const bool& slowed) {
    WithView(*this, [&](BuffsView& v) { v.ShowSlowed(slowed); });
}

void BuffsController::OnPoison(const bool&, const bool& poisoned) {
    WithView(*this, [&](BuffsView& v) { v.ShowPoisoned(poisoned); });
}

void BuffsController::OnFeatherCount(const int16_t&, const int16_t& count) {
    WithView(*this, [&](BuffsView& v) { v.ShowFeathers(count); });
}

}  // namespace arena
