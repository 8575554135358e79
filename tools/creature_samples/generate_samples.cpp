// Writes the creature sample set: genes tables, sample skeletons, animation clips, base materials and
// the single atlas with its page images. Everything is computed from fixed tables below, so the same
// build always writes the same bytes.
//
// Usage: creature_samples_generate <output folder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Builds the sample set in memory and then writes it out as JSON, atlas text and PNG images.
// BodySample and PartSample describe bones, slots and attachments, and register each picture they
// need with one shared AtlasBuilder. Packing comes after the last registration and before any
// atlas output, because it fixes the page and position of each region. Clips are generated from
// the same animation list that decides which clip keys a sample names, so the keys agree. The
// genes tables and the swap texture both come from ColorRows, which keeps a colour's index equal
// to its texture row.
constexpr const char* kStuff = "vorpel-2d-v3-stuff";
// Used for the packing limits, the size in the atlas text and the PNG dimensions, so the three
// cannot drift apart.
constexpr int kPageSize = 512;

// The order matters: ColorRows pairs these names by position with its list of hues and leaves out
// the last entry, so `none` has to stay at the end.
const std::vector<std::string> kAllClasses = {"beast",   "bug",  "bird", "plant", "aquatic",
                                              "reptile", "mech", "dawn", "dusk",  "none"};
// Part samples exist for every class a creature can have (all but `none`), with part values 0 to
// kPartValues - 1 each: the values the game's own creatures carry.
const std::vector<std::string> kPartClasses = {"beast",   "bug",  "bird", "plant", "aquatic",
                                               "reptile", "mech", "dawn", "dusk"};
constexpr int kPartValues = 8;
// Classes whose parts are angular and move their own way (clip variant 1); the others are round.
bool IsAngular(const std::string& cls) {
    return cls == "bug" || cls == "mech" || cls == "reptile" || cls == "dusk";
}
// Gene part types in gene order and the prefix of their bones and slots.
struct PartType {
    std::string gene;    // "ears"
    std::string prefix;  // "ear"
};
// A type's position here becomes the first digit of its sample names, so reordering the list
// renames samples.
const std::vector<PartType> kPartTypes = {{"eyes", "eyes"}, {"mouth", "mouth"}, {"ears", "ear"},
                                          {"horn", "horn"}, {"back", "back"},   {"tail", "tail"}};

// Applied to the computed coordinates, angles and times that go into the JSON, so a third is
// written as 0.33 and not with a long tail of digits.
double Round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// A small deterministic hash for shape and pattern variety.
uint32_t Hash(const std::string& text) {
    // This is 32-bit FNV-1a: xor in a byte, then multiply. Unsigned arithmetic wraps by
    // definition, so a name hashes the same on each platform, which std::hash does not promise.
    uint32_t h = 2166136261U;
    for (unsigned char c : text) {
        h = (h ^ c) * 16777619U;
    }
    return h;
}

// ---------------------------------------------------------------- atlas

enum class Shape { Ellipse, RoundedBox, Triangle, Digit };

// One picture on the atlas. The caller fills the fields from the name to sparkle, often by
// position in a braced list, so their order is part of the interface. The digit and flipped fields
// matter to the Digit shape alone.
struct Region {
    std::string name;
    int w = 0;
    int h = 0;
    Shape shape = Shape::Ellipse;
    int digit = 0;
    bool flipped = false;
    bool striped = false;
    bool sparkle = false;
    // Zero until Pack assigns them. Copies that Add returned earlier keep the zeros, so samples
    // may use a region's name and size but not its place.
    int page = 0;
    int x = 0;
    int y = 0;
};

// Collects regions by name, packs them, then renders them as text and images. The calls must come
// in the order Add, Pack, output. A region added after Pack would still have page 0 and position
// 0, 0 and be painted over whatever lies there.
class AtlasBuilder {
public:
    // Adds a region once; a second request for the same name returns the first.
    Region Add(Region r) {
        // Names identify regions. A repeated name yields the first region whole, so a different
        // size or shape in the second request is ignored. Accessories and digits rely on this to
        // be shared between bodies.
        auto it = _index.find(r.name);
        if (it != _index.end()) {
            return _regions[it->second];
        }
        // The size before the push is the index the new region will get. The name must also be
        // read here, before the region is moved away.
        _index[r.name] = _regions.size();
        _regions.push_back(std::move(r));
        return _regions.back();
    }

