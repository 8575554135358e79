/*
 * Carries a shot from its setup through its contacts to its impact. SetupCommon records the
 * shooter, team, match and map, and the physics callbacks do nothing before it has run.
 * HandleContact then lets JudgeContact decide whether to damage a mech, end the shot, do both or
 * ignore the contact. MakeImpact creates the object left at the point of impact and hands on the
 * shooter's data if that object carries a Damage too.
 */
#include "arena/damage.h"

#include "arena/raceme_bullet.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "net/network_client.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace arena {

void Damage::Awake() {
    // A body assigned beforehand is kept.
    if (!RigidBodyComponent) RigidBodyComponent = GetComponent<engine::Rigidbody>();
}

// Returns only the extra, not the total: a Percent of 0.2 on a DamagePower of 50 gives 10. The
// shoulder's damage type must be ALL or equal to this object's own; without a shooter, stats or a
// fitting passive the result is 0.
float Damage::GetDamageIncreaseValue() const {
    const mech::PlayerMechController* shooter = PlayerMechController.Get();
    if (!shooter || !shooter->Stats) return 0.0f;
    const auto& shoulder = shooter->Stats->Rules().Shoulder;
    if (!shoulder || shoulder->PassiveType != mech::PassiveType::DAMAGE_INCREASE) return 0.0f;
    if (shoulder->DamageType != mech::DamageType::ALL && shoulder->DamageType != DamageType) return 0.0f;
    return shoulder->Percent * static_cast<float>(DamagePower);
}

mech::DamageRecord Damage::Record() const {
    mech::DamageRecord record;
    // The plain power; the shoulder's increase is not added here.
    record.DamagePower = DamagePower;
    record.GroupType = GroupType;
    record.IsSpecial = IsSpecial;
    record.Critical = Critical;
    record.RaceOfPartMakingDamage = RaceOfPartMakingDamage;
    record.DamageType = DamageType;
    record.HitEffect = HitEffect;
    return record;
}

std::optional<net::Guid> Damage::MatchTag() const {
    auto* identity = GetComponent<net::NetworkIdentity>();
    return identity ? identity->MatchKey() : std::nullopt;
}

void Damage::SetMatchTag(const std::optional<net::Guid>& key) {
    if (auto* identity = GetComponent<net::NetworkIdentity>()) identity->SetMatchKey(key);
}

void Damage::SetupCommon(const mech::BulletSetup& setup) {
    // Opens the contact callbacks, which return early until this is set.
    _setUp = true;
    PlayerNetId.Set(setup.PlayerNetId);
    PlayerMechController = engine::Ref<mech::PlayerMechController>(setup.Shooter);
    RaceOfPartMakingDamage = setup.RaceOfPartMakingDamage;
    Critical = setup.Critical;
    GroupType = setup.DamageGroup;
    auto* match = GetGameObject().GetComponentInParent<mech::MatchScope>(true);
    // Searched from this object upwards, so the object has to sit under its match before setup;
    // with no match found the index is -1.
    MapIndex = match ? match->MapIndex() : -1;
    if (setup.Shooter && setup.Shooter->Stats) _shooterTeam = setup.Shooter->Stats->PlayerTeam.Get();
    // A tag set earlier wins, such as the one MakeImpact gives; the shooter's key only fills a
    // missing one.
    if (!MatchTag() && setup.Shooter) SetMatchTag(setup.Shooter->MatchKey());
}

HitSide Damage::Side() const {
    HitSide side;
    side.MatchKey = MatchTag();
    // A shooter that is gone hits no mech.
    const mech::PlayerMechController* shooter = PlayerMechController.Get();
    if (shooter && shooter->Stats) side.ShooterTeam = shooter->Stats->PlayerTeam.Get();
    side.MapIndex = MapIndex;
    return side;
}

void Damage::OnTriggerEnter(engine::Collider& other) {
    // One physics step can report several contacts, so those arriving after the object was
    // destroyed must be dropped.
    if (!_setUp || Impact || GetGameObject().IsDestroyed()) return;
    HandleContact(other.GetGameObject());
}

void Damage::OnCollisionEnter(engine::Collision& collision) {
    if (!_setUp || Impact || GetGameObject().IsDestroyed() || !collision.HitCollider) return;
    HandleContact(collision.GetGameObject());
}

