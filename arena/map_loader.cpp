/*
 * Reads one map file from JSON into a MapData, or into a list of error messages. LoadMapFile opens
 * and parses the text; ParseMap first reads each member on its own through Checker, then tests the
 * rules that span members, such as points standing on the floor. Checker collects messages instead
 * of stopping, so one run can report many problems. A message names the file and the path of the
 * field, as in "a.json: floor[0].yaw: must be a number". The map is handed out only if the list
 * stays empty.
 */
#include "arena/map_loader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

namespace arena {
namespace {

using Json = nlohmann::ordered_json;

// Slack for float rounding when a height is compared with the arena plane: 0.58 + 1.0 / 2 need not
// equal 1.08 bit for bit. A height of 1.0805 passes, 1.09 does not.
constexpr float kPlaneTolerance = 1e-3f;

// Walks one map file and collects every problem with the field it concerns.
class Checker {
public:
    explicit Checker(std::string file) : _file(std::move(file)) {}

    void Error(const std::string& field, const std::string& problem) {
        _errors.push_back(_file + ": " + field + ": " + problem);
    }
    std::vector<std::string>& Errors() { return _errors; }

    // Reports keys that are not among the allowed ones (most often typos).
    void OnlyKeys(const Json& object, const std::string& field, std::initializer_list<const char*> allowed) {
        // key() works on the iterators of an object only, so callers test is_object() first. An
        // unknown key does not make the element's reader fail; the recorded error is what refuses
        // the file at the end.
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool known =
                std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
            if (!known)
                Error(Join(field, it.key()), "unknown field");
        }
    }

