#pragma once
// Fires a mech's weapons, human or bot: the right arm (paid with energy,
// limited by a cooldown), the left arm (paid by refilling it with damage
// dealt) and the tail skill (dash, immunity, launch, stealth or jump).
//
// The owner's client turns a released attack stick into a command; the server
// alone checks it at the boundary (mech/weapon_command_checks.h), repeats the
// use test, consumes the cost and runs the burst as a timed routine that
// creates the projectiles (mech/weapon_projectile.h). Bots call the server
// entry points directly. Effects reach every client through client calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/scene/ref.h"
#include "mech/catalogue_entries.h"
#include "mech/weapon_projectile.h"
#include "net/networked_component.h"
#include "net/remote_call.h"
#include "net/synced.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace mech {

class MovementController;
class PlayerMechController;
class ShooterController;
class Stats;

// What a client shows of the weapons: animations, effects, charge indicators.
class WeaponsView {
public:
    virtual ~WeaponsView() = default;
    virtual void ShootEffect(ShooterController&) {}
    virtual void ShootSkillEffect(ShooterController&) {}
    virtual void TailEffect(ShooterController&, bool /*active*/) {}
    virtual void TailEffectAndAnimation(ShooterController&, bool /*active*/, bool /*animationActive*/) {}
    virtual void SpecialTailEffect(ShooterController&, bool /*active*/) {}
    // Owner's client only: the charge indicators.
    virtual void ChargeCountChanged(ShooterController&, int16_t /*oldValue*/, int16_t /*newValue*/) {}
};

// The aim of the owner's client as the weapons read it when a stick is
// released: the marker's kind, where it was put and the aim arrow.
class WeaponAim {
public:
    enum class MarkerType : int32_t { DIRECTION = 0, AREA = 1 };
    virtual ~WeaponAim() = default;
    virtual MarkerType GetMarkType() const = 0;
    virtual engine::Vector3 GetLastMarkPosition() const = 0;
    virtual engine::Quaternion AimRotation() const = 0;
    virtual float AttackArea() const = 0;
    // The marker stands on usable ground.
    virtual bool ValidPosition() const = 0;
};

class ShooterController : public net::NetworkedComponent {
public:
    static constexpr float kRightArmEnergyCost = 30.0f;
    static constexpr float kTimeToShot = 0.01f;
    // The clocks stop a little below this.
    static constexpr float kClockFloor = -2.0f;
    // The target search's own margin beyond a weapon's reach; also how far
    // beyond its reach a positioned use may be sent.
    static constexpr float kReachMargin = 2.0f;
    static constexpr int16_t kChargesForCritical = 3;

    // Blocks the line of fire; walls by default.
    uint32_t WallLayer = 1u << 8;
    // What a tail's point must stand on.
    uint32_t FloorLayer = 1u << 0;

    net::Synced<float> FireRate{this, "FireRate"};
    net::Synced<float> TailCooldown{this, "TailCooldown"};
    net::Synced<int16_t> ChargeCount{this, "ChargeCount", &ShooterController::UpdateChargeCount};

    // The muzzle: projectiles start from it and take its rotation as the aim.
    engine::Transform* LaunchPosition = nullptr;
    std::string LaunchPositionPath;
    mech::PlayerMechController* PlayerMechController = nullptr;
    engine::Ref<engine::Transform> CurrentTarget;

    // Set up by the mech's set-up on the server; clients read the entries the
    // mech was built from.
    std::shared_ptr<const mech::RightArm> RightArm;
    std::shared_ptr<const mech::LeftArm> LeftArm;
    std::shared_ptr<const mech::Tail> Tail;
    CustomInfoRef RightArmInfo, LeftArmInfo, TailInfo;

    void SetWeapons(std::shared_ptr<const mech::RightArm> rightArm, std::shared_ptr<const mech::LeftArm> leftArm,
                    std::shared_ptr<const mech::Tail> tail);
    const mech::RightArm* RightArmEntry() const;
    const mech::LeftArm* LeftArmEntry() const;
    const mech::Tail* TailEntry() const;

    // ---- use tests (both sides) ----
    bool CanUseRightArm() const;
    bool CanUseLeftArm() const;
    bool CanUseTail() const;
    bool CanAimTarget(const WeaponPart& part, const engine::Transform& target) const;
    float CalculateDamage(const WeaponPart& part) const;

