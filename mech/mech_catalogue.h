#pragma once
// The part catalogue as loaded from assets/catalogue/: every set read and
// validated once, then shared read-only by every mech, menu, bot and loadout.
//
// Validation stops at the first fault and names the file and field, e.g.
// "assets/catalogue/left_arms.json: LeftArmsByRace[3].LeftArm[1].MultipleTimes: must be at least 1".
// The file format is described in assets/catalogue/README.md.

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "mech/catalogue_sets.h"

namespace mech {

class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers whether an object template id (e.g. "parts/body/beast_01") exists.
using TemplateExists = std::function<bool(const std::string& templateId)>;

// Template ids of every .json file under a templates folder: the path relative
// to the folder, '/'-separated, without ".json". Empty for a missing folder.
std::set<std::string> ListTemplateIds(const std::filesystem::path& templatesFolder);

class MechCatalogue {
public:
    // File of each set inside the catalogue folder.
    static constexpr const char* BODIES_FILE = "bodies.json";
    static constexpr const char* LEFT_ARMS_FILE = "left_arms.json";
    static constexpr const char* RIGHT_ARMS_FILE = "right_arms.json";
    static constexpr const char* SHOULDERS_FILE = "shoulders.json";
    static constexpr const char* TAILS_FILE = "tails.json";
    static constexpr const char* VORPELS_FILE = "vorpels.json";
    static constexpr const char* VORPEL_BODIES_FILE = "vorpel_bodies.json";
    static constexpr const char* VORPEL_PARTS_FILE = "vorpel_parts.json";
    static constexpr const char* VORPEL_BODY_TYPES_FILE = "vorpel_body_types.json";
    static constexpr const char* LIMITS_FILE = "limits.json";

    // Reads every set of the folder; throws CatalogueError on the first fault.
    static std::shared_ptr<const MechCatalogue> Load(const std::filesystem::path& folder,
                                                     const TemplateExists& templateExists);

    // The shipped layout: <assets>/catalogue checked against <assets>/templates.
    static std::shared_ptr<const MechCatalogue> LoadFromAssets(const std::filesystem::path& assetsFolder);

    mech::MechBodyDb MechBodyDb;
    mech::LeftArmDb LeftArmDb;
    mech::RightArmDb RightArmDb;
    mech::ShouldersDb ShouldersDb;
    mech::TailDb TailDb;
    mech::VorpelDb VorpelDb;
    mech::VorpelBodiesDB VorpelBodiesDB;
    mech::VorpelPartsDB VorpelPartsDB;
    mech::VorpelBodyDb VorpelBodyDb;
    CatalogueLimits Limits;
};
using MechCatalogueRef = std::shared_ptr<const MechCatalogue>;

}  // namespace mech
