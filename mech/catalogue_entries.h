#pragma once
// Catalogue entries: every part the game knows, with its stats, weapon values
// and object templates. Entries are loaded once (mech/mech_catalogue.h) and
// then shared read-only by every mech, menu and loadout record.
//
// Sprites and object templates are referred to by name: Icon and InGameIcon
// are sprite asset names, Prefab and Bullet are template ids of the
// TemplateRegistry (e.g. "parts/body/beast_01").

#include <cstdint>
#include <memory>
#include <string>

#include "mech/loadout_records.h"
#include "mech/part_enums.h"

namespace mech {

struct GenericPartData : PartGenericInfo {
    std::string Name;
    std::string DescriptionTAG;  // key of the description in the localisation table
    bool Available = false;      // offered in the garage
    bool IsFromDrevan = false;   // the maker's item rather than one from the user's wallet
    std::string Icon;
    std::string InGameIcon;
    mech::PartStats PartStats;
    std::string Prefab;
    bool BotUse = false;  // bots may be given this part
};

// Catalogue entries that a mech slot holds can be turned into an owned-part
// record: database id 0 (taken straight from the catalogue), level 1, and an
// identity of Common rarity whatever the entry's own rarity.
CustomInfoRef ToCustomInfo(const GenericPartData& entry);

struct Body : GenericPartData {
    CustomInfoRef ToCustomInfo() const { return mech::ToCustomInfo(*this); }
};

struct Shoulder : GenericPartData {
    mech::PassiveType PassiveType = mech::PassiveType::HP_INCREASE;
    mech::DamageType DamageType = mech::DamageType::ALL;
    float Percent = 1.0f;

    CustomInfoRef ToCustomInfo() const { return mech::ToCustomInfo(*this); }
};

struct WeaponPart : GenericPartData {
    std::string Bullet;  // template id of the projectile or attack
    mech::MarkerForm MarkerForm = mech::MarkerForm::BULLET_STRAIGHT;
    int16_t Damage = 0;
    int16_t MultipleTimes = 1;  // projectiles the damage is shared between
    float FireRate = 0.0f;
    float Distance = 0.0f;  // reach, also the aim-marker radius
    float Recover = 0.0f;
    bool NotInstantiateOnClients = false;
    bool IsRaceme = false;
    bool IsDOT = false;
    float TimeToDestroy = 0.0f;
};

struct LeftArm : WeaponPart {
    // The skill arm recharges once the mech has dealt this many times its
    // computed right-arm damage.
    int16_t DamageToRecharge = 1;
    LeftArmAnimation Animation = LeftArmAnimation::MELEE_SWIPE;

    CustomInfoRef ToCustomInfo() const { return mech::ToCustomInfo(*this); }
};

struct RightArm : WeaponPart {
    RightArmAnimation Animation = RightArmAnimation::SHOOT;

    CustomInfoRef ToCustomInfo() const { return mech::ToCustomInfo(*this); }
};

struct Tail : WeaponPart {
    SkillType Type = SkillType::MOVEMENT;
    float SkillTime = 0.0f;  // seconds of dash, immunity or stealth
    float TailCooldown = 0.0f;
    TailAnimation Animation = TailAnimation::JUMP;

    CustomInfoRef ToCustomInfo() const { return mech::ToCustomInfo(*this); }
};

// A pilot creature as the match and the garage use it, either a built-in
// creature of the catalogue or one made from a VorpelInfo.
struct Vorpel : GenericPartData {
    std::string Gene;      // hexadecimal genes text
    std::string TessikId;  // the creature's identifier

    Vorpel() = default;

    // Null when info.Class is not exactly a race member name ("Beast", not
    // "beast") or when info carries no stats: such a pilot cannot be set up.
    // Only identity, name, genes, race and stats are taken; no icon, no template.
    static std::shared_ptr<Vorpel> FromVorpelInfo(const VorpelInfo& info);

    VorpelInfoRef ToVorpelInfo() const;
};
using VorpelRef = std::shared_ptr<const Vorpel>;

}  // namespace mech
