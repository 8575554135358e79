/*
 * Reads a folder of JSON set files into one catalogue, and throws a CatalogueError with file and
 * field path at the first check that fails. MechCatalogue::Load hands each file to ReadSetFile,
 * which parses it and wraps its root in an ObjectReader; the set readers pull members through
 * nested ObjectReaders into plain records. Each reader remembers the keys it was asked for, so
 * Finish has to come after the last read. The limits file has to be read before the built-in
 * pilots, whose stats are checked against it. The catalogue is handed out as const once all files
 * have passed.
 */
#include "mech/mech_catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <vector>

namespace mech {
namespace {

using Json = nlohmann::ordered_json;

// Where a value sits: the file and the field path inside it.
struct Context {
    std::string File;
    // Borrowed from the caller of Load, not owned. ObjectReader::Template dereferences it without
    // a null check, so a Context used to read template references must have it set, as ReadSetFile
    // does.
    const TemplateExists* Templates = nullptr;

    // Does not return, which lets callers use a value straight after its check without an else
    // branch. An empty path stands for the file as a whole, and its part of the message is then
    // left out.
    [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
        throw CatalogueError(File + ": " + (path.empty() ? "" : path + ": ") + problem);
    }
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Reads the members of one JSON object; every member is required and a member
// the format does not know is an error, so a misspelt key cannot go unseen.
class ObjectReader {
public:
    // Keeps references to the context and the JSON value, so both must outlive the reader; only
    // the path is its own. The object check comes first because Finish asks the iterator for keys,
    // which works on objects only.
    ObjectReader(const Context& context, const Json& value, std::string path)
        : _context(context), _value(value), _path(std::move(path)) {
        if (!_value.is_object())
            _context.Fail(_path, "must be an object");
    }

    // The root has an empty path, so its members get no leading dot: "Tails" at the root, then
    // "Tails[0].Tails" for the member of the same name in the first group.
    std::string PathOf(std::string_view key) const {
        return _path.empty() ? std::string(key) : _path + "." + std::string(key);
    }

    // The typed readers all fetch through here, and that is what marks a key as known for Finish.
    // The result refers into the parsed document, so it is valid only while that document lives.
    const Json& Get(std::string_view key) {
        _known.emplace_back(key);
        auto it = _value.find(std::string(key));
        if (it == _value.end())
            _context.Fail(PathOf(key), "missing");
        return *it;
    }

    std::string String(std::string_view key) {
        const Json& value = Get(key);
        if (!value.is_string())
            _context.Fail(PathOf(key), "must be a string");
        return value.get<std::string>();
    }

    std::string NonEmptyString(std::string_view key) {
        std::string text = String(key);
        if (text.empty())
            _context.Fail(PathOf(key), "must not be empty");
        return text;
    }

    bool Bool(std::string_view key) {
        const Json& value = Get(key);
        if (!value.is_boolean())
            _context.Fail(PathOf(key), "must be true or false");
        return value.get<bool>();
    }