    // Shelf packing, tallest first (ties by name), two pixels of padding.
    void Pack() {
        // Sorts indices and leaves the regions where they are, because _index refers to their
        // positions.
        std::vector<size_t> order(_regions.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Names are unique, so the tie-break gives a total order. Without it std::sort could leave
        // equal heights in an order that depends on the library, and the output would change with
        // it.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (_regions[a].h != _regions[b].h) {
                return _regions[a].h > _regions[b].h;
            }
            return _regions[a].name < _regions[b].name;
        });
        int page = 0;
        int x = 2;
        int y = 2;
        int shelf = 0;
        for (size_t i : order) {
            Region& r = _regions[i];
            // A region may end at most two pixels before the page edge. With x at 400 a width of
            // 110 just fits, since 400 + 110 + 2 is 512; at 401 it opens a new shelf. Regions
            // wider or higher than 508 have no valid place.
            if (x + r.w + 2 > kPageSize) {
                x = 2;
                y += shelf + 2;
                shelf = 0;
            }
            // Checked after a possible shelf change, so the test uses the row the region would
            // really land on.
            if (y + r.h + 2 > kPageSize) {
                ++page;
                x = 2;
                y = 2;
                shelf = 0;
            }
            r.page = page;
            r.x = x;
            r.y = y;
            x += r.w + 2;
            // Tallest-first order means the first region of a shelf sets its height, and the next
            // shelf starts below that.
            shelf = std::max(shelf, r.h);
        }
        _pageCount = page + 1;
    }

    int PageCount() const { return _pageCount; }
    // Pages count from 0 in the code and from 1 in names, so page 0 becomes
    // "vorpel-2d-v3-stuff-1".
    static std::string PageName(int page) { return std::string(kStuff) + "-" + std::to_string(page + 1); }

    // Writes one block per page, opened by a blank line and the page's image name, with the page's
    // regions in name order. Positions are meaningful only after Pack.
    std::string AtlasText() const {
        std::string out;
        for (int page = 0; page < _pageCount; ++page) {
            out += "\n" + PageName(page) + ".png\n";
            out += "size: " + std::to_string(kPageSize) + "," + std::to_string(kPageSize) + "\n";
            out += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
            for (const Region& r : SortedByName()) {
                if (r.page != page) {
                    continue;
                }
                out += r.name + "\n";
                out += "  rotate: false\n";
                out += "  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) + "\n";
                out += "  size: " + std::to_string(r.w) + ", " + std::to_string(r.h) + "\n";
                // The original size equals the packed size and the offset is zero because regions
                // are never trimmed.
                out += "  orig: " + std::to_string(r.w) + ", " + std::to_string(r.h) + "\n";
                out += "  offset: 0, 0\n  index: -1\n";
            }
        }
        return out;
    }

    // The four images of every page: colour, line, and the two splat masks the colour swap reads.
    bool WritePages(const fs::path& folder) const {
        for (int page = 0; page < _pageCount; ++page) {
            std::array<std::vector<uint8_t>, 4> images;
            for (auto& image : images) {
                // All bytes zero means fully transparent, which is how pixels outside the regions
                // and in the padding stay.
                image.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
            }
            for (const Region& r : _regions) {
                if (r.page == page) {
                    Paint(r, images);
                }
            }
            // The order must match the image numbers Paint uses: 0 colour, 1 line, 2 and 3 the
            // splat masks.
            const char* suffixes[] = {"_color", "_line", "_splat0", "_splat1"};
            for (int i = 0; i < 4; ++i) {
                fs::path file = folder / (PageName(page) + suffixes[i] + ".png");
                // The writer returns 0 on failure. The first failure ends the run, and images
                // written before it stay on disk.
                if (stbi_write_png(file.string().c_str(), kPageSize, kPageSize, 4, images[i].data(),
                                   kPageSize * 4) == 0) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    std::vector<Region> SortedByName() const {
        // Works on a copy, since sorting the regions themselves would break the positions held in
        // _index.
        std::vector<Region> sorted = _regions;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Region& a, const Region& b) { return a.name < b.name; });
        return sorted;
    }

    // Seven-segment digit cells: which segments light for 0-9 (a b c d e f g).
    static bool Segment(int digit, int segment) {
        // Each string names the lit segments of one digit: 1 is "bc", the two right-hand strokes,
        // and 8 has all seven. Segment numbers 0 to 6 map to the letters a to g, so Segment(1, 1)
        // looks for "b" and finds it.
        static const char* kSegments[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                          "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
        return std::string(kSegments[digit % 10]).find(static_cast<char>('a' + segment)) != std::string::npos;
    }

    // Coverage of one pixel of a region, from 0 (outside) to 1 (well inside), and its distance to
    // the edge in pixels for the outline.
    static double Coverage(const Region& r, double u, double v, double& edge) {
        // Takes u and v as fractions of the region's width and height. Each shape answers exactly
        // 0 or 1, so borders are hard with no partial coverage. The edge value is used by Paint
        // only for covered pixels.
        double w = r.w;
        double h = r.h;
        double px = u * w;
        double py = v * h;
        switch (r.shape) {
            case Shape::Ellipse: {
                // Offsets are scaled by the half axes, so d is 1 on the rim whatever the
                // proportions. For a 64 by 64 head, d = 0.95 gives an edge distance of 0.05 * 32 =
                // 1.6 pixels, which falls in the outline.
                double dx = (px - w / 2) / (w / 2);
                double dy = (py - h / 2) / (h / 2);
                double d = std::sqrt(dx * dx + dy * dy);
                edge = (1.0 - d) * std::min(w, h) / 2;
                return d <= 1.0 ? 1.0 : 0.0;
            }
            case Shape::RoundedBox: {
                // The corner radius is a quarter of the shorter side: 18 for a 96 by 72 torso.
                double rad = std::min(w, h) / 4;
                // Measures how far the pixel lies beyond the inner box left after shrinking each
                // side by the radius. Both values are zero inside that box; near a straight side
                // one is positive, and near a corner both are.
                double qx = std::max(std::fabs(px - w / 2) - (w / 2 - rad), 0.0);
                double qy = std::max(std::fabs(py - h / 2) - (h / 2 - rad), 0.0);
                double d = std::sqrt(qx * qx + qy * qy);
                double inner = std::min(w / 2 - std::fabs(px - w / 2), h / 2 - std::fabs(py - h / 2));
                // Outside the inner box the distance to the border is what remains of the radius.
                // Inside it d is zero and tells nothing, so the distance to the nearest side is
                // used.
                edge = d > 0 ? rad - d : inner + 0.0;
                return d <= rad ? 1.0 : 0.0;
            }
            case Shape::Triangle: {
                // Apex at the top centre.
                double half = (1.0 - v) * w / 2;
                double dx = std::fabs(px - w / 2);
                // The half width runs from w / 2 at v = 0 down to zero at v = 1, so py is the
                // distance from the flat side. The factor 0.8 makes the outline reach pixels up to
                // 2.5 away instead of 2.
                edge = std::min(half - dx, py) * 0.8;
                return dx <= half ? 1.0 : 0.0;
            }
            case Shape::Digit: {
                // A flipped digit is sampled from the opposite side, which mirrors its pixels
                // without a second set of segments.
                double x = r.flipped ? 1.0 - u : u;
                // Stroke thickness as a fraction of the region. At the 8 by 12 pixels used for
                // digits, vertical strokes become one column wide and horizontal ones two rows
                // high.
                double t = 0.16;
                bool lit = false;
                bool top = v < 0.5;
                if (Segment(r.digit, 0) && v < t && x > t && x < 1 - t)
                    lit = true;
                if (Segment(r.digit, 3) && v > 1 - t && x > t && x < 1 - t)
                    lit = true;
                if (Segment(r.digit, 6) && std::fabs(v - 0.5) < t / 2 && x > t && x < 1 - t)
                    lit = true;
                if (Segment(r.digit, 5) && top && x < t)
                    lit = true;
                if (Segment(r.digit, 1) && top && x > 1 - t)
                    lit = true;
                if (Segment(r.digit, 4) && !top && x < t)
                    lit = true;
                if (Segment(r.digit, 2) && !top && x > 1 - t)
                    lit = true;
                // A lit pixel reports exactly 2, which is not below Paint's limit of 2, so digits
                // get no outline that would swallow their thin strokes.
                edge = lit ? 2.0 : 0.0;
                return lit ? 1.0 : 0.0;
            }
        }
        return 0.0;
    }

    // Draws one packed region into all four page images at the same pixel positions. Pixels the
    // shape does not cover are left untouched and so stay transparent in each image.
    static void Paint(const Region& r, std::array<std::vector<uint8_t>, 4>& images) {
        uint32_t seed = Hash(r.name);
        for (int j = 0; j < r.h; ++j) {
            for (int i = 0; i < r.w; ++i) {
                // Samples at pixel centres, so u and v stay strictly between 0 and 1 and both
                // halves of a shape are treated alike.
                double u = (i + 0.5) / r.w;
                double v = (j + 0.5) / r.h;
                double edge = 0;
                if (Coverage(r, u, v, edge) <= 0.0) {
                    continue;
                }
                // Byte offset of the pixel in a row-by-row RGBA image: the page row times the page
                // width, plus the column, times four.
                size_t at = (static_cast<size_t>(r.y + j) * kPageSize + static_cast<size_t>(r.x + i)) * 4;
                // Colour: soft grey shading lit from the top left, so the swap colours tint it.
                double light = 0.55 + 0.4 * (1.0 - v) * (1.0 - 0.5 * u);
                // The light value runs from about 0.55 at the bottom to 0.95 at the top left, so
                // shades stay between 140 and 242 and neither black nor pure white appears.
                auto shade = static_cast<uint8_t>(std::clamp(light, 0.0, 1.0) * 255.0);
                images[0][at + 0] = shade;
                images[0][at + 1] = shade;
                images[0][at + 2] = shade;
                images[0][at + 3] = 255;
                // Line: a dark outline along the edge.
                if (edge < 2.0) {
                    // Edge distances below 2 land here, which gives a border about two pixels
                    // thick just inside the shape.
                    images[1][at + 0] = 24;
                    images[1][at + 1] = 20;
                    images[1][at + 2] = 28;
                    images[1][at + 3] = 255;
                }
                // Splat 0: red = primary zone, green = secondary zone (lower part or stripes),
                // blue = shaded side.
                bool secondary = r.striped ? ((i + j + static_cast<int>(seed % 7)) / 6) % 2 == 0 : v > 0.68;
                // Red and green exclude each other, so each covered pixel belongs to exactly one
                // zone. Striped regions alternate in diagonal bands of six steps, shifted by 0 to
                // 6 through the name hash; others give the part below v = 0.68 to the secondary
                // zone.
                images[2][at + 0] = secondary ? 0 : 255;
                images[2][at + 1] = secondary ? 255 : 0;
                images[2][at + 2] = static_cast<uint8_t>(u > 0.6 ? 255 : 0);
                images[2][at + 3] = 255;
                // Splat 1: mystic sparkle in red, a speckle pattern in green for texture.
                uint32_t speckle =
                    (static_cast<uint32_t>(i) * 73856093U) ^ (static_cast<uint32_t>(j) * 19349663U) ^ seed;
                // The speckle value depends on the pixel and the region name alone, so the pattern
                // looks random yet repeats on each run. Taking the remainder by 17 lights roughly
                // one pixel in seventeen.
                images[3][at + 0] = r.sparkle && (speckle % 17) == 0 ? 255 : 0;
                images[3][at + 1] = static_cast<uint8_t>((speckle >> 8) % 64);
                images[3][at + 2] = 0;
                images[3][at + 3] = 255;
            }
        }
    }

    // Kept in the order of first request, because _index stores positions in this vector. Indices
    // survive its growth where pointers would not.
    std::vector<Region> _regions;
    std::map<std::string, size_t> _index;
    // Zero before Pack, in which state AtlasText returns an empty string and WritePages succeeds
    // without writing a file.
    int _pageCount = 0;
};

// ---------------------------------------------------------------- skeleton parts

Json Bone(const std::string& name, const std::string& parent, double length, double x, double y,
          double rotation) {
    // An empty parent, a length of zero or less and a rotation of zero are left out of the object,
    // while x and y are written even when zero. An empty parent is meant for the root bone.
    Json b = {{"name", name}};
    if (!parent.empty()) {
        b["parent"] = parent;
    }
    if (length > 0) {
        b["length"] = Round2(length);
    }
    b["x"] = Round2(x);
    b["y"] = Round2(y);
    if (rotation != 0) {
        b["rotation"] = Round2(rotation);
    }
    return b;
}

Json Slot(const std::string& name, const std::string& bone, const std::string& attachment) {
    Json s = {{"name", name}, {"bone", bone}, {"color", "ffffffff"}};
    // With an empty name the slot starts without a picture, as the mystic mark and digit slots do.
    if (!attachment.empty()) {
        s["attachment"] = attachment;
    }
    return s;
}

Json RegionAttachment(const Region& r, double x, double y, int rotation) {
    // The path holds the atlas region's name, so the attachment may have another name in the skin,
    // and several attachments can share one picture.
    Json a = {{"path", r.name}, {"x", Round2(x)}, {"y", Round2(y)}};
    if (rotation != 0) {
        a["rotation"] = rotation;
    }
    a["width"] = r.w;
    a["height"] = r.h;
    return a;
}

// Body bones every part sample repeats so its chains can hang its own entries between them.
struct BodyShape {
    std::string name;
    double torsoW;
    double torsoH;
    double headSize;
    double legLen;
    // Adds the class mark and digit slots, turns on the sparkle mask for torso, belly and head,
    // and selects clip variant 1 where there is one.
    bool mystic;
    // Stripes the secondary colour zone of torso and head.
    bool summer;
    // Accessory slots this body has (names from kAccessories); the others it lacks.
    std::vector<std::string> accessories;
};

// Body accessories: the combo's value under the slot name picks the attachment the slot shows
// (the value itself, or the value with "_00"); the idle animations add the value's own timelines.
struct Accessory {
    std::string slot;
    std::string bone;
    std::vector<std::string> values;
};
// BodySample and AccessoryAnimations both walk this table, so a value added here gets its pictures
// and its timeline together.
const std::vector<Accessory> kAccessories = {
    {"body-neck", "body-neck", {"bell", "scarf"}},
    {"body-cheek", "body-head", {"blush"}},
    {"body-hip", "body", {"pouch"}},
    {"body-air", "root", {"bubble", "leaf"}},
    {"body-ground", "root", {"puddle"}},
};
const std::vector<std::string> kAllAccessories = {"body-neck", "body-cheek", "body-hip", "body-air",
                                                  "body-ground"};

// The first entry also serves as the neutral geometry in AnchorBones. The names must match those
// GenesFile puts in its body table, where "-mystic" is appended to a plain name.
const std::vector<BodyShape> kBodies = {
    {"body-round", 96, 72, 64, 26, false, false, kAllAccessories},
    {"body-round-mystic", 96, 72, 64, 26, true, false, kAllAccessories},
    {"body-long", 124, 56, 58, 30, false, false, {"body-neck", "body-hip"}},
    {"body-long-mystic", 124, 56, 58, 30, true, false, {"body-neck", "body-hip"}},
    {"body-stout", 88, 84, 70, 20, false, false, {"body-neck", "body-cheek", "body-ground"}},
    {"body-stout-mystic", 88, 84, 70, 20, true, false, {"body-neck", "body-cheek", "body-ground"}},
    {"body-lean", 110, 60, 60, 34, false, false, {"body-air", "body-cheek"}},
    {"body-lean-mystic", 110, 60, 60, 34, true, false, {"body-air", "body-cheek"}},
    {"body-summer", 100, 70, 66, 26, false, true, kAllAccessories},
};

// Lists parents before their children, an order the list must keep when bones are added. The
// mystic mark comes last, so the other bones have the same indices in a plain body and its mystic
// twin.
Json BodyBones(const BodyShape& s) {
    // Puts the torso's centre above the ground by the leg length plus half the torso: 26 + 36 = 62
    // for the round body.
    double bodyY = s.legLen + s.torsoH / 2;
    Json bones = Json::array();
    bones.push_back(Bone("root", "", 0, 0, 0, 0));
    bones.push_back(Bone("shadow", "root", 0, 0, 0, 0));
    bones.push_back(Bone("body", "root", s.torsoW / 2, 0, bodyY, 0));
    bones.push_back(Bone("body-belly", "body", 0, 0, -s.torsoH * 0.2, 0));
    bones.push_back(Bone("body-neck", "body", s.torsoH * 0.3, s.torsoW * 0.35, s.torsoH * 0.25, 60));
    // The head's -60 degrees cancel the neck's 60, so head and face parts start upright although
    // they hang from a tilted bone.
    bones.push_back(Bone("body-head", "body-neck", s.headSize / 2, s.torsoH * 0.3, 0, -60));
    const char* legs[] = {"body-leg-bl", "body-leg-br", "body-leg-fl", "body-leg-fr"};
    for (int i = 0; i < 4; ++i) {
        // The first two legs are the rear pair, and the second of each pair stands 8 units further
        // forward so that both can be seen. For a torso width of 96 this gives -28.8, -20.8, 28.8
        // and 36.8.
        double x = (i < 2 ? -0.3 : 0.3) * s.torsoW + (i % 2 == 1 ? 8 : 0);
        // Turned by -90 degrees, the bone's own x axis points down the leg. BodySample turns the
        // leg picture by 90 to stand it upright again.
        bones.push_back(Bone(legs[i], "body", s.legLen, x, -s.torsoH * 0.35, -90));
    }
    bones.push_back(Bone("body-target-fl", "root", 0, 0.3 * s.torsoW, 0, 0));
    if (s.mystic) {
        bones.push_back(Bone("body-mark", "body", 0, -s.torsoW * 0.1, s.torsoH * 0.05, 0));
    }
    return bones;
}

// The body bones a part hangs from, with a neutral geometry (the body sample's own bones win).
Json AnchorBones(bool head) {
    BodyShape neutral = kBodies[0];
    Json all = BodyBones(neutral);
    Json out = Json::array();
    for (const Json& b : all) {
        // Root and body come through for each part, neck and head on request. The result keeps the
        // order of BodyBones, so root is 0 and body is 1, which the tail mesh depends on.
        std::string name = b["name"];
        if (name == "root" || name == "body" || (head && (name == "body-neck" || name == "body-head"))) {
            out.push_back(b);
        }
    }
    return out;
}

// The callers use a different order number for each constraint, 0 for the body and 1 to 6 for the
// parts, so a creature assembled from them has one clear sequence.
Json Ik(const std::string& name, std::vector<std::string> bones, const std::string& target, int order) {
    return {{"name", name}, {"order", order}, {"bones", bones}, {"target", target}};
}

// One animation name with its recipe. The kind selects the branch in Clip, the period is the cycle
// length in the time unit of the keys, and the variant count says how many clips are generated for
// it.
struct Animation {
    std::string name;
    std::string kind;  // idle, move, run, attack, hit, happy, mix, mix-normal
    std::string part;  // for mix overlays: the part prefix
    double period;
    int variants;
    bool needsSampleKey;  // no default key: only samples that name a clip get it
};

// Twenty animations that lead to 27 clips. Their order is also the order of the headers in the
// animation file.
std::vector<Animation> Animations() {
    std::vector<Animation> list = {
        {"action/idle/normal", "idle", "", 2.0, 2, false},
        {"action/idle/random-01", "idle", "", 2.4, 2, false},
        {"action/idle/random-02", "idle", "", 1.6, 1, false},
        {"action/idle/random-03", "happy", "", 1.2, 1, false},
        {"action/idle/random-04", "idle", "", 3.0, 1, false},
        {"action/move-forward", "move", "", 0.8, 2, false},
        {"action/run", "run", "", 0.5, 1, false},
        {"attack/melee/tail-smash", "attack", "", 0.9, 1, false},
        {"defense/hit", "hit", "", 0.6, 1, false},
        {"activity/happy", "happy", "", 1.0, 2, false},
    };
    // The part is given by bone prefix, "ear" and not "ears", because KeyAnimations compares it
    // with the prefix of the sample being built.
    for (const char* part : {"eyes", "ear", "tail"}) {
        list.push_back({std::string("action/mix/") + part + "-animation", "mix", part, 3.0, 2, true});
    }
    for (const char* part : {"body", "back", "ear", "eyes", "horn", "tail", "mouth"}) {
        list.push_back(
            {std::string("action/mix/normal-") + part + "-animation", "mix-normal", part, 2.0, 1, false});
    }
    return list;
}

std::string ClipKey(const Animation& a, int variant) {
    // Variant 1 of "action/idle/normal" becomes "action-idle-normal.b". Headers, clips and samples
    // all take their keys from here, so changing the format keeps them in step.
    std::string key = a.name;
    std::replace(key.begin(), key.end(), '/', '-');
    return key + "." + static_cast<char>('a' + variant);
}

// The clip variant a sample uses for an animation: bug parts and mystic bodies move their own way.
int VariantFor(const Animation& a, bool angular, bool mysticBody) {
    // An animation with a single clip must answer 0 for each sample, or a sample would name a clip
    // that was never generated.
    if (a.variants < 2) {
        return 0;
    }
    return (angular || mysticBody) ? 1 : 0;
}

Json Rotate(const std::vector<std::pair<double, double>>& keys, bool curved) {
    Json list = Json::array();
    for (size_t i = 0; i < keys.size(); ++i) {
        Json k = {{"time", Round2(keys[i].first)}, {"angle", Round2(keys[i].second)}};
        // Easing describes the way to the next key, so the last key has none.
        if (curved && i + 1 < keys.size()) {
            k["curve"] = 0.25;
            k["c3"] = 0.75;
        }
        list.push_back(k);
    }
    return list;
}

Json Translate(const std::vector<std::array<double, 3>>& keys) {
    Json list = Json::array();
    for (const auto& k : keys) {
        list.push_back({{"time", Round2(k[0])}, {"x", Round2(k[1])}, {"y", Round2(k[2])}});
    }
    return list;
}

// Samples one sine cycle at five evenly spaced keys. The phase is a fraction of a cycle, and the
// last key repeats the first angle, so the loop closes without a jump. Amplitude 8 with phase 0
// gives 0, 8, 0, -8, 0.
Json Swing(double period, double amplitude, double phase) {
    std::vector<std::pair<double, double>> keys;
    for (int i = 0; i <= 4; ++i) {
        double t = period * i / 4;
        keys.push_back({t, amplitude * std::sin(2 * std::numbers::pi * (i / 4.0 + phase))});
    }
    return Rotate(keys, true);
}

// The bone and slot timelines of one clip.
Json Clip(const Animation& a, int variant) {
    // The second variant is the same motion, 1.6 times larger wherever the helpers below or the
    // ear twitch apply the factor.
    double amp = variant == 0 ? 1.0 : 1.6;
    double p = a.period;
    Json bones = Json::object();
    Json slots = Json::object();
    Json clip = Json::object();
    // Indexing creates the bone's entry on first use, so calls for one bone add timelines side by
    // side. A second swing on the same bone would replace the first.
    auto swing = [&](const std::string& bone, double amplitude, double phase) {
        bones[bone]["rotate"] = Swing(p, amplitude * amp, phase);
    };
    // Starts and ends at rest with the highest point halfway, so the clip can repeat.
    auto bob = [&](const std::string& bone, double height) {
        bones[bone]["translate"] = Translate({{0, 0, 0}, {p / 2, 0, height * amp}, {p, 0, 0}});
    };
    if (a.kind == "idle" || a.kind == "happy") {
        bob("body", a.kind == "happy" ? 14 : 2);
        // One clip names bones of the body and of several parts, so all of them move on the same
        // clock. The staggered phases keep the tail segments and the two ears from swinging in
        // unison.
        swing("body-head", 3, 0.1);
        swing("tail-1", 8, 0);
        swing("tail-2", 10, 0.15);
        swing("tail-3", 12, 0.3);
        swing("ear-l", 4, 0.2);
        swing("ear-r", 4, 0.45);
        swing("back-1", 2, 0);
        // A slight squash at half time, wider and lower by two percent. It does not use the
        // variant factor, so both variants share it.
        bones["body"]["scale"] = Json::array({{{"time", 0}, {"x", 1}, {"y", 1}},
                                              {{"time", Round2(p / 2)}, {"x", 1.02}, {"y", 0.98}},
                                              {{"time", Round2(p)}, {"x", 1}, {"y", 1}}});
    } else if (a.kind == "move" || a.kind == "run") {
        double stride = a.kind == "run" ? 40 : 25;
        // Diagonal legs share a phase and the two pairs are half a cycle apart, so one pair swings
        // forward while the other swings back.
        swing("body-leg-bl", stride, 0);
        swing("body-leg-br", stride, 0.5);
        swing("body-leg-fl", stride, 0.5);
        swing("body-leg-fr", stride, 0);
        bob("body", a.kind == "run" ? 6 : 3);
        swing("tail-1", 6, 0.25);
        swing("ear-l", 6, 0.1);
        swing("ear-r", 6, 0.1);
        // A footfall at the start and another at half time, matching the two leg pairs. The event
        // must be declared by a sample, which BodySample does.
        clip["events"] =
            Json::array({{{"time", 0}, {"name", "step"}}, {{"time", Round2(p / 2)}, {"name", "step"}}});
    } else if (a.kind == "attack") {
        // The tail winds up until 30 percent of the period, strikes the other way at 50 percent
        // and then settles: 0.27 and 0.45 for a period of 0.9. The second segment adds half the
        // angle, and the body leans with the same timing.
        bones["tail-1"]["rotate"] = Rotate({{0, 0}, {p * 0.3, -40}, {p * 0.5, 60}, {p, 0}}, false);
        bones["tail-2"]["rotate"] = Rotate({{0, 0}, {p * 0.3, -20}, {p * 0.5, 30}, {p, 0}}, false);
        bones["body"]["translate"] = Translate({{0, 0, 0}, {p * 0.3, -6, 0}, {p * 0.5, 10, 4}, {p, 0, 0}});
        // The tail and the leg behind it swing in front of the body for the hit, then go back. The
        // clip lists them out of slot order: the store puts them in order for the reader.
        clip["drawOrder"] = Json::array({{{"time", Round2(p * 0.3)},
                                          {"offsets", Json::array({{{"slot", "body-leg-bl"}, {"offset", 4}},
                                                                   {{"slot", "tail"}, {"offset", 10}}})}},
                                         {{"time", Round2(p * 0.8)}}});
    } else if (a.kind == "hit") {
        // The body is thrown back 12 units in the first fifth of the clip and takes the rest of it
        // to return. Head and shear peak at the same moment, so the three read as one jolt.
        bones["body"]["translate"] = Translate({{0, 0, 0}, {p * 0.2, -12, 0}, {p, 0, 0}});
        bones["body-head"]["rotate"] = Rotate({{0, 0}, {p * 0.2, 12}, {p, 0}}, false);
        bones["body"]["shear"] = Json::array({{{"time", 0}, {"x", 0}, {"y", 0}},
                                              {{"time", Round2(p * 0.2)}, {"x", 6}, {"y", 0}},
                                              {{"time", Round2(p)}, {"x", 0}, {"y", 0}}});
        // The slot colour carries the colour variant and shift in red and green, so a colour key can
        // only fade a slot drawn with the fallback row (variant 0, shift 0): the shadow.
        slots["shadow"]["color"] =
            Json::array({{{"time", 0}, {"color", "0000ffff"}},
                         {{"time", Round2(p * 0.1)}, {"color", "0000ff60"}, {"curve", "stepped"}},
                         {{"time", Round2(p * 0.4)}, {"color", "0000ffff"}}});
    } else if (a.kind == "mix") {
        if (a.part == "eyes") {
            for (const char* eye : {"eyes-l", "eyes-r"}) {
                std::string name = eye;
                // Both times lie inside the period of 3 and leave room for the 0.12 during which
                // the eye is closed. The "-closed" attachment named here is stored by the eyes
                // sample under that same name.
                double blink = variant == 0 ? 2.6 : 1.8;
                slots[name]["attachment"] = Json::array({{{"time", 0}, {"name", name}},
                                                         {{"time", blink}, {"name", name + "-closed"}},
                                                         {{"time", Round2(blink + 0.12)}, {"name", name}}});
            }
        } else if (a.part == "ear") {
            // The ear rests until 2.0, flicks by 15 degrees, or 24 in the second variant, and is
            // back at rest by 2.25.
            bones["ear-l"]["rotate"] = Rotate({{0, 0}, {2.0, 0}, {2.1, 15 * amp}, {2.25, 0}}, false);
        } else if (a.part == "tail") {
            swing("tail-2", 14, 0);
            swing("tail-3", 20, 0.2);
        }
    } else if (a.kind == "mix-normal") {
        // Has to list each part that Animations gives a "mix-normal" entry, since at() throws for
        // a name it does not hold.
        const std::map<std::string, std::vector<std::string>> partBones = {
            {"body", {"body-belly"}}, {"back", {"back-2"}}, {"ear", {"ear-r"}},      {"eyes", {"eyes-r"}},
            {"horn", {"horn-2"}},     {"tail", {"tail-3"}}, {"mouth", {"mouth-jaw"}}};
        for (const std::string& bone : partBones.at(a.part)) {
            swing(bone, 3, 0.3);
        }
    }
    // A clip without bone or slot timelines leaves the key out instead of writing an empty object.
    if (!bones.empty()) {
        clip["bones"] = bones;
    }
    if (!slots.empty()) {
        clip["slots"] = slots;
    }
    return clip;
}

// keyAnimations of a sample: only the animations whose clip differs from the default.
Json KeyAnimations(const std::vector<Animation>& animations, bool angular, bool mysticBody,
                   const std::string& ownPart) {
    Json keys = Json::object();
    for (const Animation& a : animations) {
        int variant = VariantFor(a, angular, mysticBody);
        // Overlays have no default clip, so the sample that owns the part must name one even for
        // variant 0. A round ear sample thus names just "action-mix-ear-animation.a", while an
        // angular one names the ".b" clip of all seven animations with two variants.
        bool own = a.kind == "mix" && a.part == ownPart;
        if (variant != 0 || own) {
            keys[a.name] = ClipKey(a, variant);
        }
    }
    return keys;
}

// ---------------------------------------------------------------- samples

// Each accessory value flips between its two frames while the creature idles.
Json AccessoryAnimations() {
    Json out = Json::object();
    for (const Accessory& accessory : kAccessories) {
        for (const std::string& value : accessory.values) {
            // The first frame goes by the slot's name, because the chosen value's attachment is
            // stored under that name in the assembled creature. The second frame is named after
            // the value and shows from 1.0 to 1.4.
            out[accessory.slot][value] = {
                {"attachment", Json::array({{{"time", 0}, {"name", accessory.slot}},
                                            {{"time", 1.0}, {"name", value + "_01"}},
                                            {{"time", 1.4}, {"name", accessory.slot}}})}};
        }
    }
    return out;
}

struct Generated {
    Json samples = Json::object();
    AtlasBuilder atlas;
};

Json BodySample(const BodyShape& s, const std::vector<Animation>& animations, AtlasBuilder& atlas) {
    std::string dir = s.name + "/";
    int tw = static_cast<int>(s.torsoW);
    int th = static_cast<int>(s.torsoH);
    int hs = static_cast<int>(s.headSize);
    int legW = static_cast<int>(s.torsoW * 0.18);
    // Ten units longer than the leg bone, so the picture reaches past both ends of it and overlaps
    // the torso.
    int legH = static_cast<int>(s.legLen + 10);
    const Region torso = atlas.Add({dir + "torso", tw, th, Shape::RoundedBox, 0, false, s.summer, s.mystic});
    const Region belly =
        atlas.Add({dir + "belly", tw * 2 / 3, th / 2, Shape::Ellipse, 0, false, false, s.mystic});
    const Region head = atlas.Add({dir + "head", hs, hs, Shape::Ellipse, 0, false, s.summer, s.mystic});
    const Region leg = atlas.Add({dir + "leg", legW, legH, Shape::RoundedBox, 0, false, false, false});
    const Region shadow = atlas.Add({dir + "shadow", tw + 20, 14, Shape::Ellipse, 0, false, false, false});

    Json slots = Json::array();
    Json attachments = Json::object();
    // Creates a slot and its one attachment under the same name, so the slot shows its picture
    // from the start.
    auto region = [&](const std::string& slot, const std::string& bone, const Region& r, double x, double y,
                      int rotation) {
        slots.push_back(Slot(slot, bone, slot));
        attachments[slot][slot] = RegionAttachment(r, x, y, rotation);
    };
    // The calls set the drawing order from back to front: shadow, rear legs, torso, belly, head,
    // front legs. Moving a call changes what covers what.
    region("shadow", "shadow", shadow, 0, 0, 0);
    // Half the leg length centres the picture along the bone, and 90 degrees undo the bone's own
    // turn.
    region("body-leg-bl", "body-leg-bl", leg, s.legLen / 2, 0, 90);
    region("body-leg-br", "body-leg-br", leg, s.legLen / 2, 0, 90);
    region("body", "body", torso, 0, 0, 0);
    region("body-belly", "body-belly", belly, 0, 0, 0);
    region("body-head", "body-head", head, s.headSize * 0.2, 0, 0);
    region("body-leg-fl", "body-leg-fl", leg, s.legLen / 2, 0, 90);
    region("body-leg-fr", "body-leg-fr", leg, s.legLen / 2, 0, 90);
    // Accessory slots show nothing until a combo value stores its attachment under the slot's name.
    for (const Accessory& accessory : kAccessories) {
        // A slot this body lacks is left out whole, with no empty slot in its place.
        if (std::find(s.accessories.begin(), s.accessories.end(), accessory.slot) == s.accessories.end()) {
            continue;
        }
        slots.push_back(Slot(accessory.slot, accessory.bone, accessory.slot));
        for (size_t v = 0; v < accessory.values.size(); ++v) {
            const std::string& value = accessory.values[v];
            for (int frame = 0; frame < 2; ++frame) {
                // The name carries no body prefix, so all bodies share these regions and only the
                // first request adds them.
                const Region r =
                    atlas.Add({"accessory/" + value + "-" + std::to_string(frame), 18 + frame * 4, 14,
                               v % 2 == 0 ? Shape::Ellipse : Shape::Triangle, 0, false, false, false});
                // The first value of a slot is stored under its plain name, the others as "_00".
                std::string name = frame == 1 ? value + "_01" : (v == 0 ? value : value + "_00");
                // The neck slot ends up with "bell", "bell_01", "scarf_00" and "scarf_01": the
                // second frame has the same suffix for both values, which is what
                // AccessoryAnimations counts on.
                attachments[accessory.slot][name] = RegionAttachment(r, 0, 10, 0);
            }
        }
    }
    if (s.mystic) {
        // The class mark and six digit places; the mark component picks the attachments.
        slots.push_back(Slot("body-class", "body-mark", ""));
        // Covers `none` as well, so a mark exists for each class name in the table.
        for (const std::string& cls : kAllClasses) {
            const Region mark =
                atlas.Add({"mystic/class-" + cls, 18, 18, Shape::Triangle, 0, false, false, true});
            attachments["body-class"]["body-class-" + cls] = RegionAttachment(mark, 0, 12, 0);
        }
        // The places are slots "body-id-a" to "body-id-f", and each can show any digit.
        for (int place = 0; place < 6; ++place) {
            std::string slot = std::string("body-id-") + static_cast<char>('a' + place);
            slots.push_back(Slot(slot, "body-mark", ""));
            for (int digit = 0; digit < 10; ++digit) {
                for (bool flipped : {false, true}) {
                    std::string regionName =
                        "mystic/digit-" + std::to_string(digit) + (flipped ? "-flipx" : "");
                    const Region r =
                        atlas.Add({regionName, 8, 12, Shape::Digit, digit, flipped, false, false});
                    // Room for two digits and the terminating zero, so digit 7 is written as "07".
                    char digits[3];
                    std::snprintf(digits, sizeof(digits), "%02d", digit);
                    for (const std::string& cls : kAllClasses) {
                        std::string name =
                            "body-id-" + std::string(digits) + "-" + cls + (flipped ? "-flipx" : "");
                        // Ten attachment names, one per class, point to the same digit picture.
                        // The offset centres the six places around the mark bone, from -25 to 25
                        // in steps of 10.
                        attachments[slot][name] = RegionAttachment(r, (place - 2.5) * 10, -4, 0);
                    }
                }
            }
        }
    }
    Json sample = {{"name", s.name},
                   {"bones", BodyBones(s)},
                   {"slots", slots},
                   {"ik", Json::array({Ik("body-leg-fl-ik", {"body-leg-fl"}, "body-target-fl", 0)})},
                   {"skins", Json::array({{{"name", "default"}, {"attachments", attachments}}})},
                   {"events", {{"step", Json::object()}}},
                   {"keyAnimations", KeyAnimations(animations, false, s.mystic, "body")}};
    return sample;
}

// Describes one body part on the few body bones it hangs from. Each branch adds its bones, slots
// and one constraint; the common end wraps them up. Growth applies to the pictures alone, while
// bones and attachment offsets keep their size.
Json PartSample(const std::string& cls, const PartType& type, int value, bool mystic,
                const std::vector<Animation>& animations, AtlasBuilder& atlas, const std::string& name) {
    std::string dir = name + "/";
    // Angular classes swap to round shapes in their upper values and the other way round; sizes grow
    // with the value, so every part value has a look of its own.
    bool bug = IsAngular(cls) != (value >= kPartValues / 2);
    // Rises from 0.85 for value 0 to 1.2 for value 7. The shape flag above flips at value 4, so a
    // beast part is round for 0 to 3 and angular for 4 to 7, and a bug part the reverse.
    double grow = 0.85 + 0.05 * value;
    // The lower limit of 4 pixels keeps thin pictures visible: the closed eye, 4 high, would
    // shrink to 3 at value 0.
    auto sized = [grow](int v) { return std::max(4, static_cast<int>(std::lround(v * grow))); };
    const std::string& p = type.prefix;
    Json bones = AnchorBones(p != "back" && p != "tail");
    Json slots = Json::array();
    Json attachments = Json::object();
    Json ik = Json::array();
    auto addSlot = [&](const std::string& slot, const std::string& bone, const std::string& attachmentName,
                       Json attachment) {
        slots.push_back(Slot(slot, bone, attachmentName));
        attachments[slot][attachmentName] = std::move(attachment);
    };
    // The sample's own name in front keeps its pictures apart from those of other samples. Angular
    // shapes are striped, and mystic ones get the sparkle mask.
    auto region = [&](const std::string& element, int w, int h, Shape shape) -> Region {
        return atlas.Add({dir + element, sized(w), sized(h), shape, 0, false, bug, mystic});
    };

    if (p == "eyes") {
        bones.push_back(Bone("eyes-l", "body-head", 6, 14, 8, 0));
        bones.push_back(Bone("eyes-r", "body-head", 6, 22, 6, 0));
        // Hung from the root and not from the head, so the target stays put when the head moves.
        bones.push_back(Bone("eyes-target", "root", 0, 120, 90, 0));
        const Region open = region("eye-open", bug ? 16 : 12, bug ? 12 : 14, Shape::Ellipse);
        const Region closed = region("eye-closed", bug ? 16 : 12, 4, Shape::RoundedBox);
        // A body slot repeated without a picture marks a place in the drawing order. Listing the
        // head first puts the eyes in front of it.
        slots.push_back(Slot("body-head", "body-head", "body-head"));
        for (const char* eye : {"eyes-l", "eyes-r"}) {
            std::string e = eye;
            addSlot(e, e, e, RegionAttachment(open, 0, 0, 0));
            // Stored in the same slot but not shown at first; the blink clips switch to it by
            // name.
            attachments[e][e + "-closed"] = RegionAttachment(closed, 0, 0, 0);
        }
        ik.push_back(Ik("eyes-look", {"eyes-l"}, "eyes-target", 1));
    } else if (p == "mouth") {
        bones.push_back(Bone("mouth", "body-head", 8, 24, -10, -20));
        bones.push_back(Bone("mouth-jaw", "mouth", 6, 6, -2, -10));
        bones.push_back(Bone("mouth-target", "root", 0, 110, 60, 0));
        slots.push_back(Slot("body-head", "body-head", "body-head"));
        addSlot("mouth", "mouth", "mouth",
                RegionAttachment(
                    region("mouth", bug ? 18 : 14, bug ? 8 : 10, bug ? Shape::Triangle : Shape::Ellipse), 4,
                    0, 0));
        ik.push_back(Ik("mouth-ik", {"mouth-jaw"}, "mouth-target", 2));
    } else if (p == "ear") {
        double len = bug ? 26 : 20;
        bones.push_back(Bone("ear-l", "body-head", len, -6, 24, bug ? 80 : 110));
        bones.push_back(Bone("ear-r", "body-head", len, 8, 26, bug ? 70 : 100));
        bones.push_back(Bone("ear-target", "root", 0, 40, 150, 0));
        const Region ear =
            region("ear", bug ? 8 : 18, static_cast<int>(len) + 6, bug ? Shape::RoundedBox : Shape::Triangle);
        // The ears stand between the body and head markers, so they are drawn over the torso and
        // behind the head.
        slots.push_back(Slot("body", "body", "body"));
        // Half the bone length centres the picture along the ear. Both ears use one region, each
        // with its own slot.
        addSlot("ear-l", "ear-l", "ear", RegionAttachment(ear, len / 2, 0, -90));
        addSlot("ear-r", "ear-r", "ear", RegionAttachment(ear, len / 2, 0, -90));
        slots.push_back(Slot("body-head", "body-head", "body-head"));
        ik.push_back(Ik("ear-ik", {"ear-l"}, "ear-target", 3));
    } else if (p == "horn") {
        bones.push_back(Bone("horn-1", "body-head", 12, 4, 30, bug ? 95 : 75));
        bones.push_back(Bone("horn-2", "horn-1", 10, 12, 0, bug ? 10 : -15));
        bones.push_back(Bone("horn-target", "root", 0, 60, 170, 0));
        slots.push_back(Slot("body", "body", "body"));
        addSlot("horn", "horn-1", "horn",
                RegionAttachment(region("horn", 14, bug ? 30 : 24, Shape::Triangle), 10, 0, -90));
        slots.push_back(Slot("body-head", "body-head", "body-head"));
        ik.push_back(Ik("horn-ik", {"horn-1", "horn-2"}, "horn-target", 4));
    } else if (p == "back") {
        bones.push_back(Bone("back-1", "body", 20, -10, 30, bug ? 120 : 100));
        bones.push_back(Bone("back-2", "back-1", 16, 20, 0, -20));
        bones.push_back(Bone("back-target", "root", 0, -30, 140, 0));
        slots.push_back(Slot("body", "body", "body"));
        addSlot("back-1", "back-1", "back-1",
                RegionAttachment(
                    region("back-1", bug ? 40 : 30, bug ? 22 : 28, bug ? Shape::Ellipse : Shape::Triangle),
                    10, 0, -90));
        addSlot("back-2", "back-2", "back-2",
                RegionAttachment(region("back-2", bug ? 30 : 22, bug ? 18 : 20, Shape::Triangle), 8, 0, -90));
        slots.push_back(Slot("body-head", "body-head", "body-head"));
        // Back parts asked for no head bones, yet their head marker slot names one. Neck and head
        // go in right after root and body, so parents still precede children.
        bones.insert(bones.begin() + 2, Bone("body-neck", "body", 0, 30, 18, 60));
        bones.insert(bones.begin() + 3, Bone("body-head", "body-neck", 0, 20, 0, -60));
        ik.push_back(Ik("back-ik", {"back-1"}, "back-target", 5));
    } else if (p == "tail") {
        double seg = bug ? 16 : 20;
        bones.push_back(Bone("tail-1", "body", seg, -42, 6, bug ? 190 : 160));
        bones.push_back(Bone("tail-2", "tail-1", seg, seg, 0, bug ? 5 : -15));
        bones.push_back(Bone("tail-3", "tail-2", seg, seg, 0, bug ? 5 : -20));
        bones.push_back(Bone("tail-target", "root", 0, -110, 60, 0));
        // Three segments long: 60 units for the round shape, 48 for the angular one. The picture
        // is scaled with the value, the mesh is not.
        const Region tail = region("tail", static_cast<int>(seg * 3), bug ? 12 : 16, Shape::RoundedBox);
        // A weighted strip along the three tail bones: bone indices are those of this sample.
        const int boneIndex[3] = {2, 3, 4};
        // The indices 2, 3 and 4 hold because AnchorBones returned just root and body, followed by
        // the three tail bones. A bone inserted before them would attach the strip to the wrong
        // ones.
        Json uvs = Json::array();
        Json vertices = Json::array();
        Json triangles = Json::array();
        double half = bug ? 5 : 7;
        int columns = 4;
        for (int c = 0; c < columns; ++c) {
            for (int side = 0; side < 2; ++side) {
                double along = c * seg;  // distance from the tail's start
                double across = side == 0 ? half : -half;
                uvs.push_back(Round2(static_cast<double>(c) / (columns - 1)));
                uvs.push_back(side == 0 ? 0 : 1);
                // Picks the bone that starts at this column, giving 0, 1, 2, 2. The last column
                // has no bone of its own and stays with the third.
                int first = std::min(c, 2);
                // The two ends follow a single bone. A vertex is written as its bone count, then
                // index, local x, local y and weight for each bone. The last column sits at 60 - 2
                // * 20 = 20 on the third bone in the round shape.
                if (c == 0 || c == columns - 1) {
                    vertices.push_back(1);
                    vertices.push_back(boneIndex[first]);
                    vertices.push_back(Round2(along - first * seg));
                    vertices.push_back(Round2(across));
                    vertices.push_back(1);
                } else {
                    vertices.push_back(2);
                    // Inner columns lie on a joint and follow both neighbours equally, which lets
                    // the strip bend smoothly. With a segment of 20, column 1 is at x = 20 on the
                    // first bone and x = 0 on the second.
                    for (int b : {first - 1, first}) {
                        vertices.push_back(boneIndex[b]);
                        vertices.push_back(Round2(along - b * seg));
                        vertices.push_back(Round2(across));
                        vertices.push_back(0.5);
                    }
                }
            }
        }
        for (int c = 0; c + 1 < columns; ++c) {
            int a = c * 2;
            // Two triangles fill the space between neighbouring columns, and the upper vertex of
            // each column has the even number. The first pair is 0, 1, 2 and 1, 3, 2, both in the
            // same winding.
            for (int v : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) {
                triangles.push_back(v);
            }
        }
        Json mesh = {{"type", "mesh"},         {"path", tail.name},    {"uvs", uvs},
                     {"triangles", triangles}, {"vertices", vertices}, {"hull", columns * 2},
                     {"width", tail.w},        {"height", tail.h}};
        // The markers place the tail after the shadow and before the rear leg, so it is normally
        // drawn behind the leg. The attack clip lifts it forward for a moment.
        slots.push_back(Slot("shadow", "shadow", "shadow"));
        addSlot("tail", "tail-1", "tail", mesh);
        slots.push_back(Slot("body-leg-bl", "body-leg-bl", "body-leg-bl"));
        ik.push_back(Ik("tail-ik", {"tail-2", "tail-3"}, "tail-target", 6));
    }
    return {{"name", name},
            {"bones", bones},
            {"slots", slots},
            {"ik", ik},
            {"skins", Json::array({{{"name", "default"}, {"attachments", attachments}}})},
            {"events", Json::object()},
            {"keyAnimations", KeyAnimations(animations, IsAngular(cls), false, p)}};
}

// Eyes and tails have a mystic look of their own; the other parts keep their plain sample (their
// mystic skin entry is empty, which falls back to the plain one).
bool HasMysticSample(const PartType& type) {
    // GenesFile uses this to decide which names to list and main to decide which samples to build.
    // Sharing the answer keeps the table from naming a sample that does not exist.
    return type.gene == "eyes" || type.gene == "tail";
}

// "<class>-<number>", the number being the part type's place in gene order times ten plus the value
// ("beast-23": the beast horn of value 3), so a name reads as a race and a part number. The mystic
// look of a class is one per part type: "<class>-<type>0-mystic".
std::string PartSampleName(const std::string& cls, const PartType& type, int value, bool mystic) {
    size_t typeIndex = 0;
    while (typeIndex < kPartTypes.size() && kPartTypes[typeIndex].gene != type.gene) {
        ++typeIndex;
    }
    // The two numbers are joined as text, so values must stay single digits. The tail has index 5,
    // so a beast tail of value 3 is "beast-53" and the mystic one "beast-50-mystic".
    return cls + "-" + std::to_string(typeIndex) + std::to_string(mystic ? 0 : value) +
           (mystic ? "-mystic" : "");
}

// ---------------------------------------------------------------- genes tables

std::string Hex(double r, double g, double b) {
    char out[8];
    // Clamping comes before the conversion, so each channel fits two hex digits and the text fits
    // the buffer even when a caller overshoots 1.
    auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    std::snprintf(out, sizeof(out), "%02X%02X%02X", c(r), c(g), c(b));
    return out;
}

std::string HsvHex(double h, double s, double v) {
    // The hue is in degrees and may exceed 360, which callers use when they add to a base hue: 363
    // becomes 3. It must not be negative. After the division the whole part selects one of six
    // colour sectors.
    h = std::fmod(h, 360.0) / 60.0;
    // Splits the colour into its strongest channel c, the middle one x and a base m added to all
    // three. Hue 120 with full saturation and value gives c = 1, x = 0 and m = 0, which is 00FF00.
    double c = v * s;
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0:
            r = c;
            g = x;
            break;
        case 1:
            r = x;
            g = c;
            break;
        case 2:
            g = c;
            b = x;
            break;
        case 3:
            g = x;
            b = c;
            break;
        case 4:
            r = x;
            b = c;
            break;
        default:
            r = c;
            b = x;
            break;
    }
    return Hex(r + m, g + m, b + m);
}

