#!/usr/bin/env python3
"""Writes the part catalogue (assets/catalogue/*.json) and the part and
placeholder part templates it names (assets/templates/parts/).

Deterministic: the same script always writes the same bytes, so the output is
committed and nothing regenerates it at build time. Run from anywhere:

    python3 tools/catalogue/generate_catalogue.py

The balancing rules are described in assets/catalogue/README.md; the numbers
below are their only source.
"""

import hashlib
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CATALOGUE_DIR = os.path.join(ROOT, "assets", "catalogue")
TEMPLATES_DIR = os.path.join(ROOT, "assets", "templates")

# PartRaceFilter order; the catalogue keeps one group per race in this order.
RACES = ["Aquatic", "Beast", "Plant", "Bird", "Bug", "Reptile", "Dawn", "Mech", "Dusk"]
RARITIES = ["Common", "Rare", "Epic", "Mystical"]

# Word that flavours the names of a race's parts.
RACE_WORD = {
    "Aquatic": "Tide", "Beast": "Fang", "Plant": "Thorn", "Bird": "Gale", "Bug": "Hive",
    "Reptile": "Scale", "Dawn": "Aurora", "Mech": "Gear", "Dusk": "Shade",
}

# Race stat profile: multipliers of the baseline for (Hp, Speed, Skill, Morale).
# Each row sums to 4, so every race owns the same total stat value and only
# leans towards a play style.
PROFILE = {
    "Aquatic": (1.00, 1.00, 1.00, 1.00),
    "Beast":   (1.20, 0.90, 1.15, 0.75),
    "Plant":   (1.25, 0.80, 0.85, 1.10),
    "Bird":    (0.80, 1.30, 1.00, 0.90),
    "Bug":     (1.10, 1.05, 0.75, 1.10),
    "Reptile": (1.15, 0.85, 1.10, 0.90),
    "Dawn":    (0.90, 1.00, 0.95, 1.15),
    "Mech":    (1.30, 0.75, 1.05, 0.90),
    "Dusk":    (0.85, 1.10, 1.25, 0.80),
}

# A whole level-1 loadout of one race aims at these stat totals:
# Hp 40 (600 life), Speed 60 (4.8 units/s), Skill 20 (+20 per weapon use),
# Morale 60 (18 energy/s, a right-arm use every 1.7 s from energy alone).
BASELINE = (40, 60, 20, 60)

# Share of the totals carried by each slot.
SLOT_SHARE = {"body": 0.35, "vorpel": 0.20, "right_arm": 0.10, "left_arm": 0.10,
              "shoulder": 0.10, "tail": 0.15}

# Variants inside a race: they move value between stats, never add it.
VARIANTS = [
    ("Guard",  (1.20, 0.80, 1.00, 1.00)),
    ("Strider", (0.85, 1.15, 1.00, 1.00)),
    ("Warden", (1.00, 1.00, 1.15, 0.85)),
]

GENE_CLASS = {"Beast": 0, "Bug": 1, "Bird": 2, "Plant": 3, "Aquatic": 4, "Reptile": 5,
              "Mech": 16, "Dawn": 17, "Dusk": 18}

# Weapon archetypes. Right arms deal about 20 damage per second of cooldown
# (more up close, less from afar), before skill.
RIGHT_ARMS = [
    # name, bullet, marker, animation, multiple, fireRate, distance, recover, timeToDestroy
    ("Blaster", "blaster_bolt", "BULLET_STRAIGHT", "SHOOT", 1, 0.8, 9.0, 0.3, 1.2),
    ("Scatter", "scatter_pellet", "SHOTGUN", "SHOOT", 3, 1.1, 6.0, 0.4, 0.6),
    ("Claw", "claw_swipe", "MELEE", "MELEE_SWIPE", 1, 1.0, 3.0, 0.35, 0.3),
    ("Lance", "lance_thrust", "MELEE", "MELEE_THRUST", 1, 0.9, 4.0, 0.35, 0.3),
    ("Mortar", "mortar_shell", "AREAL_PARABOL", "SHOOT", 1, 1.4, 10.0, 0.5, 2.0),
]

