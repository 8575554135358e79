/*
 * Binds the rules engine in _rules to the network, the scene and the client's display. Changes of
 * state run in _rules, which writes them to its Sync copy and flags each one in DirtyMask; Publish
 * then moves the flagged fields into the synced members, so a call that changes state has to end
 * in Publish to be seen at once. Regenerated energy is the exception, and goes out at spaced
 * intervals. Questions and orders for the rest of the mech go to a StatsSurroundings, and client
 * calls and value hooks go to a StatsView; both are looked up at each use and may be absent.
 */
#include "mech/stats.h"

#include <exception>
#include <utility>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/stats_surroundings.h"
#include "mech/stats_view.h"

namespace mech {

// Sends only what changed since the last call. With LifeBit and IsDeadBit set, for example, two
// members are written and the other twelve are left untouched.
void Stats::Publish() {
    StatsSyncState& s = _rules.Sync;
    const uint64_t changed = s.DirtyMask;
    if (changed == 0) return;
    using B = StatsSyncState;
    if (changed & B::PlayerTeamBit) PlayerTeam.Set(s.PlayerTeam);
    if (changed & B::NameBit) Name.Set(s.Name);
    if (changed & B::CurrentPlayerNumberBit) CurrentPlayerNumber.Set(s.CurrentPlayerNumber);
    if (changed & B::CurrentKillerCountBit) CurrentKillerCount.Set(s.CurrentKillerCount);
    if (changed & B::PlayerNetIdBit) PlayerNetId.Set(s.PlayerNetId);
    if (changed & B::VorpelInfoBit) VorpelInfo.Set(s.VorpelInfo);
    if (changed & B::IsDeadBit) IsDead.Set(s.IsDead);
    if (changed & B::LifeBit) Life.Set(s.Life);
    if (changed & B::MaxLifeBit) MaxLife.Set(s.MaxLife);
    if (changed & B::CurrentMMRBit) CurrentMMR.Set(s.CurrentMMR);
    if (changed & B::EnergyBit) Energy.Set(s.Energy);
    if (changed & B::MaxEnergyBit) MaxEnergy.Set(s.MaxEnergy);
    if (changed & B::SkillEnergyLevelBit) SkillEnergyLevel.Set(s.SkillEnergyLevel);
    if (changed & B::DamageToRechargeLeftArmBit) DamageToRechargeLeftArm.Set(s.DamageToRechargeLeftArm);
    // Cleared only after the copies above. A bit left set would make the next call write its field
    // again, and would make Update take old energy for a pending change.
    s.DirtyMask = 0;
}

// Without a configuration callback the rules receive null and no settings at all. With one, the
// struct is filled with the present values first, so the callback needs to write only what it
// overrides.
void Stats::Start() {
    if (!ApplyConfiguration) {
        _rules.Start(nullptr);
        return;
    }
    // A key the configuration lacks keeps the template's value.
    StatsSettings settings;
    settings.BoosterLifeToRecover = _rules.BoosterLifeToRecover;
    settings.TimeToRecover = _rules.TimeToRecover;
    settings.BoosterBoxFactor = StatsRules::BOOSTER_BOX_FACTOR;
    ApplyConfiguration(settings);
    _rules.Start(&settings);
}

// Runs on the server for a living mech only; a dead one neither regenerates nor publishes from
// here.
void Stats::Update() {
    if (!IsServer() || _rules.IsDead()) return;
    // Must be read before ServerUpdate, which may set the same bit. A bit already set means energy
    // changed for another reason since the last Publish, and that change has to go out now instead
    // of being held back with the regeneration.
    const bool energyPending = (_rules.Sync.DirtyMask & StatsSyncState::EnergyBit) != 0;
    _rules.ServerUpdate(World().DeltaTime());
    if (!energyPending) HoldRegeneration();
    Publish();
}

// Takes the energy change of this tick away from the Publish that follows and sends it itself when
// the interval has passed. Other bits stay set, so a change of life in the same tick is still
// published without delay.
void Stats::HoldRegeneration() {
    StatsSyncState& s = _rules.Sync;
    if ((s.DirtyMask & StatsSyncState::EnergyBit) == 0) return;
    // The server's own checks read the value at once; only its publication waits. A regeneration
    // sent every frame would be most of a match's traffic.
    s.DirtyMask &= ~uint64_t{StatsSyncState::EnergyBit};
    Energy.Raw() = s.Energy;
    const double now = World().Time();
    constexpr double kSlack = 1e-6;
    // Energy above its maximum is sent at every change, whatever the clock says. The slack lets a
    // gap that rounding left a fraction of a microsecond short count as a full interval; otherwise
    // the send would slip by one more frame.
    if (s.Energy > s.MaxEnergy || now - _regenerationPublishedAt + kSlack >= kEnergyRegenerationPublishInterval) {
        Energy.MarkChanged();
        _regenerationPublishedAt = now;
    }
}

void Stats::SetupStats(int16_t hp, int16_t speed, int16_t skill, int16_t morale, int16_t damageToRechargeLeftArm,
                       std::shared_ptr<const mech::Shoulder> shoulder) {
    _rules.SetupStats(hp, speed, skill, morale, damageToRechargeLeftArm, std::move(shoulder));
    Publish();
}

// An attacker that no longer exists gives null pointers and id 0 but keeps shooterNetId, so the
// hit can still be applied. The result points into the attacker's live object and is meant for the
// current call, not for storing.
Attacker Stats::Resolve(const engine::Ref<Stats>& attacker, uint32_t shooterNetId) const {
    Stats* stats = attacker.Get();
    if (stats == nullptr) return Attacker{nullptr, nullptr, nullptr, 0, shooterNetId};
    return Attacker{stats, &stats->_rules, stats->GetComponent<MechBuffs>(), stats->NetId(), shooterNetId};
}

void Stats::Damage(const DamageRecord& damage, engine::Ref<Stats> attacker, uint32_t shooterNetId) {
    Attacker resolved = Resolve(attacker, shooterNetId);
    _rules.Damage(damage, resolved);
    Publish();
    // A hit changes the attacker too: skill charge, stolen life, a kill.
    if (resolved.Component != nullptr && resolved.Component != this) resolved.Component->Publish();
}

void Stats::DOT(const DamageOverTimeTick& dot, engine::Ref<Stats> attacker, uint32_t shooterNetId) {
    Attacker resolved = Resolve(attacker, shooterNetId);
    _rules.DOT(dot, resolved);
    Publish();
    if (resolved.Component != nullptr && resolved.Component != this) resolved.Component->Publish();
}

void Stats::DirectDamage(int16_t amount) {
    _rules.DirectDamage(amount);
    Publish();
}

void Stats::MapZoneDamage(float damagePercent) {
    _rules.MapZoneDamage(damagePercent);
    Publish();
}

void Stats::Heal(int16_t amount) {
    _rules.Heal(amount);
    Publish();
}

void Stats::AddSkillEnergy(int16_t amount) {
    _rules.AddSkillEnergy(amount);
    Publish();
}

void Stats::UpdateBoosterPlusStats(int16_t boosterCount) {
    _rules.UpdateBoosterPlusStats(boosterCount);
    Publish();
}

// Does not publish: any field this changes in Sync waits for the next Publish.
void Stats::TimeToOutOfCombat() { _rules.TimeToOutOfCombat(); }

void Stats::SetLivingState(bool penalized) {
    _rules.SetLivingState(penalized);
    Publish();
}

// This setter and those below write through Sync, so that the rules and the synced member hold the
// same value. Setting the member directly would leave the rules with the old one.
void Stats::SetNetworkPlayerTeam(int16_t v) {
    _rules.Sync.SetNetworkPlayerTeam(v);
    Publish();
}
void Stats::SetNetworkName(std::string v) {
    _rules.Sync.SetNetworkName(std::move(v));
    Publish();
}
void Stats::SetNetworkCurrentPlayerNumber(uint16_t v) {
    _rules.Sync.SetNetworkCurrentPlayerNumber(v);
    Publish();
}
void Stats::SetNetworkPlayerNetId(uint32_t v) {
    _rules.Sync.SetNetworkPlayerNetId(v);
    Publish();
}
void Stats::SetNetworkVorpelInfo(VorpelInfoRef v) {
    _rules.Sync.SetNetworkVorpelInfo(std::move(v));
    Publish();
}
void Stats::SetNetworkCurrentMMR(int16_t v) {
    _rules.Sync.SetNetworkCurrentMMR(v);
    Publish();
}

// ---- the rest of the mech ----

StatsSurroundings* Stats::Surroundings() const { return GetGameObject().GetComponentInParent<StatsSurroundings>(true); }

// From here on, a mech without surroundings ignores orders and answers questions with false, 0 or
// an empty string.
void Stats::SetCombatState(float seconds) {
    if (auto* s = Surroundings()) s->SetCombatState(seconds);
}
bool Stats::HiddenInGrass() const {
    auto* s = Surroundings();
    return s != nullptr && s->HiddenInGrass();
}
MechBuffs* Stats::OwnBuffs() { return GetComponent<MechBuffs>(); }
void Stats::SetMovementSpeed(float speed) {
    if (auto* s = Surroundings()) s->SetMovementSpeed(speed);
}
void Stats::DropBooster() {
    if (auto* s = Surroundings()) s->DropBooster();
}
bool Stats::IsPublicMatch() const {
    auto* s = Surroundings();
    return s != nullptr && s->IsPublicMatch();
}
// Needs both sides: if the killer's mech is gone, no rating moves. The killer is passed first and
// this mech, the victim, second.
void Stats::StealMMR(const Attacker& killer, StatsRules&) {
    auto* s = Surroundings();
    if (s == nullptr || killer.Component == nullptr) return;
    s->StealMMR(*killer.Component, *this);
}
uint16_t Stats::PenalizedMMR() const {
    auto* s = Surroundings();
    return s ? s->PenalizedMMR() : 0;
}
void Stats::AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                          bool penalized) {
    if (auto* s = Surroundings()) s->AddDeadPlayer(id, name, kills, score, penalized);
}
void Stats::AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                            bool penalized) {
    if (auto* s = Surroundings()) s->AddLivingPlayer(id, name, kills, score, penalized);
}
bool Stats::IsHuman() const {
    auto* s = Surroundings();
    return s != nullptr && s->IsHuman();
}
std::string Stats::PlayerDatabaseId() const {
    auto* s = Surroundings();
    return s ? s->PlayerDatabaseId() : std::string();
}
void Stats::HideOnServer() { GetGameObject().SetActive(false); }
// Surroundings searches upwards anew at each call, so after this it no longer finds one that sat
// on a former ancestor.
void Stats::DetachFromParent() { GetTransform().SetParent(nullptr, true); }