// Primary colour values with a row of their own, per class (the game's creatures use 0 to 7).
constexpr int kColorValues = 8;

// One colour before it is expanded into hex values. A value of -1 or the class "any" marks a row
// that is not tied to a single colour value or class.
struct ColorRow {
    int skin;
    std::string cls;
    int colorValue;
    double hue;
    double sat;
    std::string shift;
};

// The position in this list becomes both the index in the genes table and the row in the swap
// texture, so the fallback must stay first. With the present tables there are 92 rows.
std::vector<ColorRow> ColorRows() {
    std::vector<ColorRow> rows;
    // Row 0 is where unmatched creatures fall back to: a neutral sand colour for any class.
    rows.push_back({0, "any", -1, 38, 0.25, "0000000"});
    // One hue for each class except `none`, in the order of kAllClasses. The loops stop one short
    // of that list, which also keeps them inside this array.
    const double hues[] = {28, 95, 205, 130, 190, 160, 220, 48, 270};
    for (size_t c = 0; c + 1 < kAllClasses.size(); ++c) {
        for (int value = 0; value < kColorValues; ++value) {
            std::string shift = value % 4 == 3 ? "1000001" : (value % 4 == 2 ? "0000110" : "0000000");
            // Each value turns the hue by 9 degrees and adds 0.06 saturation. The beast colour of
            // value 3 has hue 28 + 27 = 55 and saturation 0.58.
            rows.push_back({0, kAllClasses[c], value, hues[c] + value * 9, 0.4 + 0.06 * value, shift});
        }
    }
    // Summer skins: one bright colour for every class and value.
    rows.push_back({1, "any", -1, 52, 0.7, "0100000"});
    // Skins 2 and 3 (the game's creatures carry them): one darker and one paler colour per class.
    for (int skin = 2; skin <= 3; ++skin) {
        for (size_t c = 0; c + 1 < kAllClasses.size(); ++c) {
            // Skin 2 keeps the class hue at strong saturation, while skin 3 takes the opposite
            // side of the colour wheel and is pale.
            rows.push_back({skin, kAllClasses[c], -1, hues[c] + 180 * (skin - 2), skin == 2 ? 0.7 : 0.2,
                            skin == 2 ? "0010000" : "0000000"});
        }
    }
    return rows;
}

