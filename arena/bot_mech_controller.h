#pragma once
// The pilot of one bot mech, on the server. Every `ReactionTime` it picks a
// movement target (the nearest booster item, else an enemy or a box) and a
// shooting target, fires its arms and tail through the mech's weapons,
// dodges, and walks with its navigation agent; without a target it patrols.
// Each bot draws its own temperament when it comes alive, from its World's
// seeded random source, so a seed gives the same match everywhere.
//
// Every line-of-sight and overlap test runs in the bot's own World, which is
// its match's: other matches cannot be seen or hit by construction.

#include <array>
#include <cstdint>
#include <vector>

#include "arena/bot_seams.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/bot_pilot.h"

namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace mech {
class PlayerMechController;
class MovementController;
}  // namespace mech

namespace arena {

class BotsController;
class GrassComponent;

class BotMechController : public engine::Component, public mech::BotPilot {
public:
    static constexpr float kArenaY = 1.08f;
    static constexpr double kStopDelay = 2.0;
    static constexpr float kHighTarget = 2.0f;
    static constexpr float kCriticalLife = 0.3f;
    static constexpr float kDashWallDistance = 8.0f;
    static constexpr int kEvadeTries = 36;

    // Template values (the match's bots all take these).
    float ReactionDistance = 20.0f;
    // The agent stops this far from an enemy it walks to, so it must stay
    // inside the shortest reach of a bot's right arm (3, the melee arms).
    int32_t MinTargetDistance = 2;
    float PatrolTime = 3.0f;
    uint32_t BoxLayer = 1u << 15;
    uint32_t MapDamageLayer = 1u << 16;

    // Temperament, drawn by Initialize.
    float ReactionTime = 0.5f;
    float ShootSpeed = 0.3f;
    int32_t BoosterAdvantageToPersuit = 0;
    int32_t HPAdvantageToPersuit = 0;
    int32_t MinBoostersToPersuit = 0;

    engine::NavMeshAgent* Agent = nullptr;
    mech::PlayerMechController* PlayerMechController = nullptr;
    BotMatch* Match = nullptr;
    BotWeapons* Weapons = nullptr;
    BotsController* Bots = nullptr;

    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Transform> ShootTarget;

    // Draws the temperament and lets the agent walk.
    void Initialize();
    // mech::BotPilot: the weapons' calls while they are in use.
    void SetMoveCapacity(bool canMove) override;
    void SetAimCapacity(bool canAim) override;
    void Dash(const engine::Vector3& direction) override;
    // Stops the bot kStopDelay seconds from now.
    void EndGame();
    bool Stopped() const { return _stopped; }

    // The decision, also run on its own by tests.
    void AssignTargets();
    void CombatBehavior();
    engine::Transform* FindNearestEnemy();
    engine::Transform* FindNearestBox() const;
    bool CheckCriticalHP() const;
    bool CheckAdvantage() const;
    bool TailBehavior(float distance);
    void EvasiveManeuvers();
    void Patrol();

    bool Evading() const { return _evade; }
    bool TargetAimed() const { return _targetAimed; }
    int PatrolIndex() const { return _patrolIndex; }
    const std::array<engine::Vector3, 8>& PatrolPoints() const { return _patrolPoints; }
    // Decisions taken and weapon uses that went off so far (for tests and the soak).
    uint64_t Decisions() const { return _decisions; }
    uint64_t WeaponUses() const { return _weaponUses; }

    void Awake() override;
    void Update() override;

private:
    mech::MovementController* Movement() const;
    GrassComponent* GrassOf(const engine::Transform& mech) const;
    mech::PlayerMechController* MechOf(const engine::Transform* t) const;
    const BotBox* BoxOf(const engine::Transform* t, std::vector<BotBox>& boxes) const;
    uint32_t NetIdOf(const engine::Transform& t) const;
    bool RightArmBehavior(float distance);
    bool LeftArmBehavior(float distance, bool shot);
    void FaceTarget();
    void SendAgent(const engine::Vector3& destination);
    // A damaging zone of this match lies on the straight line.
    bool CrossesHazard(const engine::Vector3& from, const engine::Vector3& to) const;
    bool Blocked(const engine::Vector3& from, const engine::Vector3& to, uint32_t layers,
                 bool triggers) const;
    int16_t OwnBoosters() const;
    // Counts a use that went off.
    bool Fired(bool used);

    std::array<engine::Vector3, 8> _patrolPoints{};
    int16_t _patrolIndex = 0;
    float _reactionTimer = 0.0f;
    float _shootTimer = 0.0f;
    float _patrolTimer = 0.0f;
    bool _evade = false;
    bool _targetAimed = false;
    bool _stopped = false;
    bool _endAsked = false;
    uint64_t _decisions = 0;
    uint64_t _weaponUses = 0;
};

}  // namespace arena
