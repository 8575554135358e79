/*
 * Writes a catalogue as JSON files into a temporary folder, loads it with MechCatalogue::Load and
 * checks the loaded entries or the text of the CatalogueError. MinimalCatalogue gives a valid set
 * of files in memory; the error cases damage it, write it out and compare the message. Known
 * templates come from a callback, so the folder holds no template files. ListTemplateIds is tested
 * apart, on a folder of its own.
 */
#include "mech/mech_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include <unistd.h>

namespace mech {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The loader demands the groups in this order, and the position is the index seen in the error
// paths: [3] is Bird, [8] is Dusk.
const char* const kRaces[] = {"Aquatic", "Beast", "Plant", "Bird", "Bug", "Reptile", "Dawn", "Mech", "Dusk"};

// Holds the fields common to the part and creature kinds. The loader refuses both missing and
// unknown fields, so a field added to or removed from the format must change here too. The four
// stats differ, which lets a test notice two of them swapped.
Json Entry(const char* type, const char* race, int id) {
    return Json{{"PartTypeFilter", type},
                {"PartRaceFilter", race},
                {"Rarity", "Common"},
                {"Id", id},
                {"Name", std::string(race) + " part"},
                {"DescriptionTAG", "DESC"},
                {"Available", true},
                {"IsFromDrevan", true},
                {"Icon", "icon"},
                {"InGameIcon", "icon"},
                {"PartStats", {{"Hp", 1}, {"Speed", 2}, {"Skill", 3}, {"Morale", 4}}},
                {"Prefab", "parts/any"},
                {"BotUse", true}};
}

// Adds the fields that both arms and the tail share. Animation is left to the callers, because its
// members depend on the kind: SHOOT for an arm, DASH for a tail.
Json Weapon(const char* type, const char* race, int id) {
    Json entry = Entry(type, race, id);
    entry["Bullet"] = "projectiles/any";
    entry["MarkerForm"] = "BULLET_STRAIGHT";
    entry["Damage"] = 10;
    entry["MultipleTimes"] = 1;
    entry["FireRate"] = 0.5;
    entry["Distance"] = 8;
    entry["Recover"] = 0.2;
    entry["NotInstantiateOnClients"] = false;
    entry["IsRaceme"] = false;
    entry["IsDOT"] = false;
    entry["TimeToDestroy"] = 1.0;
    return entry;
}

using EntryMaker = std::function<Json(const char* race, int id)>;

// Builds one group per race, each with a single entry of id 1 stored under entriesKey. The same id
// in nine groups is accepted, as ids need to be unique only within a race.
Json RaceGroups(const char* entriesKey, const EntryMaker& make) {
    Json groups = Json::array();
    for (const char* race : kRaces)
        groups.push_back(
            {{"RaceName", race}, {"RaceType", race}, {entriesKey, Json::array({make(race, 1)})}});
    return groups;
}

// The smallest catalogue that loads: one entry of each kind per race.
std::map<std::string, Json> MinimalCatalogue() {
    std::map<std::string, Json> files;
    files["bodies.json"] = {
        {"BodysByRace", RaceGroups("Body", [](auto r, int id) { return Entry("BODY", r, id); })}};
    files["left_arms.json"] = {{"LeftArmsByRace", RaceGroups("LeftArm", [](auto r, int id) {
                                    Json e = Weapon("LEFT_ARM", r, id);
                                    e["DamageToRecharge"] = 3;
                                    e["Animation"] = "SHOOT";
                                    return e;
                                })}};
    files["right_arms.json"] = {{"RightArms", RaceGroups("RightArm", [](auto r, int id) {
                                     Json e = Weapon("RIGHT_ARM", r, id);
                                     e["Animation"] = "SHOOT";
                                     return e;
                                 })}};
    files["shoulders.json"] = {{"ShouldersByRace", RaceGroups("Shoulder", [](auto r, int id) {
                                    Json e = Entry("SHOULDER", r, id);
                                    e["PassiveType"] = "HP_INCREASE";
                                    e["DamageType"] = "ALL";
                                    e["Percent"] = 1.2;
                                    return e;
                                })}};
    files["tails.json"] = {{"Tails", RaceGroups("Tails", [](auto r, int id) {
                                Json e = Weapon("TAIL", r, id);
                                // Clears the projectile that Weapon set. A MOVEMENT tail may go
                                // without one, while a LAUNCH tail or an arm is refused with an
                                // empty Bullet.
                                e["Bullet"] = "";
                                e["Type"] = "MOVEMENT";
                                e["SkillTime"] = 0.5;
                                e["TailCooldown"] = 6;
                                e["Animation"] = "DASH";
                                return e;
                            })}};
    files["vorpels.json"] = {{"VorpelsByRace", RaceGroups("Vorpel", [](auto r, int id) {
                                  Json e = Entry("VORPEL", r, id);
                                  // Catalogue genes must be 128 digits in full with no 0x in
                                  // front, stricter than what a client's pilot may send.
                                  e["Gene"] = std::string(128, 'f');
                                  // The race name makes the id unique, which the loader checks
                                  // across the groups and not just within one.
                                  e["TessikId"] = std::string("local_") + r;
                                  return e;
                              })}};
    // Body models may be an empty list, but the parts file below needs a group for each race even
    // when the group holds no parts.
    files["vorpel_bodies.json"] = {{"BodyByType", Json::array()}};
    Json parts = Json::array();
    for (const char* race : kRaces)
        parts.push_back({{"RaceName", race}, {"RaceType", race}, {"Parts", Json::array()}});
    files["vorpel_parts.json"] = {{"PartsByRace", parts}};
    files["vorpel_body_types.json"] = {{"Type", 0}, {"BodyTypes", Json::array()}};
    files["limits.json"] = {{"MaxPartLevel", 20}, {"MaxPilotStat", 10}};
    return files;
}

const std::set<std::string> kKnownTemplates = {"parts/any", "projectiles/any"};

bool KnownTemplate(const std::string& id) {
    return kKnownTemplates.count(id) > 0;
}

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Several checkouts may run these tests at once on one machine.
        folder = fs::temp_directory_path() /
                 ("clanqor_catalogue_" + std::to_string(getpid()) + "_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended early may have left a folder with the same process id and name; its
        // files must not mix with new ones.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Overwrites the files named in the map and leaves others in the folder alone. Each stream is
    // a temporary that closes at the end of its statement, so the text is written out before Load
    // reads it.
    void Write(const std::map<std::string, Json>& files) {
        for (const auto& [name, json] : files)
            std::ofstream(folder / name) << json.dump(2);
    }

    // Returns the message of the error, or empty text when the catalogue loads, which then fails
    // the comparison in the caller. Other exception types are not caught and fail the test by
    // themselves.
    std::string LoadError() {
        try {
            MechCatalogue::Load(folder, KnownTemplate);
        } catch (const CatalogueError& e) {
            return e.what();
        }
        return "";
    }

    fs::path folder;
};

TEST_F(CatalogueFixture, MinimalCatalogueLoads) {
    Write(MinimalCatalogue());
    auto catalogue = MechCatalogue::Load(folder, KnownTemplate);
    ASSERT_EQ(catalogue->TailDb.Tails.size(), 9u);
    auto arm = catalogue->LeftArmDb.Find(PartRaceFilter::Dusk, 1);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->DamageToRecharge, 3);
    EXPECT_EQ(arm->Animation, LeftArmAnimation::SHOOT);
    EXPECT_EQ(arm->Bullet, "projectiles/any");
    EXPECT_FLOAT_EQ(arm->FireRate, 0.5f);
    EXPECT_EQ(arm->PartStats, (PartStats{1, 2, 3, 4}));
    EXPECT_EQ(catalogue->VorpelDb.Find(PartRaceFilter::Bird, 1)->TessikId, "local_Bird");
}

