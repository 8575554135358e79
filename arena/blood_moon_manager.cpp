/*
 * Runs a circular zone that shrinks towards successive target sizes and hurts mechs outside it.
 * Update drives it: the server deals damage, then either shrinks towards SizeToGo or counts down
 * the pause until StartInterval picks the next target. A client that is not also the server only
 * shrinks its own CurrentSize towards the synchronised target. CurrentSize is the radius that
 * damage uses, while the area's scale eases towards it. Shrinking waits for Active, which
 * StartDamageAreaZone sets.
 */
#include "arena/blood_moon_manager.h"

#include <algorithm>
#include <cmath>

#include "arena/match_manager.h"
#include "config/developper_settings.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/network_identity.h"

namespace arena {

namespace {

// Without a settings instance the zone is not held. While it is held, Update stops shrinking,
// pauses and damage alike.
bool ZoneHeld() {
    const auto* settings = config::DevelopperSettings::Instance();
    return settings && settings->HideFinalAreaDamage;
}

}  // namespace

engine::Transform& BloodMoonManager::Area() const {
    if (engine::Transform* area = AreaTransform.Get())
        return *area;
    return GetTransform();
}

void BloodMoonManager::StartDamageAreaZone(const net::Guid& matchKey, MatchManager& manager) {
    if (auto* identity = GetComponent<net::NetworkIdentity>())
        identity->SetMatchKey(matchKey);
    _matchManager = &manager;
    Active.Set(true);
}

void BloodMoonManager::StopArea(float secondsToWait, float newAcceleration) {
    // Truncation can leave a last bit to shrink: at 41.7 the target becomes 41, and the wait
    // counts down only once that size is reached. The schedule position stays, so the next stop
    // follows as usual.
    SizeToGo.Set(static_cast<int32_t>(std::trunc(CurrentSize)));
    IntervalTime = secondsToWait;
    Acceleration.Set(newAcceleration);
}

void BloodMoonManager::SetNextSize(float size) {
    float a = Acceleration.Get();
    // The share of the gap closed per call: at 0.25 a scale of 60 with size 56 becomes 59. A
    // non-finite value counts as 1, which jumps straight to the size.
    a = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0f;
    engine::Transform& area = Area();
    const engine::Vector3 old = area.LocalScale();
    const engine::Vector3 target{size, size, kAreaDepth};
    area.SetLocalScale({old.x + (target.x - old.x) * a, old.y + (target.y - old.y) * a,
                        old.z + (target.z - old.z) * a});
}

void BloodMoonManager::Start() {
    // A client knows only the synchronised target, so it starts one unit above and shrinks the
    // rest itself: target 30 starts at 31.
    if (!IsServer() && IsClient())
        CurrentSize = static_cast<float>(SizeToGo.Get()) + 1.0f;
    SetNextSize(CurrentSize);
}

void BloodMoonManager::Shrink() {
    CurrentSize -= kShrinkPerSecond * World().DeltaTime();
    SetNextSize(CurrentSize);
}

void BloodMoonManager::Update() {
    if (!Active.Get() || ZoneHeld())
        return;
    if (IsClient() && !IsServer()) {
        if (CurrentSize > kClosedSize && CurrentSize > static_cast<float>(SizeToGo.Get()))
            Shrink();
        return;
    }
    // Before the Closed test, so a fully closed zone goes on dealing damage.
    DamageMechsOutside();
    if (Closed())
        return;
    if (CurrentSize > static_cast<float>(SizeToGo.Get())) {
        Shrink();
        return;
    }
    IntervalTime -= World().DeltaTime();
    if (IntervalTime <= 0.0f)
        StartInterval();
}

void BloodMoonManager::DamageMechsOutside() {
    MatchManager* manager = _matchManager.Get();
    if (!manager)
        return;
    const float percent = Area().GetGameObject().GetComponent<BloodMoonArea>()
                              ? Area().GetGameObject().GetComponent<BloodMoonArea>()->DamagePercent
                              : BloodMoonArea().DamagePercent;
    // The safe ground shrinks with the zone. The mech's own rule spaces the hits.
    for (auto* mech : manager->GetGameObject().GetComponentsInChildren<mech::PlayerMechController>()) {
        if (!mech->Stats || mech->MatchId != manager->MatchId || mech->Stats->IsDead.Get())
            continue;
        if (OutsideSafeGround(mech->GetTransform().Position()))
            mech->Stats->MapZoneDamage(percent);
    }
}

bool BloodMoonManager::OutsideSafeGround(const engine::Vector3& point) const {
    const engine::Vector3 centre = GetTransform().Position();
    const float dx = point.x - centre.x, dz = point.z - centre.z;
    // Squared lengths avoid a root; a mech exactly on the edge is not outside.
    return dx * dx + dz * dz > CurrentSize * CurrentSize;
}

void BloodMoonManager::StartInterval() {
    if (_currentPosition < static_cast<int32_t>(StopPositions.size())) {
        SizeToGo.Set(StopPositions[static_cast<size_t>(_currentPosition)]);
        IntervalTime = static_cast<size_t>(_currentPosition) < TimesToWait.size()
                           ? TimesToWait[static_cast<size_t>(_currentPosition)]
                           : 0.0f;
        ++_currentPosition;
        return;
    }
    // Once the stops are used up, the target 2 lies below kClosedSize 2.5, so the zone shrinks
    // until Closed holds and no further interval starts.
    SizeToGo.Set(kFinalSize);
}

}  // namespace arena