void Damage::HandleContact(engine::GameObject& other) {
    mech::PlayerMechController* enemy = nullptr;
    switch (JudgeContact(Side(), {DontCollideWithPlayers, DontCollideWithWalls}, other, &enemy)) {
        case ContactVerdict::Ignore: return;
        // Damage alone doesn't end the shot, so it can go on to touch something else.
        case ContactVerdict::Damage: HitMech(*enemy); return;
        case ContactVerdict::DamageAndImpact:
            // The hit is dealt before the shot is ended, because HitMech still reads this object's
            // record, shooter and volley.
            HitMech(*enemy);
            DestroyByTime();
            return;
        case ContactVerdict::Impact: DestroyByTime(); return;
    }
}

void Damage::HitMech(mech::PlayerMechController& target) {
    mech::PlayerMechController* shooter = PlayerMechController.Get();
    // If the shooter is gone the stats reference is empty, but PlayerNetId still names the player
    // who fired.
    target.Stats->Damage(Record(), engine::Ref<mech::Stats>(shooter ? shooter->Stats : nullptr), PlayerNetId.Get());
    if (arena::RacemeBullet* volley = RacemeBullet.Get()) volley->BulletHitted();
}

void Damage::DestroyOverNetwork() {
    // The check makes a repeated call harmless.
    if (!GetGameObject().IsDestroyed()) World().Destroy(&GetGameObject());
}

engine::GameObject* Damage::MakeImpact(const engine::Vector3& position, const engine::Quaternion& rotation,
                                       float damage, int16_t group, float timeToDestroy, float distance, bool spawn) {
    if (BulletImpact.empty()) return nullptr;
    net::NetworkServer* server = Server();
    // Sharing this object's parent lets the impact's own setup find the same MatchScope and so the
    // same MapIndex.
    engine::GameObject* impact = World().Instantiate(BulletImpact, position, rotation, GetTransform().Parent());
    if (!impact) return nullptr;
    // Tagged before SetupBullet and Spawn, so both already see the match the impact belongs to.
    if (auto* identity = impact->GetComponent<net::NetworkIdentity>()) identity->SetMatchKey(MatchTag());
    if (auto* damage_ = impact->GetComponent<Damage>()) {
        mech::BulletSetup setup;
        setup.PlayerNetId = PlayerNetId.Get();
        setup.RaceOfPartMakingDamage = RaceOfPartMakingDamage;
        setup.BulletDamage = damage;
        setup.DamageGroup = group;
        setup.Shooter = PlayerMechController.Get();
        setup.TimeToDestroy = timeToDestroy;
        setup.Distance = distance;
        damage_->SetupBullet(setup);
        // An impact of a shooter that has left keeps the team it shot for.
        if (!damage_->_shooterTeam) damage_->_shooterTeam = _shooterTeam;
    }
    // Spawned last, once its values are set. An impact destroyed during its setup is not spawned,
    // and one without an identity stays local to the server; both are still returned.
    if (spawn && server && impact->GetComponent<net::NetworkIdentity>() && !impact->IsDestroyed())
        server->Spawn(*impact);
    return impact;
}

net::NetworkServer* Damage::Server() const {
    // An object with no server of its own, such as one not yet spawned, borrows the shooter's.
    // With neither the result is null, and MakeImpact then skips the spawn.
    if (Identity() && Identity()->Server()) return Identity()->Server();
    const mech::PlayerMechController* shooter = PlayerMechController.Get();
    auto* identity = shooter ? shooter->GetComponent<net::NetworkIdentity>() : nullptr;
    return identity ? identity->Server() : nullptr;
}

void Damage::OnStopClient() {
    // The client's own copy of the impact, as an effect; none when the
    // connection itself ended and took every object with it.
    net::NetworkClient* client = Identity() ? Identity()->Client() : nullptr;
    if (BulletImpact.empty() || !client || !client->IsConnected()) return;
    ShowImpactOnClient();
}

void Damage::ShowImpactOnClient() {
    // Placed at this object's last pose, with no parent, match tag or setup.
    World().Instantiate(BulletImpact, GetTransform().Position(), GetTransform().Rotation());
}

}  // namespace arena