// ---- clients ----

namespace {

// Calls fn before returning and does not keep it, which is why the callers may capture their
// parameters by reference. Without a view the notice is dropped.
template <typename Fn>
void WithView(Stats& stats, Fn fn) {
    if (auto* view = stats.GetComponent<StatsView>()) fn(*view);
}

}  // namespace

void Stats::HandleRPCShowHitText(int16_t damage, bool critical, uint32_t source) {
    WithView(*this, [&](StatsView& v) { v.ShowHitText(*this, damage, critical, source); });
}
void Stats::HandleRpcKillerPanel(uint32_t killer) {
    // The banner is a nicety: a mech gone meanwhile must not break the frame.
    try {
        WithView(*this, [&](StatsView& v) { v.KillerPanel(*this, killer); });
    } catch (const std::exception&) {
    }
}
void Stats::HandleRpcSetDeadState(std::string id, std::string name, int32_t kills, int32_t score,
                                     bool penalized) {
    WithView(*this, [&](StatsView& v) { v.SetDeadState(*this, id, name, kills, score, penalized); });
}
void Stats::HandleRpcSetLivingState(std::string id, std::string name, int32_t kills, int32_t score,
                                       bool penalized) {
    WithView(*this, [&](StatsView& v) { v.SetLivingState(*this, id, name, kills, score, penalized); });
}
void Stats::HandleTargetPlayerDead(uint32_t lastPlayerHitId) {
    WithView(*this, [&](StatsView& v) { v.PlayerDead(*this, lastPlayerHitId); });
}