TEST_F(CatalogueFixture, BrokenFilesNameFileAndField) {
    struct Case {
        const char* name;
        std::function<void(std::map<std::string, Json>&)> breakIt;
        std::string expected;  // after the folder path
    };
    // Paths count from 0. Erasing group 2 of nine moves Bird into the place of Plant, so the
    // message tells of a wrong race; erasing group 8 leaves nothing in that place, so the message
    // speaks of a missing group. A tenth group is refused at index 9, even though its race is a
    // known one.
    const Case cases[] = {
        {"duplicate id",
         [](auto& f) {
             // Appends a copy of Bird's only arm, so entry 1 repeats the id of entry 0. The
             // message names both places, the repeat first.
             f["left_arms.json"]["LeftArmsByRace"][3]["LeftArm"].push_back(
                 f["left_arms.json"]["LeftArmsByRace"][3]["LeftArm"][0]);
         },
         "left_arms.json: LeftArmsByRace[3].LeftArm[1].Id: 1 is already used by "
         "LeftArmsByRace[3].LeftArm[0]"},
        {"missing race group in the middle", [](auto& f) { f["bodies.json"]["BodysByRace"].erase(2); },
         "bodies.json: BodysByRace[2].RaceType: must be Plant (one group per race in order Aquatic to Dusk), "
         "found Bird"},
        {"missing last race group", [](auto& f) { f["shoulders.json"]["ShouldersByRace"].erase(8); },
         "shoulders.json: ShouldersByRace: missing the group of Dusk"},
        {"groups swapped",
         [](auto& f) { std::swap(f["tails.json"]["Tails"][0], f["tails.json"]["Tails"][1]); },
         "tails.json: Tails[0].RaceType: must be Aquatic (one group per race in order Aquatic to Dusk), "
         "found Beast"},
        {"a tenth group",
         [](auto& f) { f["vorpels.json"]["VorpelsByRace"].push_back(f["vorpels.json"]["VorpelsByRace"][0]); },
         "vorpels.json: VorpelsByRace[9]: one group per race only, Aquatic to Dusk"},
        {"a built-in creature stronger than a pilot may be",
         [](auto& f) { f["vorpels.json"]["VorpelsByRace"][2]["Vorpel"][0]["PartStats"]["Skill"] = 11; },
         "vorpels.json: VorpelsByRace[2].Vorpel[0].PartStats: beyond MaxPilotStat of limits.json"},
        {"no part level allowed", [](auto& f) { f["limits.json"]["MaxPartLevel"] = 0; },
         "limits.json: MaxPartLevel: must be at least 1"},
        {"MultipleTimes 0",
         [](auto& f) { f["left_arms.json"]["LeftArmsByRace"][3]["LeftArm"][0]["MultipleTimes"] = 0; },
         "left_arms.json: LeftArmsByRace[3].LeftArm[0].MultipleTimes: must be at least 1"},
        {"missing prefab template",
         [](auto& f) { f["bodies.json"]["BodysByRace"][1]["Body"][0]["Prefab"] = "parts/nowhere"; },
         "bodies.json: BodysByRace[1].Body[0].Prefab: unknown template \"parts/nowhere\""},
        {"missing bullet template",
         [](auto& f) { f["right_arms.json"]["RightArms"][0]["RightArm"][0]["Bullet"] = "projectiles/gone"; },
         "right_arms.json: RightArms[0].RightArm[0].Bullet: unknown template \"projectiles/gone\""},
        {"empty bullet on an arm",
         [](auto& f) { f["right_arms.json"]["RightArms"][0]["RightArm"][0]["Bullet"] = ""; },
         "right_arms.json: RightArms[0].RightArm[0].Bullet: must name an object template"},
        {"launch tail without bullet",
         [](auto& f) { f["tails.json"]["Tails"][4]["Tails"][0]["Type"] = "LAUNCH"; },
         "tails.json: Tails[4].Tails[0].Bullet: a LAUNCH tail must name an object template"},
        {"bad enum member",
         [](auto& f) {
             f["shoulders.json"]["ShouldersByRace"][0]["Shoulder"][0]["PassiveType"] = "HP_BOOST";
         },
         "shoulders.json: ShouldersByRace[0].Shoulder[0].PassiveType: unknown PassiveType \"HP_BOOST\""},
        {"enum given as number", [](auto& f) { f["tails.json"]["Tails"][0]["Tails"][0]["Animation"] = 9; },
         "tails.json: Tails[0].Tails[0].Animation: must be a member name of TailAnimation"},
        {"race differs from its group",
         [](auto& f) { f["bodies.json"]["BodysByRace"][5]["Body"][0]["PartRaceFilter"] = "Dusk"; },
         "bodies.json: BodysByRace[5].Body[0].PartRaceFilter: must be Reptile, the race of its group"},
        {"type differs from its set",
         [](auto& f) { f["right_arms.json"]["RightArms"][2]["RightArm"][0]["PartTypeFilter"] = "LEFT_ARM"; },
         "right_arms.json: RightArms[2].RightArm[0].PartTypeFilter: must be RIGHT_ARM in this set"},
        {"stat beyond int16",
         [](auto& f) { f["bodies.json"]["BodysByRace"][0]["Body"][0]["PartStats"]["Hp"] = 40000; },
         "bodies.json: BodysByRace[0].Body[0].PartStats.Hp: must be at most 32767"},
        {"negative id", [](auto& f) { f["bodies.json"]["BodysByRace"][0]["Body"][0]["Id"] = -1; },
         "bodies.json: BodysByRace[0].Body[0].Id: must be at least 0"},
        {"missing field",
         [](auto& f) { f["shoulders.json"]["ShouldersByRace"][0]["Shoulder"][0].erase("Percent"); },
         "shoulders.json: ShouldersByRace[0].Shoulder[0].Percent: missing"},
        {"misspelt field", [](auto& f) { f["bodies.json"]["BodysByRace"][0]["Body"][0]["Availabel"] = true; },
         "bodies.json: BodysByRace[0].Body[0].Availabel: unknown field"},
        {"bad genes", [](auto& f) { f["vorpels.json"]["VorpelsByRace"][0]["Vorpel"][0]["Gene"] = "0xabc"; },
         "vorpels.json: VorpelsByRace[0].Vorpel[0].Gene: must be 128 hexadecimal digits"},
        {"creature id used twice",
         [](auto& f) { f["vorpels.json"]["VorpelsByRace"][1]["Vorpel"][0]["TessikId"] = "local_Aquatic"; },
         "vorpels.json: VorpelsByRace[1].Vorpel[0].TessikId: \"local_Aquatic\" is already used by "
         "VorpelsByRace[0].Vorpel[0]"},
        {"negative fire rate",
         [](auto& f) { f["left_arms.json"]["LeftArmsByRace"][0]["LeftArm"][0]["FireRate"] = -1; },
         "left_arms.json: LeftArmsByRace[0].LeftArm[0].FireRate: must be at least 0"},
        {"DamageToRecharge 0",
         [](auto& f) { f["left_arms.json"]["LeftArmsByRace"][0]["LeftArm"][0]["DamageToRecharge"] = 0; },
         "left_arms.json: LeftArmsByRace[0].LeftArm[0].DamageToRecharge: must be at least 1"},
        {"creature parts group missing", [](auto& f) { f["vorpel_parts.json"]["PartsByRace"].erase(8); },
         "vorpel_parts.json: PartsByRace: missing the group of Dusk"},
        {"creature body model missing",
         [](auto& f) {
             // The minimal list has no body model, so the case adds one. Its model name is not
             // among the known templates, and the path therefore ends in BodyByType[0].Model3D.
             f["vorpel_bodies.json"]["BodyByType"].push_back(
                 {{"Type", "round"}, {"Model3D", "creature/round"}, {"Model3DTool", ""}});
         },
         "vorpel_bodies.json: BodyByType[0].Model3D: unknown template \"creature/round\""},
        {"set file missing", [](auto& f) { f.erase("tails.json"); }, "tails.json: cannot open the file"},
    };
    // The cases share the fixture's folder and run in one test. The trace adds the case name to a
    // failure, and as the check is an EXPECT the remaining cases still run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the folder matters for the case that drops tails.json: Write would not delete
        // the copy left by the case before, and the load would succeed.
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto files = MinimalCatalogue();
        c.breakIt(files);
        Write(files);
        // Joining puts the folder in front of the expected text, which starts with the file name.
        // The whole message must match, so a single changed word fails the case.
        EXPECT_EQ(LoadError(), (folder / c.expected).string());
    }
}

