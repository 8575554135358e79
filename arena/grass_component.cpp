/*
 * Works out whether a mech is hidden. The mech's own trigger contacts fill `_grass`, and a
 * separate sphere object, made in Start, reports enemies into `_enemies`. Update then prunes both
 * lists and derives TouchingGrass, OnPlayerRange and Hidden from them and the two timers.
 * SetCombatState and SetStealthMode only change what Update reads, so their effect on Hidden shows
 * at the next Update.
 */
#include "arena/grass_component.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "arena/map.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "mech/weapon_projectile.h"

namespace arena {

namespace {

// Empty handles are dropped before `keep` is asked, so `keep` gets a live object.
template <class T, class Keep>
void Prune(std::vector<engine::Ref<T>>& list, Keep keep) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const engine::Ref<T>& r) { return !r.Get() || !keep(*r); }),
               list.end());
}

// `item` must not be null, or it would match a handle whose object is gone.
template <class T>
bool Holds(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [&](const engine::Ref<T>& r) { return r.Get() == item; });
}

template <class T>
void Forget(std::vector<engine::Ref<T>>& list, const T* item) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const engine::Ref<T>& r) { return r.Get() == item; }),
        list.end());
}

}  // namespace

void GrassComponent::Awake() {
    // A controller assigned beforehand is kept.
    if (!PlayerMechController)
        PlayerMechController = GetGameObject().GetComponentInParent<mech::PlayerMechController>(true);
}

bool GrassComponent::Decides() const {
    // A host, being server and client at once, decides; a pure client does not.
    return IsServer() || !IsClient();
}

// Mechs without stats share team -1 and so are no enemies to each other.
int16_t GrassComponent::Team() const {
    return PlayerMechController && PlayerMechController->Stats ? PlayerMechController->Stats->PlayerTeam.Get()
                                                               : int16_t{-1};
}

bool GrassComponent::IsDead() const {
    return PlayerMechController && PlayerMechController->Stats && PlayerMechController->Stats->IsDead.Get();
}

bool GrassComponent::SameMatch(const GrassComponent& other) const {
    // Without a controller the id is empty, so two mechs outside any match count as being in the
    // same one.
    const std::string mine = PlayerMechController ? PlayerMechController->MatchId : std::string();
    const std::string theirs =
        other.PlayerMechController ? other.PlayerMechController->MatchId : std::string();
    return mine == theirs;
}

void GrassComponent::Start() {
    if (!Decides())
        return;
    auto& object = World().CreateGameObject("HideAndSeek");
    object.SetLayer(SphereLayer);
    object.GetTransform().SetPosition(GetTransform().Position());
    auto& sphere = object.AddComponent<HideAndSeekController>();
    sphere.Collider = &object.AddComponent<engine::SphereCollider>(SphereRadius, engine::kVectorZero, true);
    // Only mechs count, and they share this mech's layer: walls, grass, projectiles and the other
    // spheres it sweeps over every step would be contacts nobody reads.
    sphere.Collider->SetContactLayers(1u << GetGameObject().Layer());
    // Both handles must be set before the first FixedUpdate, which removes a sphere that lacks
    // either.
    sphere.Owner = engine::Ref<GrassComponent>(this);
    sphere.FollowTransform = engine::Ref<engine::Transform>(&GetTransform());
    _sphere = engine::Ref<HideAndSeekController>(&sphere);
}

void GrassComponent::OnDestroy() {
    // The sphere is no child of the mech, so it has to be removed explicitly. There is none where
    // Start returned early.
    if (HideAndSeekController* sphere = _sphere.Get())
        World().Destroy(&sphere->GetGameObject());
}

void GrassComponent::SetCombatState(float seconds) {
    // Replaces the delay rather than extending it: 1 second given while 3 remain leaves 1.
    TimeToHide = seconds;
    Stealth = false;
}

void GrassComponent::SetStealthMode(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negatives.
    if (!(seconds > 0.0f))
        return;
    Stealth = true;
    // The hide delay is left running: with 2 seconds of it to go, a stealth of 5 seconds hides the
    // mech in the open only for the last 3.
    _stealthUntil = World().Time() + seconds;
}

bool GrassComponent::CountsAsGrass(const engine::Collider& patch) const {
    const engine::GameObject& object = patch.GetGameObject();
    if (!object.CompareTag("Grass"))
        return false;
    // An index set on the component wins over the match's; below zero after both lookups means any
    // grass counts.
    int matchMap = MapIndex;
    if (matchMap < 0 && PlayerMechController)
        if (const auto* scope =
                PlayerMechController->GetGameObject().GetComponentInParent<mech::MatchScope>(true))
            matchMap = scope->MapIndex();
    if (matchMap < 0)
        return true;
    const Map* map = object.GetComponentInParent<Map>(true);
    // Once a map is known, a patch that lies under no Map is refused.
    return map && map->MapIndex() == matchMap;
}

void GrassComponent::OnTriggerEnter(engine::Collider& other) {
    if (!Decides() || !CountsAsGrass(other) || Holds<engine::Collider>(_grass, &other))
        return;
    _grass.emplace_back(&other);
}