void Stats::UpdatePlayerName(const std::string& o, const std::string& n) {
    WithView(*this, [&](StatsView& v) { v.UpdatePlayerName(*this, o, n); });
}
void Stats::UpdatePlayerCount(const uint16_t& o, const uint16_t& n) {
    WithView(*this, [&](StatsView& v) { v.UpdatePlayerCount(*this, o, n); });
}
void Stats::UpdatePlayerKillerCount(const uint16_t& o, const uint16_t& n) {
    WithView(*this, [&](StatsView& v) { v.UpdatePlayerKillerCount(*this, o, n); });
}
void Stats::UpdateLifeBars(const int16_t& o, const int16_t& n) {
    WithView(*this, [&](StatsView& v) { v.UpdateLifeBars(*this, o, n); });
}
void Stats::UpdateBars(const int16_t& o, const int16_t& n) {
    WithView(*this, [&](StatsView& v) { v.UpdateBars(*this, o, n); });
}
void Stats::ChangeMMR(const int16_t& o, const int16_t& n) {
    WithView(*this, [&](StatsView& v) { v.ChangeMMR(*this, o, n); });
}
// One step from o to n can cover many frames of regeneration, since HoldRegeneration spaces out
// its sends.
void Stats::UpdateEnergyBars(const float& o, const float& n) {
    WithView(*this, [&](StatsView& v) { v.UpdateEnergyBars(*this, o, n); });
}

}  // namespace mech