TEST_F(CatalogueFixture, NotJsonIsReported) {
    Write(MinimalCatalogue());
    std::ofstream(folder / "shoulders.json") << "{\"ShouldersByRace\": [";
    std::string error = LoadError();
    // Searching backwards from position 0 can match only at the start, so the text after the
    // prefix is left open.
    EXPECT_EQ(error.rfind((folder / "shoulders.json").string() + ": not valid JSON: ", 0), 0u) << error;
}

TEST(TemplateIds, ListsJsonFilesRelativeWithoutExtension) {
    // Without the fixture, the test sets up and clears its own folder; the process id keeps
    // parallel runs apart.
    fs::path root = fs::temp_directory_path() / ("clanqor_template_ids_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "parts" / "body");
    // An id is the path below the root without .json, so this file becomes parts/body/beast_01;
    // the .txt beside it is skipped.
    std::ofstream(root / "parts" / "body" / "beast_01.json") << "{}";
    std::ofstream(root / "parts" / "body" / "notes.txt") << "x";
    std::ofstream(root / "top.json") << "{}";
    EXPECT_EQ(ListTemplateIds(root), (std::set<std::string>{"parts/body/beast_01", "top"}));
    // A folder that does not exist gives an empty set and not an error.
    EXPECT_TRUE(ListTemplateIds(root / "missing").empty());
    fs::remove_all(root);
}

}  // namespace
}  // namespace mech