void GrassComponent::OnTriggerExit(engine::Collider& other) {
    // No tag or map check is needed: forgetting a collider that was not listed does nothing.
    if (Decides())
        Forget<engine::Collider>(_grass, &other);
}

void GrassComponent::EnemyEntered(GrassComponent& enemy) {
    // Listed once however often it is reported, so the count is of mechs, not of contacts.
    if (!Holds(_enemies, &enemy))
        _enemies.emplace_back(&enemy);
}

void GrassComponent::EnemyLeft(GrassComponent& enemy) {
    Forget(_enemies, &enemy);
}

// Objects destroyed since the last Update still have an entry, so only live handles are counted.
int GrassComponent::GrassContacts() const {
    return static_cast<int>(
        std::count_if(_grass.begin(), _grass.end(), [](const auto& r) { return r.Get(); }));
}

int GrassComponent::EnemiesInRange() const {
    return static_cast<int>(
        std::count_if(_enemies.begin(), _enemies.end(), [](const auto& r) { return r.Get(); }));
}

void GrassComponent::Update() {
    if (!Decides())
        return;
    // Runs down in the open as well, so a mech can reach grass with its delay already over.
    TimeToHide = std::max(0.0f, TimeToHide - World().DeltaTime());
    if (Stealth && World().Time() >= _stealthUntil)
        Stealth = false;
    // A patch switched off or an enemy hidden away (its object inactive once
    // dead) is left even when no exit came.
    Prune(_grass, [](const engine::Collider& patch) { return patch.IsPresent(); });
    Prune(_enemies, [](const GrassComponent& enemy) { return enemy.IsActiveAndEnabled(); });
    TouchingGrass.Set(!_grass.empty());
    // A dead enemy, or one whose team changed since it came in, no longer
    // keeps this mech in sight.
    const int16_t team = Team();
    // `enemy` is used without a null check, which relies on the prune just above. Its
    // TouchingGrass comes from its own Update, so it may be a frame old. An enemy in the open does
    // not give this mech away.
    OnPlayerRange = !Stealth && std::any_of(_enemies.begin(), _enemies.end(), [&](const auto& r) {
        const GrassComponent* enemy = r.Get();
        return enemy->Team() != team && !enemy->IsDead() && enemy->TouchingGrass.Get();
    });
    // Grass or stealth is enough to qualify, but either one still waits for the delay to reach
    // zero.
    Hidden.Set((TouchingGrass.Get() || Stealth) && !OnPlayerRange && TimeToHide <= 0.0f);
}

// ---------------------------------------------------------------- sphere

void HideAndSeekController::FixedUpdate() {
    engine::Transform* follow = FollowTransform.Get();
    // Covers a mech that vanished: the sphere removes itself at the next physics step.
    if (!follow || !Owner.Get()) {
        World().Destroy(&GetGameObject());
        return;
    }
    GetTransform().SetPosition(follow->Position());
}

GrassComponent* HideAndSeekController::MechBehind(engine::Collider& other) const {
    if (!other.GetGameObject().CompareTag("Player"))
        return nullptr;
    // The tag is checked on the collider's own object, while the grass state may sit on a parent.
    GrassComponent* mech = other.GetGameObject().GetComponentInParent<GrassComponent>(true);
    return mech && mech != Owner.Get() ? mech : nullptr;
}

void HideAndSeekController::OnTriggerEnter(engine::Collider& other) {
    GrassComponent* owner = Owner.Get();
    GrassComponent* mech = MechBehind(other);
    // Teams are compared on entry here and again in every Update for the mechs listed.
    if (owner && mech && owner->SameMatch(*mech) && mech->Team() != owner->Team())
        owner->EnemyEntered(*mech);
}

void HideAndSeekController::OnTriggerExit(engine::Collider& other) {
    GrassComponent* owner = Owner.Get();
    // Team and match are not checked, since an enemy that changed team while inside must still be
    // taken off the list.
    if (GrassComponent* mech = MechBehind(other); owner && mech)
        owner->EnemyLeft(*mech);
}

// ---------------------------------------------------------------- templates

void RegisterGrassComponents() {
    using Fields = nlohmann::ordered_json;
    // A null `grass` still reads every field with its range, so the second callback below goes
    // through the same reads without making a component.
    auto read = [](GrassComponent* grass, const Fields& fields) {
        float radius = engine::FieldFloatInRange(fields, "Radius", 4.0f, 0.0f, 50.0f);
        float sphere = engine::FieldFloatInRange(fields, "SphereRadius", 4.0f, 0.0f, 50.0f);
        int layer = engine::FieldIntInRange(fields, "SphereLayer", 2, 0, 31);
        if (grass) {
            grass->Radius = radius;
            grass->SphereRadius = sphere;
            grass->SphereLayer = layer;
        }
    };
    // The callbacks hold `read` by value because they outlive this function.
    engine::ComponentFactory::Register(
        "GrassComponent",
        [read](engine::GameObject& object, const Fields& fields) {
            read(&object.AddComponent<GrassComponent>(), fields);
        },
        [read](const Fields& fields) { read(nullptr, fields); });
}

}  // namespace arena
