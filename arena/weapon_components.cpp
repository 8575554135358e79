/*
 * Turns the JSON fields of a template into settings on weapon and effect components. Register ties
 * each component type to one reader, which runs on a real component when an object is built and on
 * a scratch one when only the fields are checked. Each registered reader first refuses unknown
 * names, then overwrites the members, mostly with the member's present value as the default, and
 * throws TemplateFieldError at the first bad value. CheckWeaponTemplates is a separate pass over a
 * filled registry and the catalogue; it follows references between templates and collects the
 * problems it finds as text.
 */
#include "arena/weapon_components.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "arena/damage_over_time.h"
#include "arena/effect_components.h"
#include "arena/melee_damage.h"
#include "arena/normal_bullet.h"
#include "arena/raceme_bullet.h"
#include "arena/tornado_attack.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template_registry.h"
#include "mech/mech_catalogue.h"

namespace arena {
namespace {

using Fields = nlohmann::ordered_json;
using engine::TemplateFieldError;

// Upper bound for the float fields read here; those that may be negative use it on both sides, so
// -1000000 to 1000000.
constexpr float kLargest = 1.0e6f;
constexpr int kInt16Max = std::numeric_limits<int16_t>::max();

// Field names are the components' own member names; anything else is a
// misspelling and refused.
void OnlyKnownFields(const Fields& fields, std::initializer_list<std::string_view> known) {
    // Iterates by iterator, not by value, because the key is needed both for the lookup and to
    // name the field in the error.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            throw TemplateFieldError(it.key(), "unknown field");
}

// The range given to FieldFloatInRange starts at 0, so exactly 0 has to be refused separately. The
// negated comparison refuses NaN too, which `value <= 0.0f` would let through.
float Positive(const Fields& fields, const char* name, float fallback) {
    float value = engine::FieldFloatInRange(fields, name, fallback, 0.0f, kLargest);
    if (!(value > 0.0f)) throw TemplateFieldError(name, "must be greater than 0");
    return value;
}

float NonNegative(const Fields& fields, const char* name, float fallback) {
    return engine::FieldFloatInRange(fields, name, fallback, 0.0f, kLargest);
}

uint32_t LayerMask(const Fields& fields, const char* name, uint32_t fallback) {
    auto it = fields.find(name);
    if (it == fields.end()) return fallback;
    // JSON such as -1 or 1.0 does not parse to an unsigned number and is refused. The size is
    // compared at 64 bits before narrowing: 4294967296 read straight into 32 bits would become 0,
    // a mask with no layers.
    if (!it->is_number_unsigned() || it->get<uint64_t>() > std::numeric_limits<uint32_t>::max())
        throw TemplateFieldError(name, "must be a layer mask (0 to 4294967295)");
    return it->get<uint32_t>();
}

// The position of a name in `names` becomes the enum value, so each table must list its names in
// the enum's numeric order, without gaps. With kDamageTypes, "POISON" is at index 2 and yields
// static_cast<E>(2). Matching is exact, including case.
template <typename E, size_t N>
E NamedEnum(const Fields& fields, const char* name, E fallback, const std::array<std::string_view, N>& names) {
    std::string text = engine::FieldString(fields, name, "");
    // An empty text can mean a missing field or one written as "". Only the missing one takes the
    // fallback; a written "" goes on to the table and is refused as unknown.
    if (text.empty() && fields.find(name) == fields.end()) return fallback;
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<E>(i);
    throw TemplateFieldError(name, "unknown value \"" + text + "\"");
}

constexpr std::array<std::string_view, 3> kDamageTypes{"ALL", "PHYSICAL", "POISON"};
// Indexed by NamedEnum: "NONE" gives 0, "HP_STEAL" 3 and "BLEED" 7. Inserting a name in the middle
// shifts the value of those after it.
constexpr std::array<std::string_view, 8> kHitEffects{"NONE",        "SLOW",  "POISON", "HP_STEAL",
                                                      "ENERGY_BURN", "FEATHER", "WOUND", "BLEED"};
constexpr std::array<std::string_view, 3> kRotateWays{"AroundX", "AroundY", "AroundZ"};

// The names ReadDamage reads, as a bare comma-separated list so that it can be spliced into a
// braced list with a kind's own names after it. Keep it in step with ReadDamage: a name missing
// here is refused before it is read, and one that is only here is accepted and then ignored.
#define CLANQOR_DAMAGE_FIELDS                                                                                      \
    "DamagePower", "ProjectileSpeed", "BulletImpact", "BulletImpactOnServer", "Distance", "DontCollideWithPlayers", \
        "DontCollideWithWalls", "IsSpecial", "DamageType", "HitEffect"

// `flies`: the kind moves by its speed, which must then be above 0.
void ReadDamage(Damage& d, const Fields& fields, bool flies) {
    // Each read passes the member's current value as the default, so a field left out of the
    // template keeps what the component's own type set.
    d.DamagePower = engine::FieldIntInRange(fields, "DamagePower", d.DamagePower, 0, kInt16Max);
    d.ProjectileSpeed = flies ? Positive(fields, "ProjectileSpeed", d.ProjectileSpeed)
                              : NonNegative(fields, "ProjectileSpeed", d.ProjectileSpeed);
    d.BulletImpact = engine::FieldString(fields, "BulletImpact", d.BulletImpact);
    d.BulletImpactOnServer = engine::FieldBool(fields, "BulletImpactOnServer", d.BulletImpactOnServer);
    d.Distance = NonNegative(fields, "Distance", d.Distance);
    d.DontCollideWithPlayers = engine::FieldBool(fields, "DontCollideWithPlayers", d.DontCollideWithPlayers);
    // This name comes from a constant of the mech code. It must equal the spelling in
    // CLANQOR_DAMAGE_FIELDS, or OnlyKnownFields would refuse the very field that is read here.
    d.DontCollideWithWalls = engine::FieldBool(fields, mech::kDontCollideWithWallsField, d.DontCollideWithWalls);
    d.IsSpecial = engine::FieldBool(fields, "IsSpecial", d.IsSpecial);
    d.DamageType = NamedEnum(fields, "DamageType", d.DamageType, kDamageTypes);
    d.HitEffect = NamedEnum(fields, "HitEffect", d.HitEffect, kHitEffects);
}

void ReadNormalBullet(NormalBullet& b, const Fields& fields) {
    OnlyKnownFields(fields, {CLANQOR_DAMAGE_FIELDS, "BulletRadius"});
    ReadDamage(b, fields, true);
    b.BulletRadius = NonNegative(fields, "BulletRadius", b.BulletRadius);
}

void ReadParabolBullet(ParabolBullet& b, const Fields& fields) {
    OnlyKnownFields(fields, {CLANQOR_DAMAGE_FIELDS, "BulletRadius", "FlySpeed"});
    ReadDamage(b, fields, true);
    b.BulletRadius = NonNegative(fields, "BulletRadius", b.BulletRadius);
    // May be negative, unlike ProjectileSpeed, which must be above 0 for this kind.
    b.FlySpeed = engine::FieldFloatInRange(fields, "FlySpeed", b.FlySpeed, -kLargest, kLargest);
}

void ReadRacemeBullet(RacemeBullet& r, const Fields& fields) {
    OnlyKnownFields(fields, {CLANQOR_DAMAGE_FIELDS, "Bullet", "TimeBetweenShots", "LaunchTransforms"});
    // Not read as a flying kind, so a ProjectileSpeed of 0 is accepted; the shots come from the
    // template named in Bullet.
    ReadDamage(r, fields, false);
    // The default is "" and not the member's value, which makes the field compulsory: leaving it
    // out and writing "" both end in the error below. Whether the named template exists is looked
    // up later, in CheckWeaponTemplates.
    r.Bullet = engine::FieldString(fields, "Bullet", "");
    if (r.Bullet.empty()) throw TemplateFieldError("Bullet", "must name the template of each launch point's projectile");
    r.TimeBetweenShots = NonNegative(fields, "TimeBetweenShots", r.TimeBetweenShots);
    auto points = fields.find("LaunchTransforms");
    // The missing case is tested first because the end iterator must not be dereferenced.
    if (points == fields.end() || !points->is_array() || points->empty())
        throw TemplateFieldError("LaunchTransforms", "must list at least 1 launch point");
    // The template's list replaces the paths already held instead of adding to them. Only the form
    // is checked here, a non-empty string for each point; whether the child exists is not looked
    // up.
    r.LaunchTransformPaths.clear();
    for (const auto& point : *points) {
        if (!point.is_string() || point.get<std::string>().empty())
            throw TemplateFieldError("LaunchTransforms", "must hold child paths");
        r.LaunchTransformPaths.push_back(point.get<std::string>());
    }
}

void ReadMelee(MeleeDamage& m, const Fields& fields) {
    OnlyKnownFields(fields, {CLANQOR_DAMAGE_FIELDS});
    ReadDamage(m, fields, false);
}

// Shared by DamageOverTime and AreaDamage. It has no OnlyKnownFields call of its own, so each
// caller must list both tick fields among its known names.
void ReadTicks(DamageOverTime& d, const Fields& fields) {
    // The range check comes before the cast, so the value is within 1 to 32767 and the narrowing
    // to 16 bits loses nothing.
    d.NumberOfTicks = static_cast<int16_t>(engine::FieldIntInRange(fields, "NumberOfTicks", d.NumberOfTicks, 1, kInt16Max));
    d.TimeBetweenTicks = Positive(fields, "TimeBetweenTicks", d.TimeBetweenTicks);
}

void ReadDamageOverTime(DamageOverTime& d, const Fields& fields) {
    OnlyKnownFields(fields, {CLANQOR_DAMAGE_FIELDS, "NumberOfTicks", "TimeBetweenTicks"});
    ReadDamage(d, fields, false);
    ReadTicks(d, fields);
}

void ReadArea(AreaDamage& a, const Fields& fields) {
    OnlyKnownFields(fields, {CLANQOR_DAMAGE_FIELDS, "NumberOfTicks", "TimeBetweenTicks", "DamageRadius",
                             "PlayerRayCasterLayer", "BoxRayCasterLayer", "TimeToStarDamage"});
    ReadDamage(a, fields, false);
    ReadTicks(a, fields);
    a.DamageRadius = Positive(fields, "DamageRadius", a.DamageRadius);
    a.PlayerRayCasterLayer = LayerMask(fields, "PlayerRayCasterLayer", a.PlayerRayCasterLayer);
    a.BoxRayCasterLayer = LayerMask(fields, "BoxRayCasterLayer", a.BoxRayCasterLayer);
    // A delay of 0 is allowed here, whereas the radius and the time between ticks must be above 0.
    a.TimeToStarDamage = NonNegative(fields, "TimeToStarDamage", a.TimeToStarDamage);
}

void ReadTornado(TornadoAttack& t, const Fields& fields) {
    OnlyKnownFields(fields, {CLANQOR_DAMAGE_FIELDS, "BulletRadius"});
    ReadDamage(t, fields, true);
    t.BulletRadius = NonNegative(fields, "BulletRadius", t.BulletRadius);
}

void ReadDestroyByTime(DestroyByTime& d, const Fields& fields) {
    OnlyKnownFields(fields, {"TimeToDestroy"});
    d.TimeToDestroy = Positive(fields, "TimeToDestroy", d.TimeToDestroy);
}

void ReadDestroyAfterDetach(DestroyByTimeAfterDetach& d, const Fields& fields) {
    OnlyKnownFields(fields, {"TimeToDestroy"});
    // Accepts 0, which the same field of DestroyByTime refuses.
    d.TimeToDestroy = NonNegative(fields, "TimeToDestroy", d.TimeToDestroy);
}

void ReadMoveObject(MoveObject& m, const Fields& fields) {
    OnlyKnownFields(fields, {"MovementDirection"});
    // Cleared before the early return, so a template without the field ends with an empty list,
    // not with the type's default.
    m.MovementDirection.clear();
    auto directions = fields.find("MovementDirection");
    if (directions == fields.end()) return;
    if (!directions->is_array()) throw TemplateFieldError("MovementDirection", "must be a list of [x, y, z]");
    for (size_t i = 0; i < directions->size(); ++i) {
        // FieldVector3 reads a named field of an object, so each list element is wrapped in a
        // small object under the key "v". The catch below replaces that made-up key with the
        // element's position: a bad third entry is reported as MovementDirection[2].
        Fields one{{"v", (*directions)[i]}};
        try {
            m.MovementDirection.push_back(engine::FieldVector3(one, "v", engine::kVectorZero));
        } catch (const TemplateFieldError& e) {
            throw TemplateFieldError("MovementDirection[" + std::to_string(i) + "]", e.what());
        }
    }
}

void ReadRotate(Rotate& r, const Fields& fields) {
    OnlyKnownFields(fields, {"RotationSpeed", "Way"});
    r.RotationSpeed = engine::FieldFloatInRange(fields, "RotationSpeed", r.RotationSpeed, -kLargest, kLargest);
    r.Way = NamedEnum(fields, "Way", r.Way, kRotateWays);
}

// Has no settings; the empty list of known names makes any field an error.
void ReadStopper(TornadoStopper&, const Fields& fields) { OnlyKnownFields(fields, {}); }

void ReadZoneStop(FinalDamageStopPoint& p, const Fields& fields) {
    OnlyKnownFields(fields, {"TimeToWait", "NewAcceleration"});
    p.TimeToWait = NonNegative(fields, "TimeToWait", p.TimeToWait);
    p.NewAcceleration = engine::FieldFloatInRange(fields, "NewAcceleration", p.NewAcceleration, -kLargest, kLargest);
}

// One component type: the same reader builds it and, on a scratch instance,
// checks a template's fields when the template is loaded.
template <typename T>
void Register(const char* name, void (*read)(T&, const Fields&)) {
    // The first function adds the component to the object and fills it, the second fills a T that
    // belongs to no object. A reader must therefore touch nothing but the component's own members,
    // and T must be default-constructible. `read` is a plain function pointer captured by value,
    // so both functions outlive this call.
    engine::ComponentFactory::Register(
        name, [read](engine::GameObject& object, const Fields& fields) { read(object.AddComponent<T>(), fields); },
        [read](const Fields& fields) {
            T scratch;
            read(scratch, fields);
        });
}

}  // namespace

// These strings are the type names templates use. The projectile kinds are repeated in
// kProjectileTypes, so a new or renamed kind has to be changed in both places for
// CheckWeaponTemplates to recognise it.
void RegisterWeaponComponents() {
    Register<NormalBullet>("NormalBullet", ReadNormalBullet);
    Register<ParabolBullet>("ParabolBullet", ReadParabolBullet);
    Register<RacemeBullet>("RacemeBullet", ReadRacemeBullet);
    Register<MeleeDamage>("MeleeDamage", ReadMelee);
    Register<DamageOverTime>("DamageOverTime", ReadDamageOverTime);
    Register<AreaDamage>("AreaDamage", ReadArea);
    Register<TornadoAttack>("TornadoAttack", ReadTornado);
    Register<TornadoStopper>("TornadoStopper", ReadStopper);
    Register<DestroyByTime>("DestroyByTime", ReadDestroyByTime);
    Register<DestroyByTimeAfterDetach>("DestroyByTimeAfterDetach", ReadDestroyAfterDetach);
    Register<MoveObject>("MoveObject", ReadMoveObject);
    Register<Rotate>("Rotate", ReadRotate);
    Register<FinalDamageStopPoint>("FinalDamageStopPoint", ReadZoneStop);
}

namespace {

// The kinds that count as a weapon's projectile. The other registered types, such as Rotate or
// DestroyByTime, do not make a template usable as one.
constexpr std::array<std::string_view, 7> kProjectileTypes{"NormalBullet",   "ParabolBullet", "RacemeBullet",
                                                           "MeleeDamage",    "DamageOverTime", "AreaDamage",
                                                           "TornadoAttack"};

// Looks at the root object's components only; a projectile on a child does not count.
bool CarriesProjectile(const engine::TemplateRegistry& templates, const std::string& id) {
    for (const std::string& type : templates.RootComponentTypes(id))
        if (std::find(kProjectileTypes.begin(), kProjectileTypes.end(), type) != kProjectileTypes.end()) return true;
    return false;
}

}  // namespace

std::vector<std::string> CheckWeaponTemplates(const engine::TemplateRegistry& templates,
                                              const mech::MechCatalogue& catalogue) {
    std::vector<std::string> problems;
    // An empty id means that nothing is named and is no problem. A missing one gives, for example:
    // shot: BulletImpact: names no template "spark".
    auto named = [&](const std::string& owner, const char* field, const std::string& id) {
        if (!id.empty() && !templates.Has(id))
            problems.push_back(owner + ": " + field + ": names no template \"" + id + "\"");
    };
    for (const std::string& id : templates.Ids()) {
        for (std::string_view type : kProjectileTypes) {
            const Fields* fields = templates.RootComponentFields(id, type);
            if (!fields) continue;
            // The fields are the template's own JSON, so one that leaves BulletImpact out reads as
            // "" here and is passed over.
            named(id, "BulletImpact", fields->value("BulletImpact", ""));
            if (type == "RacemeBullet") named(id, "Bullet", fields->value("Bullet", ""));
        }
    }
    // Generic because right arms, left arms and tails are held in separate tables of the
    // catalogue. Null entries and weapons with an empty Bullet are skipped, so a weapon without a
    // projectile is accepted.
    auto weapon = [&](const char* file, const auto& entry) {
        if (!entry || entry->Bullet.empty() || CarriesProjectile(templates, entry->Bullet)) return;
        problems.push_back(std::string(file) + ": " + entry->Name + ": Bullet: template \"" + entry->Bullet +
                           "\" carries no projectile component");
    };
    // The problems come out in a fixed order: template references first, then right arms, left
    // arms and tails.
    for (const auto& group : catalogue.RightArmDb.RightArms)
        for (const auto& entry : group.RightArm) weapon(mech::MechCatalogue::RIGHT_ARMS_FILE, entry);
    for (const auto& group : catalogue.LeftArmDb.LeftArmsByRace)
        for (const auto& entry : group.LeftArm) weapon(mech::MechCatalogue::LEFT_ARMS_FILE, entry);
    for (const auto& group : catalogue.TailDb.Tails)
        for (const auto& entry : group.Tails) weapon(mech::MechCatalogue::TAILS_FILE, entry);
    return problems;
}

}  // namespace arena
