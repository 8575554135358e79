#pragma once
// The Quorl collection: tokens lying in the arena that mechs gather. The
// server counts each mech's tokens and tells only its owner; a token glides
// into the mech that took it on the clients and goes away shortly after.
//
// How tokens come into a match and who wins are this game's own rules
// (assets/maps/README.md): QuorlSpawner puts a token on every free box point
// of the match's map at intervals, a destroyed mech drops what it carried,
// and QuorlRules decide the end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/mech_boosters.h"
#include "net/guid.h"
#include "net/networked_component.h"
#include "net/remote_call.h"

namespace engine {
class Collider;
class Transform;
class World;
}  // namespace engine

namespace mech {
class PlayerMechController;
}

namespace net {
class NetworkServer;
}

namespace arena {

// Template id of a token.
inline constexpr const char* kQuorlTemplate = "arena/quorl";

// Server: builds a token at the pose under `parent`, with the match key, and
// spawns it through `server` when there is one (a world outside any network
// keeps it local). nullptr (logged) when the template cannot be built.
engine::GameObject* CreateQuorlToken(engine::World& world, const std::string& templateId,
                                     const engine::Vector3& position, const engine::Quaternion& rotation,
                                     const std::optional<net::Guid>& matchKey, engine::Transform* parent,
                                     net::NetworkServer* server);

// The token count of one mech (every mech carries one).
class QuorlController : public net::NetworkedComponent, public mech::MechQuorl {
public:
    uint16_t Quorl = 0;  // server only
    std::string QuorlPrefab = kQuorlTemplate;
    mech::PlayerMechController* PlayerMechController = nullptr;
    // The owner's client: the total last told, which its match screen shows.
    uint16_t ShownCount = 0;
    int CountEffects = 0;

    // Server. The count saturates at its largest value.
    void AddQuorl(uint16_t count);
    // Server: one token at the mech's pose, in its match.
    void DropQuorl();
    // Server, at death (the mech's death hook): one token per token carried,
    // where the mech fell; the count goes to 0. Runs once.
    void DropCarriedQuorl() override;
    void TargetUpdateQuorlCount(uint16_t total) { kTargetUpdateQuorlCount.Send(*this, total); }

    void Awake() override;

    static const net::TargetCall<QuorlController, uint16_t> kTargetUpdateQuorlCount;

private:
    bool Decides() const { return IsServer() || !IsClient(); }
    void HandleTargetUpdateQuorlCount(uint16_t total);
    bool _dropped = false;
};

inline const net::TargetCall<QuorlController, uint16_t> QuorlController::kTargetUpdateQuorlCount{
    "TargetUpdateQuorlCount", &QuorlController::HandleTargetUpdateQuorlCount};

// One token.
class QuorlItem : public net::NetworkedComponent {
public:
    static constexpr double kActivateDelay = 0.1;
    // Untaken, it goes this long after it became takeable.
    static constexpr double kLifetime = 15.0;
    // Taken, it stays this long so the clients see it glide in.
    static constexpr double kGoneAfterTaken = 1.5;
    static constexpr float kGlideFraction = 0.1f;

    bool Active = false;
    // The match the token belongs to; a mech of another match never takes it.
    std::optional<net::Guid> MatchKey;
    // The mech it glides into (clients).
    engine::Ref<engine::Transform> Target;
    int OutTriggers = 0;  // times the "Out" animation was asked for

    void DestroyQuorl(double delaySeconds = 0.0);

    void Start() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    bool Decides() const { return IsServer() || !IsClient(); }
    void TakenBy(engine::Collider& other);
};

// Spins a token's model (degrees per second about each axis).
class QuorlRotation : public engine::Component {
public:
    float XSpeed = 0.0f;
    float YSpeed = 90.0f;
    float ZSpeed = 0.0f;
    void Update() override;
};

// Puts a token on each box point of the match's map that has none, every
// `Interval` seconds from `FirstDelay` on. Lives on the match object.
class QuorlSpawner : public engine::Component {
public:
    net::NetworkServer* Server = nullptr;
    double FirstDelay = 1.0;
    double Interval = 6.0;
    std::string TokenTemplate = kQuorlTemplate;
    std::optional<net::Guid> MatchKey;
    // Box points of the match's map.
    std::vector<engine::Ref<engine::Transform>> Points;

    // Starts placing; call once the match starts.
    void Begin();
    void PlaceTokens();
    int LiveTokens() const;

private:
    std::vector<engine::Ref<engine::GameObject>> _tokens;  // one slot per point
};

// The winning rule of the collection. A free-for-all ends when one mech has
// `TargetCount` tokens, a team match when one team together has
// `TeamTargetCount`; either ends when `TimeLimit` seconds have run, the most
// tokens winning.
struct QuorlRules {
    uint16_t TargetCount = 10;
    uint16_t TeamTargetCount = 20;
    float TimeLimit = 180.0f;

    // Free for all: the match ends now.
    bool SingleEnds(const std::vector<uint16_t>& counts, float matchTime) const;
    // Teams 0 and 1: the winner once the match ends, else none. A tie at the
    // time limit goes to team 1, as when both teams of a last-standing match
    // fall at once.
    std::optional<uint16_t> TeamWinner(uint32_t team0, uint32_t team1, float matchTime) const;
};

// Makes "QuorlController", "QuorlItem" and "QuorlRotation" ("xSpeed",
// "ySpeed", "zSpeed") available to templates. Safe to call more than once.
void RegisterQuorlComponents();

}  // namespace arena
