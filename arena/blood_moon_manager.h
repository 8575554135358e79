#pragma once
// The blood moon of a free-for-all: a damaging area centred on the match that
// shrinks in steps with pauses between them. The server keeps the schedule;
// clients follow the synchronised target size with their own frame clock.

#include <cstdint>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "net/guid.h"
#include "net/networked_component.h"
#include "net/synced.h"

namespace arena {

class MatchManager;

class BloodMoonManager : public net::NetworkedComponent {
public:
    static constexpr float kClosedSize = 2.5f;
    static constexpr int32_t kFinalSize = 2;
    static constexpr float kShrinkPerSecond = 2.0f;
    static constexpr float kAreaDepth = 3.6f;

    net::Synced<bool> Active{this, "Active"};
    net::Synced<int32_t> SizeToGo{this, "SizeToGo"};
    net::Synced<float> Acceleration{this, "Acceleration", nullptr, 1.0f};

    // Template values.
    float IntervalTime = 10.0f;
    float CurrentSize = 60.0f;
    std::vector<int32_t> StopPositions;
    std::vector<float> TimesToWait;
    // The damaging area whose scale shows the size; the zone's own object when unset.
    engine::Ref<engine::Transform> AreaTransform;

    void StartDamageAreaZone(const net::Guid& matchKey, MatchManager& manager);
    // Freezes the zone at its current size for `secondsToWait`.
    void StopArea(float secondsToWait, float newAcceleration);
    void SetNextSize(float size);

    void Start() override;
    void Update() override;

    int32_t CurrentPosition() const { return _currentPosition; }
    bool Closed() const { return CurrentSize <= kClosedSize; }
    // The point lies in the damaging area: beyond the zone's size from its
    // centre, on the ground plane.
    bool OutsideSafeGround(const engine::Vector3& point) const;

private:
    void StartInterval();
    void Shrink();
    void DamageMechsOutside();
    engine::Transform& Area() const;

    engine::Ref<MatchManager> _matchManager;
    int32_t _currentPosition = 0;
};

// The damaging area's share of a mech's maximum life per hit (template value).
class BloodMoonArea : public engine::Component {
public:
    float DamagePercent = 0.05f;
};

}  // namespace arena