    // Looks a key up and reports it when it is required but absent. The pointer leads into the
    // caller's JSON and is valid only as long as that is. A key whose value is null counts as
    // present, so "yaw": null goes on to the type check and is refused there.
    const Json* Member(const Json& object, const std::string& field, const char* key, bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required)
                Error(Join(field, key), "missing");
            return nullptr;
        }
        return &*it;
    }

    bool Number(const Json* value, const std::string& field, float& out) {
        if (!value->is_number()) {
            Error(field, "must be a number");
            return false;
        }
        const double v = value->get<double>();
        // Tested as a double, before the narrowing to float. On failure out is not written, so it
        // keeps the value the caller gave it. 1e6 itself still passes.
        if (!std::isfinite(v) || std::abs(v) > 1e6) {
            Error(field, "must be a finite number of sensible size");
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    bool Vec3(const Json* value, const std::string& field, glm::vec3& out) {
        if (!value->is_array() || value->size() != 3) {
            Error(field, "must be an array of 3 numbers");
            return false;
        }
        // Uses &= on purpose: unlike &&, it runs Number for all three components. [1, "a", "b"]
        // therefore reports both [1] and [2], and the first component has already been written to
        // out.
        bool ok = true;
        for (std::size_t i = 0; i < 3; ++i)
            ok &= Number(&(*value)[i], Index(field, i), out[static_cast<int>(i)]);
        return ok;
    }

    bool OptionalNumber(const Json& object, const std::string& field, const char* key, float& out) {
        const Json* value = Member(object, field, key, false);
        // An absent key is a success and leaves out as it was, which for the yaw of a box or a
        // point is 0. A key that is present but wrong still fails.
        return !value || Number(value, Join(field, key), out);
    }

    bool RequiredNumber(const Json& object, const std::string& field, const char* key, float& out) {
        const Json* value = Member(object, field, key, true);
        return value && Number(value, Join(field, key), out);
    }

    bool Box(const Json& value, const std::string& field, MapBox& out) {
        if (!value.is_object()) {
            Error(field, "must be an object");
            return false;
        }
        OnlyKeys(value, field, {"center", "size", "yaw"});
        bool ok = true;
        const Json* center = Member(value, field, "center", true);
        ok &= center && Vec3(center, Join(field, "center"), out.Center);
        const Json* size = Member(value, field, "size", true);
        if (size && Vec3(size, Join(field, "size"), out.Size)) {
            for (int i = 0; i < 3; ++i) {
                // Reached only when all three sizes were read. A zero is refused like a negative,
                // and the message names the axis: a flat third floor box is reported at
                // floor[2].size[1].
                if (out.Size[i] <= 0.0f) {
                    Error(Index(Join(field, "size"), static_cast<std::size_t>(i)), "must be positive");
                    ok = false;
                }
            }
        } else {
            ok = false;
        }
        ok &= OptionalNumber(value, field, "yaw", out.YawDegrees);
        return ok;
    }

    bool Point(const Json& value, const std::string& field, MapPoint& out) {
        if (!value.is_object()) {
            Error(field, "must be an object");
            return false;
        }
        OnlyKeys(value, field, {"position", "yaw"});
        const Json* position = Member(value, field, "position", true);
        bool ok = position && Vec3(position, Join(field, "position"), out.Position);
        ok &= OptionalNumber(value, field, "yaw", out.YawDegrees);
        return ok;
    }

    // Calls read(element, fieldOfElement) for every element of an array member.
    template <typename T, typename Read>
    void List(const Json& object, const char* key, bool required, std::vector<T>& out, Read read) {
        const Json* value = Member(object, "", key, required);
        if (!value)
            return;
        if (!value->is_array()) {
            Error(key, "must be an array");
            return;
        }
        for (std::size_t i = 0; i < value->size(); ++i) {
            // A fresh item for each element, so an optional field left out of one does not inherit
            // the value of the element before it. Elements that fail to read are not added.
            T item{};
            if (read((*value)[i], Index(key, i), item))
                out.push_back(item);
        }
    }

    template <typename Enum>
    void Modes(const Json& object, const char* key, const auto& names, std::vector<Enum>& out) {
        const Json* value = Member(object, "", key, true);
        if (!value)
            return;
        if (!value->is_array() || value->empty()) {
            Error(key, "must be a non-empty array of names");
            return;
        }
        for (std::size_t i = 0; i < value->size(); ++i) {
            const Json& item = (*value)[i];
            // An item that is not a string takes the same path as an unknown name, so
            // get<std::string>() is not called on it.
            const auto found = item.is_string()
                                   ? std::find(names.begin(), names.end(), item.get<std::string>())
                                   : names.end();
            if (found == names.end()) {
                Error(Index(key, i), "must be one of " + Names(names));
                continue;
            }
            // The place in the name table is the enumeration value: "TRAINING" stands at 2 in
            // kMatchModeNames and becomes the mode with value 2. Reordering the table would change
            // what existing map files mean.
            const auto mode = static_cast<Enum>(found - names.begin());
            if (std::find(out.begin(), out.end(), mode) != out.end()) {
                Error(Index(key, i), "is listed twice");
                continue;
            }
            out.push_back(mode);
        }
    }

    static std::string Join(const std::string& field, const std::string& key) {
        // Members of the root have an empty parent: "" and "floor" give "floor", while "floor[0]"
        // and "yaw" give "floor[0].yaw".
        return field.empty() ? key : field + "." + key;
    }
    static std::string Index(const std::string& field, std::size_t i) {
        return field + "[" + std::to_string(i) + "]";
    }
    static std::string Names(const auto& names) {
        std::string text;
        for (const auto& n : names)
            text += (text.empty() ? "" : ", ") + std::string(n);
        return text;
    }

private:
    std::string _file;
    std::vector<std::string> _errors;
};

// Reads one nav area whose size fields depend on its shape: size and yaw for a box, radius and
// height for a cylinder. The key check accepts the fields of both shapes, so a radius on a box
// raises no error and is not read.
bool ReadNavArea(Checker& c, const Json& value, const std::string& field, engine::NavAreaVolume& out) {
    if (!value.is_object()) {
        c.Error(field, "must be an object");
        return false;
    }
    c.OnlyKeys(value, field, {"area", "shape", "center", "size", "yaw", "radius", "height"});
    bool ok = true;
    const Json* area = c.Member(value, field, "area", true);
    // The range is tested on a long long before the value is narrowed to int. Otherwise 4294967297
    // could wrap to 1 and pass as a valid area.
    if (area && (!area->is_number_integer() || area->get<long long>() < engine::kNavAreaGround ||
                 area->get<long long>() > engine::kNavAreaMax)) {
        c.Error(Checker::Join(field, "area"),
                "must be a whole number from 0 to " + std::to_string(engine::kNavAreaMax));
        ok = false;
    } else if (area) {
        out.Area = area->get<int>();
    } else {
        ok = false;
    }
    const Json* shape = c.Member(value, field, "shape", true);
    const Json* center = c.Member(value, field, "center", true);
    ok &= center && c.Vec3(center, Checker::Join(field, "center"), out.Center);
    // Member has already reported the missing shape. Without it there is no telling which size
    // fields to expect, so reading ends here, after the area and centre have been checked.
    if (!shape)
        return false;
    if (*shape == "box") {
        out.Kind = engine::NavAreaVolume::Shape::Box;
        glm::vec3 size{0.0f};
        const Json* sizeValue = c.Member(value, field, "size", true);
        if (sizeValue && c.Vec3(sizeValue, Checker::Join(field, "size"), size) && size.x > 0 && size.y > 0 &&
            size.z > 0) {
            // The file gives full sizes, the volume wants half of them: 4, 2, 6 becomes 2, 1, 3.
            out.HalfExtents = size * 0.5f;
        } else {
            if (sizeValue)
                c.Error(Checker::Join(field, "size"), "must hold 3 positive numbers");
            ok = false;
        }
        ok &= c.OptionalNumber(value, field, "yaw", out.YawDegrees);
    } else if (*shape == "cylinder") {
        out.Kind = engine::NavAreaVolume::Shape::Cylinder;
        ok &= c.RequiredNumber(value, field, "radius", out.Radius) &&
              c.RequiredNumber(value, field, "height", out.Height);
        // Compared only when everything so far was read, because otherwise radius or height may
        // not come from the file.
        if (ok && (out.Radius <= 0.0f || out.Height <= 0.0f)) {
            c.Error(field, "radius and height must be positive");
            ok = false;
        }
    } else {
        c.Error(Checker::Join(field, "shape"), "must be \"box\" or \"cylinder\"");
        ok = false;
    }
    return ok;
}

bool ReadZoneStop(Checker& c, const Json& value, const std::string& field, MapZoneStopPoint& out) {
    if (!value.is_object()) {
        c.Error(field, "must be an object");
        return false;
    }
    c.OnlyKeys(value, field, {"position", "radius", "timeToWait", "newAcceleration"});
    const Json* position = c.Member(value, field, "position", true);
    bool ok = position && c.Vec3(position, Checker::Join(field, "position"), out.Position);
    if (c.RequiredNumber(value, field, "radius", out.Radius) && out.Radius <= 0.0f) {
        c.Error(Checker::Join(field, "radius"), "must be positive");
        ok = false;
    }
    // A wait of 0 is allowed, unlike a radius of 0: the zone may pass a stop without pausing.
    if (c.RequiredNumber(value, field, "timeToWait", out.TimeToWait) && out.TimeToWait < 0.0f) {
        c.Error(Checker::Join(field, "timeToWait"), "must not be negative");
        ok = false;
    }
    // The zone clamps its acceleration to 0..1; anything else is a typo.
    if (c.RequiredNumber(value, field, "newAcceleration", out.NewAcceleration) &&
        (out.NewAcceleration < 0.0f || out.NewAcceleration > 1.0f)) {
        c.Error(Checker::Join(field, "newAcceleration"), "must lie in 0..1");
        ok = false;
    }
    return ok;
}

// Points where a mech or a box appears must be on open floor at the arena plane.
void CheckStandingPoints(Checker& c, const MapData& map, const std::vector<MapPoint>& points,
                         const char* key) {
    // Height and footprint are tested apart, because FootprintContains looks at x and z only. It
    // counts the edge as inside, so a point exactly on the rim of a floor box is accepted, and one
    // exactly on the face of a wall is refused.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 p = points[i].Position;
        const std::string field = Checker::Index(key, i) + ".position";
        if (std::abs(p.y - kArenaPlaneHeight) > kPlaneTolerance) {
            std::ostringstream text;
            text << "height must be the arena plane " << kArenaPlaneHeight;
            c.Error(field, text.str());
        }
        const bool onFloor = std::any_of(map.Floor.begin(), map.Floor.end(),
                                         [&](const MapBox& b) { return b.FootprintContains(p.x, p.z); });
        // Without a floor that problem has been reported once already.
        if (!onFloor && !map.Floor.empty())
            c.Error(field, "is not above the floor");
        // No early exit: a point where two walls overlap is reported once for each of them.
        for (std::size_t w = 0; w < map.Walls.size(); ++w) {
            if (map.Walls[w].FootprintContains(p.x, p.z))
                c.Error(field, "lies inside walls[" + std::to_string(w) + "]");
        }
    }
}

}  // namespace