    // ---- owner's client: a released stick ----
    void UseRightArm(bool aiming);
    void UseLeftArm(bool aiming);
    void UseTail(bool aiming);
    // Network identity number of the chosen target, 0 for none.
    uint32_t TargetNearestEnemy(float minDistance, float maxDistance);
    // A volley's projectile arriving at its owner's client.
    void SyncBullet(HeldProjectile& bullet);

    // ---- server ----
    bool ServerUseRightArm(uint32_t objectId);
    bool ServerUseRightArmToDirection(const engine::Quaternion& direction);
    bool ServerUseRightArmToPosition(const engine::Vector3& position);
    bool ServerUseLeftArm(uint32_t objectId);
    bool ServerUseLeftArmToDirection(const engine::Quaternion& direction);
    bool ServerUseLeftArmToPosition(const engine::Vector3& position);
    bool ServerUseTail(uint32_t objectId);
    bool ServerUseTailNotId();
    bool ServerUseTailManual(const engine::Quaternion& direction);
    bool ServerUseTailToPosition(const engine::Vector3& position);
    void SetTargetOnServer(uint32_t objectId);
    void SetAimCapacity(bool canAim);
    void ApplyImmunity(float time);
    // One charge, earned by a volley that hit.
    void AddCharge();
    // The server's judgement of a tail's point: on this match's floor, not on
    // a wall. Bots' points are judged the same way.
    bool TailPointOnFloor(const engine::Vector3& point) const;

    // ---- commands ----
    void CmdUseRightArm(uint32_t objectId) { kCmdUseRightArm.Send(*this, objectId); }
    void CmdUseRightArmToDirection(const engine::Quaternion& d) { kCmdUseRightArmToDirection.Send(*this, d); }
    void CmdUseRightArmToPosition(const engine::Vector3& p) { kCmdUseRightArmToPosition.Send(*this, p); }
    void CmdUseLeftArm(uint32_t objectId) { kCmdUseLeftArm.Send(*this, objectId); }
    void CmdUseLeftArmToDirection(const engine::Quaternion& d) { kCmdUseLeftArmToDirection.Send(*this, d); }
    void CmdUseLeftArmToPosition(const engine::Vector3& p) { kCmdUseLeftArmToPosition.Send(*this, p); }
    void CmdUseTail(uint32_t objectId) { kCmdUseTail.Send(*this, objectId); }
    void CmdUseTailNotId() { kCmdUseTailNotId.Send(*this); }
    void CmdUseTailManual(const engine::Quaternion& d) { kCmdUseTailManual.Send(*this, d); }
    void CmdUseTailToPosition(const engine::Vector3& p) { kCmdUseTailToPosition.Send(*this, p); }
    void CmdUseTailEffectAndAnimation(bool active, bool animationActive) {
        kCmdUseTailEffectAndAnimation.Send(*this, active, animationActive);
    }

    // ---- client calls ----
    void RpcShootEffect() { kRpcShootEffect.Send(*this); }
    void RpcShootSkillEffect() { kRpcShootSkillEffect.Send(*this); }
    void RpcUseTailEffect(bool active) { kRpcUseTailEffect.Send(*this, active); }
    void RpcUseTailEffectAndAnimation(bool active, bool animationActive, bool inLocalClient) {
        kRpcUseTailEffectAndAnimation.Send(*this, active, animationActive, inLocalClient);
    }
    void RpcUseSpecialTailEffect(bool active) { kRpcUseSpecialTailEffect.Send(*this, active); }
    // The landing effect of a jump, on the owner's client (then sent on).
    void UseTailEffectAndAnimation(bool active, bool animationActive);

    // Bursts and tail routines running now (each ends by itself).
    int RunningRoutines() const { return _runningRoutines; }
    float RecoverTime() const { return _recoverTime; }

    void Awake() override;
    void Update() override;

