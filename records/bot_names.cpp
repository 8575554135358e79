/*
 * Keeps one compile-time table of names and answers whether a given text is one of them. The
 * lookup reads the table through the same accessor that other callers get, so both see the same
 * names.
 */
#include "records/bot_names.h"

#include <algorithm>

namespace lobby {

const std::array<std::string_view, 54>& BotNames::All() {
    // The size must follow the list. Too many names do not compile, but with too few the rest of
    // the array becomes empty views, and an empty name would then match.
    static constexpr std::array<std::string_view, 54> kNames = {
        "DarkKnight92", "MysticMage",   "EpicWarrior",  "IronHeart",    "EnigmaMaster", "SkyHunter",
        "TimeTraveler", "BlazePhoenix", "CrystalSword", "Thunderbolt",  "FrostQueen",   "ChaosWizard",
        "Moonlighter",  "StarGazer",    "FlameBearer",  "StormChaser",  "ShadowWalker", "DragonKnight",
        "SoulStealer",  "NightHawk",    "IronFist",     "GhostRider",   "EnigmaSavior", "SkyWarrior",
        "TimeBender",   "BlazeDragon",  "FrostKing",    "ChaosMage",    "MoonShaman",   "StarHunter",
        "FlameWielder", "StormRider",   "ShadowBlade",  "MysticOracle", "DragonSlayer", "NightCrawler",
        "IronGuardian", "GhostWarrior", "SkyMaster",    "TimeLord",     "ThunderStorm", "FrostWraith",
        "ChaosReaper",  "MoonGuardian", "StarSeeker",   "FlamePhoenix", "StormWalker",  "DragonRider",
        "NightBlade",   "IronDragon",   "GhostSlayer",  "SkyChampion",  "BlazeWarrior", "CrystalQueen",
    };
    return kNames;
}

bool BotNames::NameMatchBotName(std::string_view name) {
    const auto& names = All();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace lobby