    // Accepts integers from min to the largest T; min defaults to the smallest T, so a uint16_t
    // takes 0 to 65535. A number written with a fraction, such as 1.0, is held as floating point
    // and refused.
    template <typename T>
    T Int(std::string_view key, int64_t min = std::numeric_limits<T>::min()) {
        const Json& value = Get(key);
        if (!value.is_number_integer())
            _context.Fail(PathOf(key), "must be a whole number");
        // Unsigned values are compared before the conversion to int64_t below, because one above
        // the int64_t range would turn negative there: 18446744073709551615 would read as -1 and
        // pass as an int16_t.
        if (value.is_number_unsigned() &&
            value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            _context.Fail(PathOf(key), "must be at most " + std::to_string(std::numeric_limits<T>::max()));
        auto number = value.get<int64_t>();
        // The same upper bound for values held as signed, which the unsigned test above does not
        // look at.
        if (number > static_cast<int64_t>(std::numeric_limits<T>::max()))
            _context.Fail(PathOf(key), "must be at most " + std::to_string(std::numeric_limits<T>::max()));
        if (number < min)
            _context.Fail(PathOf(key), "must be at least " + std::to_string(min));
        return static_cast<T>(number);
    }

    // Whole numbers are accepted as well as fractions. The value is taken as a double so that its
    // range can be checked before it is narrowed: 1e39 is finite as a double but beyond a float,
    // and is refused.
    float Float(std::string_view key, float min) {
        const Json& value = Get(key);
        if (!value.is_number())
            _context.Fail(PathOf(key), "must be a number");
        double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
            _context.Fail(PathOf(key), "must be a finite number");
        auto result = static_cast<float>(number);
        if (result < min) {
            // A stream prints a bound of zero as "0", where std::to_string would give "0.000000".
            std::ostringstream text;
            text << "must be at least " << min;
            _context.Fail(PathOf(key), text.str());
        }
        return result;
    }

    // Enumerations are stored by member name, so a number is refused even if it matches a member's
    // value. The typeName argument only serves the messages; E decides what is parsed.
    template <typename E>
    E Enum(std::string_view key, std::string_view typeName) {
        const Json& value = Get(key);
        if (!value.is_string())
            _context.Fail(PathOf(key), "must be a member name of " + std::string(typeName));
        auto parsed = ParseEnum<E>(value.get<std::string>());
        if (!parsed)
            _context.Fail(PathOf(key),
                          "unknown " + std::string(typeName) + " " + Quoted(value.get<std::string>()));
        return *parsed;
    }

    // Reference to an object template: must name one that exists.
    std::string Template(std::string_view key, bool required) {
        std::string id = String(key);
        // An empty id means no template. It is settled before the existence check, so the callback
        // is never asked about an empty name.
        if (id.empty()) {
            if (required)
                _context.Fail(PathOf(key), "must name an object template");
            return id;
        }
        if (!(*_context.Templates)(id))
            _context.Fail(PathOf(key), "unknown template " + Quoted(id));
        return id;
    }

    // An empty list passes. Callers that need a certain number of elements check that themselves,
    // as the race group walk does.
    const Json& Array(std::string_view key) {
        const Json& value = Get(key);
        if (!value.is_array())
            _context.Fail(PathOf(key), "must be a list");
        return value;
    }

    // The nested reader has its own list of known keys and needs its own Finish; the Finish of the
    // parent vouches only for the key that holds the object.
    ObjectReader Object(std::string_view key) { return ObjectReader(_context, Get(key), PathOf(key)); }

    // Call once every member has been read.
    void Finish() const {
        // Compares the members present with the keys asked for so far, so calling this too early
        // would report a field still to be read as unknown. A misspelt key usually shows up
        // sooner, when Get misses the right spelling.
        for (auto it = _value.begin(); it != _value.end(); ++it) {
            bool known = false;
            for (const auto& name : _known)
                known = known || name == it.key();
            if (!known)
                _context.Fail(PathOf(it.key()), "unknown field");
        }
    }

    const Context& GetContext() const { return _context; }
    const std::string& Path() const { return _path; }

private:
    const Context& _context;
    const Json& _value;
    std::string _path;
    // Keys requested so far, added by Get before it looks them up. Asking for one twice only adds
    // a harmless second entry.
    std::vector<std::string> _known;
};

PartStats ReadPartStats(ObjectReader& owner) {
    ObjectReader reader = owner.Object("PartStats");
    PartStats stats;
    // No minimum is given for the four stats, so negative values load too: anything from -32768 to
    // 32767.
    stats.Hp = reader.Int<int16_t>("Hp");
    stats.Speed = reader.Int<int16_t>("Speed");
    stats.Skill = reader.Int<int16_t>("Skill");
    stats.Morale = reader.Int<int16_t>("Morale");
    reader.Finish();
    return stats;
}

// What every entry of a set must agree with: the set's part type and the
// race of its group.
struct EntryRules {
    PartTypeFilter Type;
    PartRaceFilter Race;
};

// Reads the members common to all parts and pilots and leaves Finish to ReadRaceGroups, since the
// caller still has members of its own to read. Members are looked up by key, so their order in the
// file does not matter.
void ReadGeneric(ObjectReader& reader, const EntryRules& rules, GenericPartData& entry) {
    entry.PartTypeFilter = reader.Enum<PartTypeFilter>("PartTypeFilter", "PartTypeFilter");
    // The entry repeats its type and race although its place in the files already implies them. An
    // entry copied into the wrong set or group therefore fails here instead of loading under the
    // wrong kind.
    if (entry.PartTypeFilter != rules.Type)
        reader.GetContext().Fail(reader.PathOf("PartTypeFilter"),
                                 "must be " + std::string(ToString(rules.Type)) + " in this set");
    entry.PartRaceFilter = reader.Enum<PartRaceFilter>("PartRaceFilter", "PartRaceFilter");
    if (entry.PartRaceFilter != rules.Race)
        reader.GetContext().Fail(reader.PathOf("PartRaceFilter"),
                                 "must be " + std::string(ToString(rules.Race)) + ", the race of its group");
    entry.Rarity = reader.Enum<Rarity>("Rarity", "Rarity");
    // The full range 0 to 65535 is allowed here; ReadRaceGroups checks that no other entry of the
    // group has the same id.
    entry.Id = reader.Int<uint16_t>("Id");
    entry.Name = reader.NonEmptyString("Name");
    entry.DescriptionTAG = reader.String("DescriptionTAG");
    entry.Available = reader.Bool("Available");
    entry.IsFromDrevan = reader.Bool("IsFromDrevan");
    entry.Icon = reader.String("Icon");
    entry.InGameIcon = reader.String("InGameIcon");
    entry.PartStats = ReadPartStats(reader);
    entry.Prefab = reader.Template("Prefab", true);
    entry.BotUse = reader.Bool("BotUse");
}

// Extends ReadGeneric with the members that arms and tails share. Both arms pass bulletRequired as
// true; a tail passes false because its need for a bullet depends on a member read later.
void ReadWeapon(ObjectReader& reader, const EntryRules& rules, WeaponPart& entry, bool bulletRequired) {
    ReadGeneric(reader, rules, entry);
    entry.Bullet = reader.Template("Bullet", bulletRequired);
    entry.MarkerForm = reader.Enum<MarkerForm>("MarkerForm", "MarkerForm");
    entry.Damage = reader.Int<int16_t>("Damage", 0);
    // At least 1, whereas Damage may be 0.
    entry.MultipleTimes = reader.Int<int16_t>("MultipleTimes", 1);
    entry.FireRate = reader.Float("FireRate", 0.0f);
    entry.Distance = reader.Float("Distance", 0.0f);
    entry.Recover = reader.Float("Recover", 0.0f);
    entry.NotInstantiateOnClients = reader.Bool("NotInstantiateOnClients");
    entry.IsRaceme = reader.Bool("IsRaceme");
    entry.IsDOT = reader.Bool("IsDOT");
    entry.TimeToDestroy = reader.Float("TimeToDestroy", 0.0f);
}

std::shared_ptr<const Body> ReadBody(ObjectReader& reader, const EntryRules& rules) {
    auto entry = std::make_shared<Body>();
    ReadGeneric(reader, rules, *entry);
    return entry;
}

std::shared_ptr<const LeftArm> ReadLeftArm(ObjectReader& reader, const EntryRules& rules) {
    auto entry = std::make_shared<LeftArm>();
    ReadWeapon(reader, rules, *entry, true);
    entry->DamageToRecharge = reader.Int<int16_t>("DamageToRecharge", 1);
    entry->Animation = reader.Enum<LeftArmAnimation>("Animation", "LeftArmAnimation");
    return entry;
}

std::shared_ptr<const RightArm> ReadRightArm(ObjectReader& reader, const EntryRules& rules) {
    auto entry = std::make_shared<RightArm>();
    ReadWeapon(reader, rules, *entry, true);
    entry->Animation = reader.Enum<RightArmAnimation>("Animation", "RightArmAnimation");
    return entry;
}

std::shared_ptr<const Shoulder> ReadShoulder(ObjectReader& reader, const EntryRules& rules) {
    auto entry = std::make_shared<Shoulder>();
    ReadGeneric(reader, rules, *entry);
    entry->PassiveType = reader.Enum<PassiveType>("PassiveType", "PassiveType");
    entry->DamageType = reader.Enum<DamageType>("DamageType", "DamageType");
    entry->Percent = reader.Float("Percent", 0.0f);
    return entry;
}

std::shared_ptr<const Tail> ReadTail(ObjectReader& reader, const EntryRules& rules) {
    auto entry = std::make_shared<Tail>();
    // Only a launching tail fires its Bullet; the other skills may leave it empty.
    // The Type comes later in the record, so the Bullet is checked afterwards.
    ReadWeapon(reader, rules, *entry, false);
    entry->Type = reader.Enum<SkillType>("Type", "SkillType");
    // Template has already refused an unknown id whatever the Type, so only the empty case is left
    // to test.
    if (entry->Type == SkillType::LAUNCH && entry->Bullet.empty())
        reader.GetContext().Fail(reader.PathOf("Bullet"), "a LAUNCH tail must name an object template");
    entry->SkillTime = reader.Float("SkillTime", 0.0f);
    entry->TailCooldown = reader.Float("TailCooldown", 0.0f);
    entry->Animation = reader.Enum<TailAnimation>("Animation", "TailAnimation");
    return entry;
}

bool IsHexGenes(const std::string& genes) {
    // The length is exact and a prefix is not accepted, which is stricter than the "up to 128
    // digits after an optional 0x" allowed for a pilot sent by a client.
    if (genes.size() != 128)
        return false;
    // The cast to unsigned char matters: std::isxdigit is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    for (char c : genes)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::shared_ptr<const Vorpel> ReadVorpel(ObjectReader& reader, const EntryRules& rules) {
    auto entry = std::make_shared<Vorpel>();
    ReadGeneric(reader, rules, *entry);
    entry->Gene = reader.String("Gene");
    if (!IsHexGenes(entry->Gene))
        reader.GetContext().Fail(reader.PathOf("Gene"), "must be 128 hexadecimal digits");
    // Only emptiness is checked here. Uniqueness spans all races, so Load tests it once the whole
    // file has been read.
    entry->TessikId = reader.NonEmptyString("TessikId");
    return entry;
}

// Walks the race groups of one set: exactly one group per race, in race order
// from Aquatic to Dusk, so that the group at index = race value is that race.
// readBody(groupReader, group) reads what follows RaceName and RaceType.
template <typename Group, typename ReadBody>
std::vector<Group> ReadRaceGroupList(ObjectReader& root, std::string_view groupsKey, ReadBody readBody) {
    const Context& context = root.GetContext();
    const Json& groups = root.Array(groupsKey);
    std::vector<Group> result;
    for (size_t g = 0; g < groups.size(); ++g) {
        std::string groupPath = root.PathOf(groupsKey) + "[" + std::to_string(g) + "]";
        // A surplus group is refused before anything in it is read, which also keeps the cast from
        // position to race below within the known races.
        if (g >= static_cast<size_t>(kRaceCount))
            context.Fail(groupPath, "one group per race only, Aquatic to Dusk");
        ObjectReader groupReader(context, groups[g], groupPath);
        Group group;
        group.RaceName = groupReader.NonEmptyString("RaceName");
        group.RaceType = groupReader.Enum<PartRaceFilter>("RaceType", "PartRaceFilter");
        // The position in the list serves as the enumeration value. This rules out duplicates as
        // well as wrong order: a second group of race 0 would sit at position 1 and fail the
        // comparison.
        auto expected = static_cast<PartRaceFilter>(g);
        if (group.RaceType != expected)
            context.Fail(groupReader.PathOf("RaceType"),
                         "must be " + std::string(ToString(expected)) +
                             " (one group per race in order Aquatic to Dusk), found " +
                             std::string(ToString(group.RaceType)));
        // Runs after the race has been verified, so entries can be held to group.RaceType, and
        // before Finish, so the keys it reads count as known.
        readBody(groupReader, group);
        groupReader.Finish();
        result.push_back(std::move(group));
    }
    // Groups were accepted strictly in order, so the number read equals the value of the first
    // absent race: after three groups (0, 1 and 2) the message names race 3.
    if (result.size() < static_cast<size_t>(kRaceCount))
        context.Fail(
            root.PathOf(groupsKey),
            "missing the group of " + std::string(ToString(static_cast<PartRaceFilter>(result.size()))));
    return result;
}

// The race groups of a catalogue set, each a list of entries with unique ids.
template <typename Group, typename EntryPtr, typename ReadEntry>
std::vector<Group> ReadRaceGroups(ObjectReader& root, std::string_view groupsKey, std::string_view entriesKey,
                                  PartTypeFilter type, std::vector<EntryPtr> Group::*entriesField,
                                  ReadEntry readEntry) {
    const Context& context = root.GetContext();
    return ReadRaceGroupList<Group>(root, groupsKey, [&](ObjectReader& groupReader, Group& group) {
        const Json& entries = groupReader.Array(entriesKey);
        // Maps each id to the position that first used it, for the message. It is created anew for
        // each group, so the same id may appear again under another race.
        std::map<uint16_t, size_t> seenIds;
        for (size_t e = 0; e < entries.size(); ++e) {
            std::string entryPath = groupReader.PathOf(entriesKey) + "[" + std::to_string(e) + "]";
            ObjectReader entryReader(context, entries[e], entryPath);
            auto entry = readEntry(entryReader, EntryRules{type, group.RaceType});
            // Placed after readEntry because only then have both the common and the kind-specific
            // members been asked for.
            entryReader.Finish();
            // A failed emplace leaves the first position in the map. If entries 1 and 4 both have
            // id 7, the error points at entry 4 and names entry 1 as the earlier user.
            auto [it, fresh] = seenIds.emplace(entry->Id, e);
            if (!fresh)
                context.Fail(entryReader.PathOf("Id"), std::to_string(entry->Id) + " is already used by " +
                                                           groupReader.PathOf(entriesKey) + "[" +
                                                           std::to_string(it->second) + "]");
            (group.*entriesField).push_back(std::move(entry));
        }
    });
}

Json ReadJsonFile(const Context& context, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        context.Fail("", "cannot open the file");
    try {
        return Json::parse(in);
    } catch (const Json::parse_error& e) {
        // Rethrows the parser's error as a CatalogueError, so that the message also names the
        // file; the parser's own text gives the position in it.
        context.Fail("", std::string("not valid JSON: ") + e.what());
    }
}

template <typename Fn>
void ReadSetFile(const std::filesystem::path& folder, const char* fileName, const TemplateExists& templates,
                 Fn&& readRoot) {
    // The context and the document live only for this call and the readers refer to both, so
    // readRoot must copy out what it wants to keep. The string and number readers return values
    // for that purpose.
    Context context{(folder / fileName).string(), &templates};
    Json document = ReadJsonFile(context, folder / fileName);
    ObjectReader root(context, document, "");
    readRoot(root);
    root.Finish();
}

VorpelBodiesDB ReadVorpelBodies(ObjectReader& root) {
    VorpelBodiesDB db;
    const Json& list = root.Array("BodyByType");
    for (size_t i = 0; i < list.size(); ++i) {
        ObjectReader reader(root.GetContext(), list[i],
                            root.PathOf("BodyByType") + "[" + std::to_string(i) + "]");
        VorpelBodyType type;
        type.Type = reader.NonEmptyString("Type");
        type.Model3D = reader.Template("Model3D", true);
        // May be empty, unlike Model3D; if it is filled in, the template still has to exist.
        type.Model3DTool = reader.Template("Model3DTool", false);
        reader.Finish();
        db.BodyByType.push_back(std::move(type));
    }
    return db;
}

VorpelPartsDB ReadVorpelParts(ObjectReader& root) {
    VorpelPartsDB db;
    const Context& context = root.GetContext();
    // Uses the same race walk as the catalogue sets, but these entries have no common part data
    // and no numeric id, so ReadRaceGroups does not fit. Each nested level has its own reader and
    // Finish, giving paths such as "PartsByRace[0].Parts[2].PartType[1].Model3D".
    db.PartsByRace = ReadRaceGroupList<PartsByRace>(
        root, "PartsByRace", [&](ObjectReader& groupReader, PartsByRace& group) {
            const Json& parts = groupReader.Array("Parts");
            for (size_t p = 0; p < parts.size(); ++p) {
                ObjectReader partReader(context, parts[p],
                                        groupReader.PathOf("Parts") + "[" + std::to_string(p) + "]");
                Parts part;
                part.Index = partReader.NonEmptyString("Index");
                const Json& types = partReader.Array("PartType");
                for (size_t t = 0; t < types.size(); ++t) {
                    ObjectReader typeReader(context, types[t],
                                            partReader.PathOf("PartType") + "[" + std::to_string(t) + "]");
                    PartType type;
                    type.Type = typeReader.NonEmptyString("Type");
                    type.Model3D = typeReader.Template("Model3D", true);
                    typeReader.Finish();
                    part.PartType.push_back(std::move(type));
                }
                partReader.Finish();
                group.Parts.push_back(std::move(part));
            }
        });
    return db;
}

VorpelBodyDb ReadVorpelBodyTypes(ObjectReader& root) {
    VorpelBodyDb db;
    db.Type = root.Int<int32_t>("Type");
    const Json& list = root.Array("BodyTypes");
    for (size_t i = 0; i < list.size(); ++i) {
        ObjectReader reader(root.GetContext(), list[i],
                            root.PathOf("BodyTypes") + "[" + std::to_string(i) + "]");
        BodyType type;
        type.BodyId = reader.Int<uint16_t>("BodyId");
        type.BasePrefab = reader.Template("BasePrefab", true);
        type.PartStats = ReadPartStats(reader);
        ObjectReader material = reader.Object("PartMeshMaterial");
        // These three are plain strings: they must be present but may be empty, and they are not
        // looked up as templates.
        type.PartMeshMaterial.PartType = material.String("PartType");
        type.PartMeshMaterial.MeshPart = material.String("MeshPart");
        type.PartMeshMaterial.MaterialPart = material.String("MaterialPart");
        material.Finish();
        reader.Finish();
        db.BodyTypes.push_back(std::move(type));
    }
    return db;
}

}  // namespace

std::set<std::string> ListTemplateIds(const std::filesystem::path& templatesFolder) {
    std::set<std::string> ids;
    std::error_code error;
    // A missing folder gives an empty set rather than an error. A catalogue checked against that
    // set then fails at its first non-empty template reference.
    if (!std::filesystem::is_directory(templatesFolder, error))
        return ids;
    // Uses the error_code forms, so a directory that cannot be opened or stepped through ends the
    // walk without an exception, and the ids found up to then are returned.
    for (auto it = std::filesystem::recursive_directory_iterator(templatesFolder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".json")
            continue;
        // The id is the path below the folder without its extension, with forward slashes on every
        // platform: "mechs/tail.json" becomes "mechs/tail". Only the last extension goes, so
        // "a.b.json" becomes "a.b".
        auto relative = it->path().lexically_relative(templatesFolder);
        relative.replace_extension();
        ids.insert(relative.generic_string());
    }
    return ids;
}

std::shared_ptr<const MechCatalogue> MechCatalogue::Load(const std::filesystem::path& folder,
                                                         const TemplateExists& templateExists) {
    // An empty callback is a mistake by the caller, not in the data, hence a different exception
    // type. Left until later, it would surface as std::bad_function_call at the first template
    // reference.
    if (!templateExists)
        throw std::invalid_argument("MechCatalogue::Load needs a template check");
    // Stays mutable while the files are read and becomes const on return. If a file fails, the
    // exception discards the half-filled object, so callers get a complete catalogue or none.
    auto catalogue = std::make_shared<MechCatalogue>();
    ReadSetFile(folder, BODIES_FILE, templateExists, [&](ObjectReader& root) {
        catalogue->MechBodyDb.BodysByRace =
            ReadRaceGroups(root, "BodysByRace", "Body", PartTypeFilter::BODY, &Bodys::Body, ReadBody);
    });
    ReadSetFile(folder, LEFT_ARMS_FILE, templateExists, [&](ObjectReader& root) {
        catalogue->LeftArmDb.LeftArmsByRace = ReadRaceGroups(
            root, "LeftArmsByRace", "LeftArm", PartTypeFilter::LEFT_ARM, &LeftArms::LeftArm, ReadLeftArm);
    });
    ReadSetFile(folder, RIGHT_ARMS_FILE, templateExists, [&](ObjectReader& root) {
        catalogue->RightArmDb.RightArms = ReadRaceGroups(
            root, "RightArms", "RightArm", PartTypeFilter::RIGHT_ARM, &RightArms::RightArm, ReadRightArm);
    });
    ReadSetFile(folder, SHOULDERS_FILE, templateExists, [&](ObjectReader& root) {
        catalogue->ShouldersDb.ShouldersByRace =
            ReadRaceGroups(root, "ShouldersByRace", "Shoulder", PartTypeFilter::SHOULDER,
                           &Shoulders::Shoulder, ReadShoulder);
    });
    ReadSetFile(folder, TAILS_FILE, templateExists, [&](ObjectReader& root) {
        catalogue->TailDb.Tails =
            ReadRaceGroups(root, "Tails", "Tails", PartTypeFilter::TAIL, &TailArms::Tails, ReadTail);
    });
    // Must stay ahead of the pilots' file below, whose check reads MaxPilotStat from here.
    ReadSetFile(folder, LIMITS_FILE, templateExists, [&](ObjectReader& root) {
        catalogue->Limits.MaxPartLevel = root.Int<uint16_t>("MaxPartLevel");
        catalogue->Limits.MaxPilotStat = root.Int<int16_t>("MaxPilotStat");
        if (catalogue->Limits.MaxPartLevel < 1) root.GetContext().Fail("MaxPartLevel", "must be at least 1");
        if (catalogue->Limits.MaxPilotStat < 0) root.GetContext().Fail("MaxPilotStat", "must be at least 0");
    });
    ReadSetFile(folder, VORPELS_FILE, templateExists, [&](ObjectReader& root) {
        catalogue->VorpelDb.VorpelsByRace = ReadRaceGroups(
            root, "VorpelsByRace", "Vorpel", PartTypeFilter::VORPEL, &Vorpels::Vorpel, ReadVorpel);
        // Stored data names built-in creatures by identifier alone.
        std::map<std::string, std::string> seen;
        // ReadRaceGroups compares only numeric ids within one race, so this second pass compares
        // TessikId across all races.
        const auto& groups = catalogue->VorpelDb.VorpelsByRace;
        for (size_t g = 0; g < groups.size(); ++g)
            for (size_t e = 0; e < groups[g].Vorpel.size(); ++e) {
                // Built by hand because the readers that knew the entry's path are gone by now; it
                // follows the same format as theirs.
                std::string path =
                    "VorpelsByRace[" + std::to_string(g) + "].Vorpel[" + std::to_string(e) + "]";
                auto [it, fresh] = seen.emplace(groups[g].Vorpel[e]->TessikId, path);
                if (!fresh)
                    root.GetContext().Fail(path + ".TessikId",
                                           Quoted(it->first) + " is already used by " + it->second);
                // A built-in creature is a pilot a loadout may carry.
                const PartStats& stats = groups[g].Vorpel[e]->PartStats;
                // The limit itself is allowed: with a MaxPilotStat of 100, a Skill of 100 passes
                // and 101 is refused.
                for (int16_t value : {stats.Hp, stats.Speed, stats.Skill, stats.Morale})
                    if (value > catalogue->Limits.MaxPilotStat)
                        root.GetContext().Fail(path + ".PartStats", "beyond MaxPilotStat of " + std::string(LIMITS_FILE));
            }
    });
    ReadSetFile(folder, VORPEL_BODIES_FILE, templateExists,
                [&](ObjectReader& root) { catalogue->VorpelBodiesDB = ReadVorpelBodies(root); });
    ReadSetFile(folder, VORPEL_PARTS_FILE, templateExists,
                [&](ObjectReader& root) { catalogue->VorpelPartsDB = ReadVorpelParts(root); });
    ReadSetFile(folder, VORPEL_BODY_TYPES_FILE, templateExists,
                [&](ObjectReader& root) { catalogue->VorpelBodyDb = ReadVorpelBodyTypes(root); });
    return catalogue;
}

std::shared_ptr<const MechCatalogue> MechCatalogue::LoadFromAssets(
    const std::filesystem::path& assetsFolder) {
    // The folder is listed once, so templates added afterwards are not seen. The set sits behind a
    // shared_ptr because copying a std::function copies its captures; this way a copy shares the
    // ids instead of duplicating them.
    auto ids = std::make_shared<std::set<std::string>>(ListTemplateIds(assetsFolder / "templates"));
    return Load(assetsFolder / "catalogue", [ids](const std::string& id) { return ids->count(id) > 0; });
}

}  // namespace mech