# Skill arms: one strong use, recharged after dealing DamageToRecharge times
# the right arm's damage; the harder the hit, the longer the recharge.
LEFT_ARMS = [
    # name, bullet, marker, animation, recharge, damage, distance, isDot, timeToDestroy
    ("Cannon", "cannon_shell", "BULLET_STRAIGHT", "SHOOT", 3, 60, 10.0, False, 1.5),
    ("Quake", "quake_wave", "AREAL", "MELEE_SWIPE", 3, 50, 5.0, False, 0.8),
    ("Spike", "spike_burst", "AREAL_SMALL", "MELEE_THRUST", 2, 40, 6.0, False, 0.8),
    ("Spore", "spore_cloud", "AREAL_PARABOL_SMALL", "SHOOT", 3, 48, 9.0, True, 3.0),
]

# Tails: one per skill type; stronger skills wait longer.
TAILS = {
    # type: name, bullet, marker, animation, damage, skillTime, cooldown, recover, distance, multiple
    "MOVEMENT": ("Dash", "", "MOVEMENT_STRAIGHT", "DASH", 0, 0.4, 6.0, 0.4, 6.0, 1),
    "INMUNITY": ("Bastion", "", "NO_MARKER", "CAST", 0, 2.5, 12.0, 0.5, 0.0, 1),
    # A launching tail's skill time is the lifetime of its projectiles.
    "LAUNCH":   ("Barrage", "barrage_rocket", "AREAL_PARABOL", "CAST", 35, 2.5, 8.0, 0.3, 9.0, 2),
    "STEALTH":  ("Veil", "", "NO_MARKER", "NONE", 0, 4.0, 14.0, 0.3, 0.0, 1),
    "JUMP":     ("Leap", "", "AREAL_SMALL", "JUMP", 0, 0.0, 7.0, 0.08, 7.0, 1),
}
SKILL_TYPES = ["MOVEMENT", "INMUNITY", "LAUNCH", "STEALTH", "JUMP"]

# Shoulders: the stat ones multiply their stat by Percent; the damage ones act
# on hits of their DamageType. The poison one's Percent is read two ways: as a
# factor on each poison stack and as a share of a poison projectile's power
# added to it; 1.15 raises poison under both.
PASSIVES = [
    ("HP_INCREASE", "ALL", 1.15, "Plating"),
    ("SPEED_INCREASE", "ALL", 1.10, "Thrusters"),
    ("SKILL_INCREASE", "ALL", 1.20, "Focus"),
    ("MORALE_INCREASE", "ALL", 1.15, "Banner"),
    ("DAMAGE_REDUCTION", "PHYSICAL", 0.15, "Bulwark"),
    ("DAMAGE_INCREASE", "POISON", 1.15, "Venom"),
]

# What a loadout may carry: parts up to this level, pilots with stats up to
# this value. The server refuses anything beyond, and the strongest loadout
# within them still fits the stats' 16 bits.
MAX_PART_LEVEL = 30
MAX_PILOT_STAT = 30

PER_RACE = 3     # bodies, arms, shoulders and tails per race
VORPELS_PER_RACE = 2


def stats_for(slot, race, variant):
    profile = PROFILE[race]
    shift = VARIANTS[variant % len(VARIANTS)][1]
    share = SLOT_SHARE[slot]
    values = [int(round(BASELINE[k] * share * profile[k] * shift[k])) for k in range(4)]
    return {"Hp": values[0], "Speed": values[1], "Skill": values[2], "Morale": values[3]}


def rarity_for(race_index, i):
    return RARITIES[(race_index + i) % len(RARITIES)]


def slug(race):
    return race.lower()


def entry_base(kind, type_filter, race_index, race, i, name, slot):
    nn = "%02d" % (i + 1)
    rarity = rarity_for(race_index, i)
    return {
        "PartTypeFilter": type_filter,
        "PartRaceFilter": race,
        "Rarity": rarity,
        "Id": i + 1,
        "Name": name,
        "DescriptionTAG": "PART_DESC_%s_%s_%s" % (kind.upper(), race.upper(), nn),
        "Available": True,
        "IsFromDrevan": rarity in ("Common", "Rare"),
        "Icon": "icons/parts/%s/%s_%s" % (kind, slug(race), nn),
        "InGameIcon": "icons/ingame/%s/%s_%s" % (kind, slug(race), nn),
        "PartStats": stats_for(slot, race, i),
        "Prefab": "parts/%s/%s_%s" % (kind, slug(race), nn),
        # Bots get the first two of every kind; the third is for players only.
        "BotUse": i < 2,
    }