// Assembles the tables that lead from a creature's genes to colour rows, body names and part
// samples. It takes names and colours from the same helpers as the samples and the texture, so it
// must not spell them out differently.
Json GenesFile() {
    Json colors = Json::array();
    int index = 0;
    for (const ColorRow& row : ColorRows()) {
        // Shaded colours keep the hue of their primary with more saturation and less brightness.
        // The second pair is turned by 30 degrees.
        colors.push_back({{"index", index++},
                          {"skin", row.skin},
                          {"class", row.cls},
                          {"color_value", row.colorValue},
                          {"primary1", HsvHex(row.hue, row.sat, 0.9)},
                          {"shaded1", HsvHex(row.hue, row.sat + 0.1, 0.65)},
                          {"primary2", HsvHex(row.hue + 30, row.sat * 0.6, 0.95)},
                          {"shaded2", HsvHex(row.hue + 30, row.sat * 0.7, 0.7)},
                          {"line", HsvHex(row.hue, 0.5, 0.2)},
                          {"partColorShift", row.shift}});
    }
    // As in the colour rows, -1 stands for a field that does not narrow the match.
    struct BodyRow {
        int skin;
        int value;
        int mystic;
        std::string name;
    };
    // Skins 0, 2 and 3 share the shapes of body values 0 to 3, plain or mystic; summer (skin 1) is one
    // body; a mystic creature of another value takes the round mystic body.
    std::vector<BodyRow> bodyRows;
    // The position is the body value: 0 is round, 1 long, 2 stout and 3 lean.
    const char* shapes[] = {"body-round", "body-long", "body-stout", "body-lean"};
    for (int skin : {0, 2, 3}) {
        for (int value = 0; value < 4; ++value) {
            bodyRows.push_back({skin, value, 0, shapes[value]});
            bodyRows.push_back({skin, value, 1, (std::string(shapes[value]) + "-mystic")});
        }
    }
    bodyRows.push_back({1, -1, -1, "body-summer"});
    bodyRows.push_back({0, -1, 1, "body-round-mystic"});
    Json bodies = Json::array();
    index = 0;
    for (const BodyRow& row : bodyRows) {
        bodies.push_back({{"index", index++},
                          {"skin", row.skin},
                          {"bodyValue", row.value},
                          {"mysticValue", row.mystic},
                          {"bodyName", row.name}});
    }
    Json parts = Json::array();
    for (const std::string& cls : kPartClasses) {
        for (const PartType& type : kPartTypes) {
            for (int value = 0; value < kPartValues; ++value) {
                // One entry per class, type and value, 432 in all. Its skins are the plain sample
                // and then the mystic one. All eight values of a type share one mystic sample, and
                // an empty string marks types without one.
                parts.push_back(
                    {{"class", cls},
                     {"partType", type.gene},
                     {"partValue", value},
                     {"skins",
                      {PartSampleName(cls, type, value, false),
                       HasMysticSample(type) ? PartSampleName(cls, type, value, true) : std::string()}}});
            }
        }
    }
    return {{"version", 2}, {"items", {{"colors", colors}, {"bodies", bodies}, {"parts", parts}}}};
}