    static const net::Command<ShooterController, uint32_t> kCmdUseRightArm;
    static const net::Command<ShooterController, engine::Quaternion> kCmdUseRightArmToDirection;
    static const net::Command<ShooterController, engine::Vector3> kCmdUseRightArmToPosition;
    static const net::Command<ShooterController, uint32_t> kCmdUseLeftArm;
    static const net::Command<ShooterController, engine::Quaternion> kCmdUseLeftArmToDirection;
    static const net::Command<ShooterController, engine::Vector3> kCmdUseLeftArmToPosition;
    static const net::Command<ShooterController, uint32_t> kCmdUseTail;
    static const net::Command<ShooterController> kCmdUseTailNotId;
    static const net::Command<ShooterController, engine::Quaternion> kCmdUseTailManual;
    static const net::Command<ShooterController, engine::Vector3> kCmdUseTailToPosition;
    static const net::Command<ShooterController, bool, bool> kCmdUseTailEffectAndAnimation;
    static const net::ClientCall<ShooterController> kRpcShootEffect;
    static const net::ClientCall<ShooterController> kRpcShootSkillEffect;
    static const net::ClientCall<ShooterController, bool> kRpcUseTailEffect;
    static const net::ClientCall<ShooterController, bool, bool, bool> kRpcUseTailEffectAndAnimation;
    static const net::ClientCall<ShooterController, bool> kRpcUseSpecialTailEffect;

private:
    enum class Arm : uint8_t { Right, Left };
    enum class AimKind : uint8_t { Target, Direction, Position };
    struct Shot {
        Arm Which = Arm::Right;
        AimKind Aim = AimKind::Target;
        engine::Quaternion Direction{1.0f, 0.0f, 0.0f, 0.0f};
        engine::Vector3 Position{0.0f};
        bool Critical = false;
    };

    // Counts a routine from its start to its end, however it ends.
    struct RunningRoutine {
        explicit RunningRoutine(int& count) : Count(count) { ++Count; }
        ~RunningRoutine() { --Count; }
        int& Count;
    };

    // The owner's use of an arm that passed its use test.
    void UseArm(Arm which, const WeaponPart& part, bool aiming);
    bool ServerUseArm(const char* operation, Shot shot, uint32_t objectId);
    bool ServerStartTail(const char* operation, AimKind aim, uint32_t objectId, const engine::Quaternion& direction,
                         const engine::Vector3& position);
    engine::Routine Burst(std::shared_ptr<const WeaponPart> part, Shot shot);
    engine::Routine TailRoutine(std::shared_ptr<const mech::Tail> tail, AimKind aim, engine::Quaternion direction);
    engine::Routine TailToPosition(std::shared_ptr<const mech::Tail> tail, engine::Vector3 position);
    engine::Routine Immunity(float immunityTime);
    // Hands aim (and the muzzle) back once no burst is recovering.
    bool Recovered() const;
    void EndOfUse(bool giveControlBack);

    // Projectile creation.
    void RightArmBullet(bool critical);
    void RightArmBulletToPosition(const engine::Vector3& position);
    void LeftArmBullet();
    void LeftArmBulletToPosition(const engine::Vector3& position);
    void TailBullet();
    void BulletToPosition(const WeaponPart& part, const engine::Vector3& position);
    engine::GameObject* CreateProjectile(const WeaponPart& part, const engine::Vector3& position,
                                         const engine::Quaternion& rotation, float damage, float timeToDestroy,
                                         float distance, bool critical);
    float RangeToCurrentTarget(const WeaponPart& part) const;
    void AimAt(const engine::Vector3& point);
    void ResetLaunchRotation();
    uint32_t ShooterIdentity() const;
    void StartDash();
    void JumpToPosition(const engine::Vector3& position, float flightDuration);

    bool CanFire() const;
    bool Controllable() const;
    bool IsBot() const;
    mech::Stats* OwnStats() const;
    MovementController* Movement() const;
    WeaponAim* Aim() const;
    bool PassesThroughWalls(const std::string& bulletTemplate) const;
    engine::Vector3 MechPosition() const;