def right_arm_damage(fire_rate, distance):
    reach = 1.25 if distance <= 4 else (0.85 if distance >= 9 else 1.0)
    return int(round(20 * fire_rate * reach))


def genes_for(race, name):
    """512 bits, most significant first: class, body, colours, six part blocks.
    Class fields carry the race so the creature looks like its race; the rest
    comes from a hash of the name."""
    seed = hashlib.sha512(name.encode("utf-8")).digest()
    rnd = int.from_bytes(seed, "big")

    def take(bits):
        nonlocal rnd
        v = rnd & ((1 << bits) - 1)
        rnd >>= bits
        return v

    cls = GENE_CLASS[race]
    fields = [(cls, 5), (take(45), 45), (take(5), 5), (0, 1),
              (take(2), 9), (take(2), 9), (take(2), 9), (take(2), 9)]
    fields += [(take(3), 6) for _ in range(6)]
    for _ in range(6):
        fields += [(2, 2), (0, 13), (0, 1), (0, 9)]
        for _ in range(3):
            fields += [(cls, 5), (take(3), 8)]
    value, width = 0, 0
    for v, bits in fields:
        value = (value << bits) | (v & ((1 << bits) - 1))
        width += bits
    assert width == 512, width
    return "%0128x" % value


def build():
    bodies, lefts, rights, shoulders, tails, vorpels = [], [], [], [], [], []
    for r, race in enumerate(RACES):
        word = RACE_WORD[race]

        group = []
        for i in range(PER_RACE):
            e = entry_base("body", "BODY", r, race, i, "%s %s" % (word, VARIANTS[i][0]), "body")
            group.append(e)
        bodies.append({"RaceName": race, "RaceType": race, "Body": group})

        group = []
        for i in range(PER_RACE):
            a = RIGHT_ARMS[(r + i) % len(RIGHT_ARMS)]
            e = entry_base("right_arm", "RIGHT_ARM", r, race, i, "%s %s" % (word, a[0]), "right_arm")
            e.update({
                "Bullet": "projectiles/" + a[1], "MarkerForm": a[2],
                "Damage": right_arm_damage(a[5], a[6]), "MultipleTimes": a[4], "FireRate": a[5],
                "Distance": a[6], "Recover": a[7], "NotInstantiateOnClients": a[2] == "MELEE",
                "IsRaceme": a[2] == "MELEE", "IsDOT": False, "TimeToDestroy": a[8],
                "Animation": a[3],
            })
            group.append(e)
        rights.append({"RaceName": race, "RaceType": race, "RightArm": group})

        group = []
        for i in range(PER_RACE):
            a = LEFT_ARMS[(r + i) % len(LEFT_ARMS)]
            e = entry_base("left_arm", "LEFT_ARM", r, race, i, "%s %s" % (word, a[0]), "left_arm")
            e.update({
                "Bullet": "projectiles/" + a[1], "MarkerForm": a[2], "Damage": a[5],
                "MultipleTimes": 1, "FireRate": 0.5, "Distance": a[6], "Recover": 0.6,
                "NotInstantiateOnClients": False, "IsRaceme": False, "IsDOT": a[7],
                "TimeToDestroy": a[8], "DamageToRecharge": a[4], "Animation": a[3],
            })
            group.append(e)
        lefts.append({"RaceName": race, "RaceType": race, "LeftArm": group})

        group = []
        for i in range(PER_RACE):
            passive, damage_type, percent, label = PASSIVES[(r * PER_RACE + i) % len(PASSIVES)]
            e = entry_base("shoulder", "SHOULDER", r, race, i, "%s %s" % (word, label), "shoulder")
            e.update({"PassiveType": passive, "DamageType": damage_type, "Percent": percent})
            group.append(e)
        shoulders.append({"RaceName": race, "RaceType": race, "Shoulder": group})

        group = []
        for i in range(PER_RACE):
            skill = SKILL_TYPES[(r * PER_RACE + i) % len(SKILL_TYPES)]
            t = TAILS[skill]
            e = entry_base("tail", "TAIL", r, race, i, "%s %s" % (word, t[0]), "tail")
            e.update({
                "Bullet": "projectiles/" + t[1] if t[1] else "", "MarkerForm": t[2], "Damage": t[4],
                "MultipleTimes": t[9], "FireRate": 0.25, "Distance": t[8], "Recover": t[7],
                "NotInstantiateOnClients": False, "IsRaceme": False, "IsDOT": False,
                "TimeToDestroy": 2.0 if t[1] else 0.0,
                "Type": skill, "SkillTime": t[5], "TailCooldown": t[6], "Animation": t[3],
            })
            group.append(e)
        tails.append({"RaceName": race, "RaceType": race, "Tails": group})

        group = []
        for i in range(VORPELS_PER_RACE):
            name = "%s Pup" % word if i == 0 else "%s Elder" % word
            e = entry_base("vorpel", "VORPEL", r, race, i, name, "vorpel")
            e["Rarity"] = RARITIES[i]
            e["IsFromDrevan"] = True
            e.update({"Gene": genes_for(race, name),
                      "TessikId": "local_%s_%02d" % (slug(race), i + 1)})
            group.append(e)
        vorpels.append({"RaceName": race, "RaceType": race, "Vorpel": group})

    sets = {
        "bodies.json": {"BodysByRace": bodies},
        "left_arms.json": {"LeftArmsByRace": lefts},
        "right_arms.json": {"RightArms": rights},
        "shoulders.json": {"ShouldersByRace": shoulders},
        "tails.json": {"Tails": tails},
        "vorpels.json": {"VorpelsByRace": vorpels},
        "vorpel_bodies.json": {"BodyByType": creature_bodies()},
        "vorpel_parts.json": {"PartsByRace": [
            {"RaceName": slug(race), "RaceType": race, "Parts": creature_parts()} for race in RACES]},
        "vorpel_body_types.json": {"Type": 0, "BodyTypes": []},
        "limits.json": {"MaxPartLevel": MAX_PART_LEVEL, "MaxPilotStat": MAX_PILOT_STAT},
    }
    templates = {}
    for data in (bodies, lefts, rights, shoulders, tails, vorpels):
        for group in data:
            for entries in (v for k, v in group.items() if isinstance(v, list)):
                for e in entries:
                    templates[e["Prefab"]] = template(e["Prefab"].split("/")[-2] + "_" +
                                                      e["Prefab"].split("/")[-1], "")
    for model in creature_models():
        templates[model] = template(model.split("/")[-1], "")
    # The projectile templates the weapons name are authored by hand
    # (assets/templates/projectiles/README.md); the loader checks they exist.
    return sets, templates