MapParseResult ParseMap(const Json& json, const std::string& file, const MatchCapacities& capacities) {
    Checker c(file);
    MapParseResult result;
    if (!json.is_object()) {
        c.Error("(root)", "must be an object");
        result.Errors = std::move(c.Errors());
        return result;
    }
    c.OnlyKeys(json, "",
               {"name", "modesAllowed", "teamModesAllowed", "floor", "walls", "grass", "startPoints",
                "teamStartPoints", "boxPoints", "zoneStopPoints", "navAreas"});
    MapData map;
    map.File = file;
    if (const Json* name = c.Member(json, "", "name", true)) {
        if (name->is_string() && !name->get<std::string>().empty()) {
            map.Name = name->get<std::string>();
        } else {
            c.Error("name", "must be a non-empty string");
        }
    }
    c.Modes(json, "modesAllowed", kMatchModeNames, map.ModesAllowed);
    c.Modes(json, "teamModesAllowed", kMatchTeamModeNames, map.TeamModesAllowed);

    // These lambdas give Checker's member functions the (element, field, out) form that List
    // calls.
    auto box = [&](const Json& v, const std::string& f, MapBox& out) { return c.Box(v, f, out); };
    auto point = [&](const Json& v, const std::string& f, MapPoint& out) { return c.Point(v, f, out); };
    c.List(json, "floor", true, map.Floor, box);
    c.List(json, "walls", false, map.Walls, box);
    c.List(json, "grass", false, map.Grass, box);
    c.List(json, "startPoints", false, map.StartPoints, point);
    c.List(json, "teamStartPoints", false, map.TeamStartPoints, point);
    c.List(json, "boxPoints", false, map.BoxPoints, point);
    c.List(json, "zoneStopPoints", false, map.ZoneStopPoints,
           [&](const Json& v, const std::string& f, MapZoneStopPoint& out) {
               return ReadZoneStop(c, v, f, out);
           });
    c.List(json, "navAreas", false, map.NavAreas,
           [&](const Json& v, const std::string& f, engine::NavAreaVolume& out) {
               return ReadNavArea(c, v, f, out);
           });

    // List has reported a missing or wrongly typed floor already, so this lookup is not required
    // and looks only for an array that is present but empty. List accepts an empty array, as the
    // optional members may have one.
    if (const Json* floor = c.Member(json, "", "floor", false); floor && floor->is_array() && floor->empty())
        c.Error("floor", "must hold at least one box");
    for (std::size_t i = 0; i < map.Floor.size(); ++i) {
        // With a box centred at y 0.58 and 1 high, the top is 0.58 + 0.5 = 1.08 and fits. A height
        // of 2 at the same centre puts it at 1.58 and is reported.
        if (std::abs(map.Floor[i].Top() - kArenaPlaneHeight) > kPlaneTolerance) {
            std::ostringstream text;
            text << "top (center.y + size.y / 2) must be the arena plane " << kArenaPlaneHeight << ", is "
                 << map.Floor[i].Top();
            c.Error(Checker::Index("floor", i), text.str());
        }
    }
    // These checks compare with the floor and the walls, so they must run after both lists have
    // been read.
    CheckStandingPoints(c, map, map.StartPoints, "startPoints");
    CheckStandingPoints(c, map, map.TeamStartPoints, "teamStartPoints");
    CheckStandingPoints(c, map, map.BoxPoints, "boxPoints");

    // A match can hold no more mechs than its map has start points of the kind
    // it uses: free-for-all points when alone, team points otherwise.
    for (lobby::MatchMode mode : map.ModesAllowed) {
        for (lobby::MatchTeamMode teamMode : map.TeamModesAllowed) {
            const int needed = capacities.MechsFor(mode, teamMode);
            const bool alone = teamMode == lobby::MatchTeamMode::ALONE;
            const std::size_t have = alone ? map.StartPoints.size() : map.TeamStartPoints.size();
            // needed is tested for being positive before the cast, since MechsFor returns -1 for
            // an unknown pair and that would turn into a huge unsigned number. If a pair needs 6
            // mechs and the map has 5 points of its kind, the error is reported; with 6 it passes.
            // Each allowed pair is tested, so one short list can give several errors.
            if (needed > 0 && have < static_cast<std::size_t>(needed)) {
                c.Error(alone ? "startPoints" : "teamStartPoints",
                        std::to_string(have) + " points, but " + std::string(ModeName(mode)) + " with " +
                            std::string(TeamModeName(teamMode)) + " needs " + std::to_string(needed));
            }
        }
    }

    // The errors move to the result first, and the test below reads them there; the checker's own
    // list must not be used after this.
    result.Errors = std::move(c.Errors());
    if (result.Errors.empty())
        result.Map = std::move(map);
    return result;
}

MapParseResult LoadMapFile(const std::filesystem::path& path, const MatchCapacities& capacities) {
    // Only the file name goes into the messages and into MapData::File, so neither depends on
    // where the maps folder lies.
    const std::string file = path.filename().string();
    MapParseResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.Errors.push_back(file + ": cannot be read");
        return result;
    }
    Json json;
    // Only text that is not JSON is caught here, with the byte where parsing stopped. Valid JSON
    // of the wrong form goes on to ParseMap, which names the field instead.
    try {
        json = Json::parse(in);
    } catch (const Json::parse_error& e) {
        result.Errors.push_back(file + ": is not valid JSON (byte " + std::to_string(e.byte) + ")");
        return result;
    }
    return ParseMap(json, file, capacities);
}

}  // namespace arena