// The colour swap lookup: one row per colour table row, four bands (primary 1, shaded 1, primary 2,
// shaded 2) of 64 pixels each.
bool WriteSwapTexture(const fs::path& file) {
    std::vector<ColorRow> rows = ColorRows();
    Json genes = GenesFile();
    const Json& colors = genes["items"]["colors"];
    // The image is as high as the colour table is long, so a row is found by its index with no
    // further mapping.
    int height = static_cast<int>(colors.size());
    std::vector<uint8_t> image(static_cast<size_t>(256) * height * 4, 0);
    const char* keys[] = {"primary1", "shaded1", "primary2", "shaded2"};
    for (int y = 0; y < height; ++y) {
        for (int band = 0; band < 4; ++band) {
            // Reads the six hex digits back into one number with red in the top byte. "C89632"
            // gives 200, 150 and 50 once it is split below.
            uint32_t rgb =
                static_cast<uint32_t>(std::stoul(colors[y][keys[band]].get<std::string>(), nullptr, 16));
            // Fills a whole band with one flat colour; band 2 covers columns 128 to 191.
            for (int x = band * 64; x < band * 64 + 64; ++x) {
                size_t at = (static_cast<size_t>(y) * 256 + x) * 4;
                image[at + 0] = static_cast<uint8_t>(rgb >> 16);
                image[at + 1] = static_cast<uint8_t>(rgb >> 8);
                image[at + 2] = static_cast<uint8_t>(rgb);
                image[at + 3] = 255;
            }
        }
    }
    return stbi_write_png(file.string().c_str(), 256, height, 4, image.data(), 256 * 4) != 0;
}