# The 3D pilot's pieces (tools/models writes their models under assets/models/creatures). A
# creature's combo names its body by shape and each part as <class>-<number>, the number being the
# part type's place in gene order and the part value ("23": ears of value 3), or <type place>0-mystic
# for the mystic looks of eyes and tails. The group's RaceName is the class as the combo writes it.
CREATURE_PART_TYPES = ["eyes", "mouth", "ears", "horn", "back", "tail"]
CREATURE_PART_VALUES = 8
CREATURE_BODY_SHAPES = ["round", "long", "stout", "lean"]


def creature_bodies():
    types = [shape + suffix for shape in CREATURE_BODY_SHAPES for suffix in ("", "-mystic")] + ["summer"]
    return [{"Type": t, "Model3D": "creatures/body-" + t, "Model3DTool": ""} for t in types]


def creature_parts():
    parts = []
    for place, kind in enumerate(CREATURE_PART_TYPES):
        for value in range(CREATURE_PART_VALUES):
            parts.append({"Index": "%d%d" % (place, value),
                          "PartType": [{"Type": kind, "Model3D": "creatures/%s-%d" % (kind, value)}]})
        if kind in ("eyes", "tail"):
            parts.append({"Index": "%d0-mystic" % place,
                          "PartType": [{"Type": kind, "Model3D": "creatures/%s-mystic" % kind}]})
    return parts


def creature_models():
    return sorted({b["Model3D"] for b in creature_bodies()} |
                  {t["Model3D"] for p in creature_parts() for t in p["PartType"]})


def template(name, tag):
    return {"root": {"name": name, "tag": tag, "layer": 0, "active": True,
                     "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
                     "components": [], "children": []}}


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=2, ensure_ascii=False) + "\n"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    sets, templates = build()
    for name, data in sets.items():
        write_json(os.path.join(CATALOGUE_DIR, name), data)
    for template_id, data in sorted(templates.items()):
        write_json(os.path.join(TEMPLATES_DIR, template_id + ".json"), data)
    print("wrote %d catalogue sets and %d templates" % (len(sets), len(templates)), file=sys.stderr)


if __name__ == "__main__":
    main()