    void HandleCmdUseRightArm(uint32_t objectId);
    void HandleCmdUseRightArmToDirection(engine::Quaternion direction);
    void HandleCmdUseRightArmToPosition(engine::Vector3 position);
    void HandleCmdUseLeftArm(uint32_t objectId);
    void HandleCmdUseLeftArmToDirection(engine::Quaternion direction);
    void HandleCmdUseLeftArmToPosition(engine::Vector3 position);
    void HandleCmdUseTail(uint32_t objectId);
    void HandleCmdUseTailNotId();
    void HandleCmdUseTailManual(engine::Quaternion direction);
    void HandleCmdUseTailToPosition(engine::Vector3 position);
    void HandleCmdUseTailEffectAndAnimation(bool active, bool animationActive);
    void HandleRpcShootEffect();
    void HandleRpcShootSkillEffect();
    void HandleRpcUseTailEffect(bool active);
    void HandleRpcUseTailEffectAndAnimation(bool active, bool animationActive, bool inLocalClient);
    void HandleRpcUseSpecialTailEffect(bool active);
    void UpdateChargeCount(const int16_t& oldValue, const int16_t& newValue);

    float _timeToShot = kTimeToShot;
    float _recoverTime = 0.0f;
    int32_t _syncBulletsCount = -1;
    std::vector<engine::Ref<engine::GameObject>> SyncBullets;
    int _runningRoutines = 0;
};

inline const net::Command<ShooterController, uint32_t> ShooterController::kCmdUseRightArm{
    "CmdUseRightArm", &ShooterController::HandleCmdUseRightArm};
inline const net::Command<ShooterController, engine::Quaternion> ShooterController::kCmdUseRightArmToDirection{
    "CmdUseRightArmToDirection", &ShooterController::HandleCmdUseRightArmToDirection};
inline const net::Command<ShooterController, engine::Vector3> ShooterController::kCmdUseRightArmToPosition{
    "CmdUseRightArmToPosition", &ShooterController::HandleCmdUseRightArmToPosition};
inline const net::Command<ShooterController, uint32_t> ShooterController::kCmdUseLeftArm{
    "CmdUseLeftArm", &ShooterController::HandleCmdUseLeftArm};
inline const net::Command<ShooterController, engine::Quaternion> ShooterController::kCmdUseLeftArmToDirection{
    "CmdUseLeftArmToDirection", &ShooterController::HandleCmdUseLeftArmToDirection};
inline const net::Command<ShooterController, engine::Vector3> ShooterController::kCmdUseLeftArmToPosition{
    "CmdUseLeftArmToPosition", &ShooterController::HandleCmdUseLeftArmToPosition};
inline const net::Command<ShooterController, uint32_t> ShooterController::kCmdUseTail{
    "CmdUseTail", &ShooterController::HandleCmdUseTail};
inline const net::Command<ShooterController> ShooterController::kCmdUseTailNotId{
    "CmdUseTailNotId", &ShooterController::HandleCmdUseTailNotId};
inline const net::Command<ShooterController, engine::Quaternion> ShooterController::kCmdUseTailManual{
    "CmdUseTailManual", &ShooterController::HandleCmdUseTailManual};
inline const net::Command<ShooterController, engine::Vector3> ShooterController::kCmdUseTailToPosition{
    "CmdUseTailToPosition", &ShooterController::HandleCmdUseTailToPosition};
inline const net::Command<ShooterController, bool, bool> ShooterController::kCmdUseTailEffectAndAnimation{
    "CmdUseTailEffectAndAnimation", &ShooterController::HandleCmdUseTailEffectAndAnimation};
inline const net::ClientCall<ShooterController> ShooterController::kRpcShootEffect{
    "RpcShootEffect", &ShooterController::HandleRpcShootEffect};
inline const net::ClientCall<ShooterController> ShooterController::kRpcShootSkillEffect{
    "RpcShootSkillEffect", &ShooterController::HandleRpcShootSkillEffect};
inline const net::ClientCall<ShooterController, bool> ShooterController::kRpcUseTailEffect{
    "RpcUseTailEffect", &ShooterController::HandleRpcUseTailEffect};
inline const net::ClientCall<ShooterController, bool, bool, bool> ShooterController::kRpcUseTailEffectAndAnimation{
    "RpcUseTailEffectAndAnimation", &ShooterController::HandleRpcUseTailEffectAndAnimation};
inline const net::ClientCall<ShooterController, bool> ShooterController::kRpcUseSpecialTailEffect{
    "RpcUseSpecialTailEffect", &ShooterController::HandleRpcUseSpecialTailEffect};

}  // namespace mech