bool WriteText(const fs::path& file, const std::string& text) {
    // Binary mode keeps line ends as they are, so the bytes do not differ between platforms.
    std::ofstream out(file, std::ios::binary);
    out << text;
    // The stream's state also covers a file that could not be opened, so both cases come back as
    // false.
    return static_cast<bool>(out);
}

}  // namespace

// Builds all samples and clips first and writes files last, so nothing but the folders exists
// until the data is complete. It returns 2 for wrong arguments, 1 when the folder or a file cannot
// be written and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: creature_samples_generate <output folder>\n";
        return 2;
    }
    fs::path root = argv[1];
    std::error_code ec;
    // Creates the output folder along with the subfolder. A folder that already exists is no
    // error, so the tool can run again over earlier output.
    fs::create_directories(root / "atlas-single", ec);
    if (ec) {
        std::cerr << "cannot create " << (root / "atlas-single") << ": " << ec.message() << "\n";
        return 1;
    }

    std::vector<Animation> animations = Animations();
    AtlasBuilder atlas;
    Json items = Json::object();
    for (const BodyShape& body : kBodies) {
        items[body.name] = BodySample(body, animations, atlas);
    }
    for (const std::string& cls : kPartClasses) {
        for (const PartType& type : kPartTypes) {
            for (int value = 0; value < kPartValues; ++value) {
                std::string name = PartSampleName(cls, type, value, false);
                items[name] = PartSample(cls, type, value, false, animations, atlas, name);
            }
            // Built once per type, outside the value loop, since the mystic look does not depend
            // on the value. The name comes from the same call GenesFile uses.
            if (HasMysticSample(type)) {
                std::string name = PartSampleName(cls, type, 0, true);
                items[name] = PartSample(cls, type, 0, true, animations, atlas, name);
            }
        }
    }
    Json samples = {{"version", 1},
                    {"items", items},
                    // Horns are drawn behind the ears.
                    {"sortingRules", {{"ear-l", {"horn"}}}},
                    {"accessoryAnims", AccessoryAnimations()}};

    Json headers = Json::array();
    Json clips = Json::object();
    for (const Animation& a : animations) {
        Json keys = Json::array();
        for (int v = 0; v < a.variants; ++v) {
            keys.push_back(ClipKey(a, v));
            clips[ClipKey(a, v)] = Clip(a, v);
        }
        Json header = {{"name", a.name}, {"crcKeys", keys}};
        // Without a default key an animation exists only for samples that name one of its clips,
        // which keeps an overlay from playing where it has no owner.
        if (!a.needsSampleKey) {
            header["defaultKey"] = ClipKey(a, 0);
        }
        headers.push_back(header);
    }
    Json animationFile = {{"version", 1}, {"items", {{"header", headers}, {"animations", clips}}}};

    Json materials = {{"version", 2},
                      {"items", Json::array({{{"name", "default"}, {"shaderName", "Vorpel/Splat"}},
                                             {{"name", "graphic"}, {"shaderName", "Vorpel/SplatGraphic"}}})}};

    // The last region was added by the sample loops above. The atlas text and the page images
    // below read the positions set here.
    atlas.Pack();
    std::string prefix = kStuff;
    // The chain stops at the first failure, so later files are not attempted, and files written
    // before it remain. Object keys appear in insertion order, which keeps the text the same from
    // run to run.
    bool ok = WriteText(root / (prefix + "-genes.json"), GenesFile().dump(1) + "\n") &&
              WriteText(root / (prefix + "-samples.json"), samples.dump(1) + "\n") &&
              WriteText(root / (prefix + "-animations.json"), animationFile.dump(1) + "\n") &&
              WriteText(root / (prefix + "-materials.json"), materials.dump(1) + "\n") &&
              WriteText(root / "atlas-single" / (prefix + ".atlas.txt"), atlas.AtlasText()) &&
              atlas.WritePages(root / "atlas-single") && WriteSwapTexture(root / "vorpel-2d-v3-swap-tex.png");
    if (!ok) {
        std::cerr << "creature_samples_generate: writing " << root << " failed\n";
        return 1;
    }
    std::cout << "creature samples: " << items.size() << " samples, " << clips.size() << " clips, "
              << atlas.PageCount() << " atlas pages in " << root.string() << "\n";
    return 0;
}
