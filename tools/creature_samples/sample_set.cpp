/*
 * Loads a generated creature sample set from a folder, checks its tables and images, checks single
 * mixed creatures and walks the creatures the set allows. LoadSampleSet has to run first, since
 * the checks and walks read the genes, store and atlas names it fills in. Loading stops with an
 * exception at the first failure, while the checks gather problem texts and leave the decision to
 * the caller. Both walks turn the set into a list of factors, pick one choice index per factor and
 * build a combo from the indices.
 */
#include "tools/creature_samples/sample_set.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "creature/core/data_error.h"

namespace creature::samples {
namespace {

namespace fs = std::filesystem;
using namespace VorpelCore::VorpelMixer;

const char* kPrefix = "vorpel-2d-v3-stuff";

// Page names of an atlas text: lines holding ".png", with ".png" removed.
std::vector<std::string> PageNames(const std::string& atlas) {
    std::vector<std::string> pages;
    std::istringstream in(atlas);
    std::string line;
    while (std::getline(in, line)) {
        // ReadFile opens files in binary mode, so a text with CRLF line ends still has the '\r'
        // here. Without this step "skin.png\r" would give the page name "skin\r", and no image
        // file would match it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        auto at = line.find(".png");
        if (at != std::string::npos) {
            pages.push_back(line.erase(at, 4));
        }
    }
    return pages;
}

// Region names: lines without indentation and without ':' that are not page lines.
std::set<std::string> RegionNames(const std::string& atlas) {
    std::set<std::string> regions;
    std::istringstream in(atlas);
    std::string line;
    while (std::getline(in, line)) {
        // A colon or leading space marks an attribute, so "size: 64,64" and "  rotate: false" are
        // skipped while "horn/a" is kept as a name.
        if (line.empty() || line[0] == ' ' || line.find(':') != std::string::npos ||
            line.find(".png") != std::string::npos) {
            continue;
        }
        regions.insert(line);
    }
    return regions;
}

// The choices of one creature: its body, its six parts, the body accessories (absent or one of the
// accessory animation values) and its class text.
struct Factor {
    std::string key;                                  // combo key ("body", "eyes", "body-neck", ...)
    std::vector<std::optional<std::string>> choices;  // nullopt: the key is left out
};

// Other code counts on the order built here: index 0 is the body, 1 to 6 are the parts, then come
// the accessories and last the class. CheckTables looks at the first seven, and
// ForEachAllowedCombo takes the number of bodies from index 0.
std::vector<Factor> FactorsOf(const SampleSet& set) {
    std::vector<Factor> factors;
    Factor body{"body", {}};
    for (const auto& row : set.genes.bodySamples()) {
        if (std::find(body.choices.begin(), body.choices.end(), row.bodyName) == body.choices.end()) {
            body.choices.push_back(row.bodyName);
        }
    }
    factors.push_back(std::move(body));
    for (VorpelPartType type : Extensions::VorpelGenesStuffExtensions::VORPEL_PART_TYPES) {
        Factor part{std::string(ToString(type)), {}};
        for (const auto& row : set.genes.partSamples()) {
            if (row.partType != type) {
                continue;
            }
            for (const auto& skin : row.skins) {
                // Skins "a", "", "a", "b" give the choices "a" and "b": a repeated skin would only
                // repeat creatures, and an empty name is no sample to look up.
                if (!skin.empty() &&
                    std::find(part.choices.begin(), part.choices.end(), skin) == part.choices.end()) {
                    part.choices.push_back(skin);
                }
            }
        }
        factors.push_back(std::move(part));
    }
    if (const auto& accessories = set.store.accessoryAnims()) {
        for (const auto& [key, values] : *accessories) {
            // The absent value comes first, so index 0 means the creature goes without this
            // accessory. ForEachAllowedCombo leaves the factors it is not varying at 0 and relies
            // on that. An accessory with three values has four choices.
            Factor accessory{key, {std::nullopt}};
            for (const auto& [value, timelines] : values) {
                accessory.choices.push_back(value);
            }
            factors.push_back(std::move(accessory));
        }
    }
    Factor cls{"body-class", {}};
    for (int c = 0; c < kCharacterClassCount; ++c) {
        cls.choices.push_back(std::string(ToString(static_cast<CharacterClass>(c))));
    }
    factors.push_back(std::move(cls));
    return factors;
}

// The combo in the order the genes decoder writes it, accessories after.
AdultCombo MakeCombo(const std::vector<Factor>& factors, const std::vector<size_t>& choice) {
    std::unordered_map<std::string_view, const std::optional<std::string>*> picked;
    for (size_t f = 0; f < factors.size(); ++f) {
        // ForEachPairRow hands out indices up to p - 1, which can exceed the factor's own choices,
        // and the modulo folds them back. With 4 choices, index 9 becomes 1.
        picked[factors[f].key] = &factors[f].choices[choice[f] % factors[f].choices.size()];
    }
    AdultCombo combo;
    // FactorsOf gives the absent choice to accessories only, so these eight keys carry a name. If
    // a factor were renamed, at() would throw std::out_of_range instead of quietly leaving the key
    // out.
    for (const char* key : {"back", "body", "ears", "eyes", "horn", "mouth", "tail", "body-class"}) {
        combo.Set(key, *picked.at(key));
    }
    combo.Set("ear", *picked.at("ears"));
    for (const Factor& factor : factors) {
        const auto& value = *picked.at(factor.key);
        if (value && !combo.Contains(factor.key)) {
            combo.Set(factor.key, value);
        }
    }
    return combo;
}

bool IsPrime(size_t n) {
    if (n < 2) {
        return false;
    }
    for (size_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) {
            return false;
        }
    }
    return true;
}

// Rows of an orthogonal array of strength two over a prime p at least as large as every factor and
// the factor count: row (i, j) gives factor f the choice (i + f j) mod p, folded onto the factor's
// own choices. For two factors f < g the map (i, j) -> (i + f j, i + g j) is one to one modulo p, so
// every pair of choices appears.
void ForEachPairRow(const std::vector<Factor>& factors,
                    const std::function<void(const std::vector<size_t>&)>& row) {
    // p must be at least the factor count so that two factor indices never differ by a multiple of
    // p, and at least the longest choice list so that each choice is reached. With 9 factors and
    // at most 12 choices, p starts at 12 and ends at 13, which makes 169 rows.
    size_t p = factors.size();
    for (const Factor& f : factors) {
        p = std::max(p, f.choices.size());
    }
    while (!IsPrime(p)) {
        ++p;
    }
    std::vector<size_t> choice(factors.size());
    for (size_t i = 0; i < p; ++i) {
        for (size_t j = 0; j < p; ++j) {
            for (size_t f = 0; f < factors.size(); ++f) {
                // With p = 13, the row i = 2, j = 3 gives factor 4 the index (2 + 12) % 13 = 1.
                choice[f] = (i + f * j) % p;
            }
            row(choice);
        }
    }
}

}  // namespace

fs::path GenesFile(const fs::path& folder) {
    return folder / (std::string(kPrefix) + "-genes.json");
}
fs::path SamplesFile(const fs::path& folder) {
    return folder / (std::string(kPrefix) + "-samples.json");
}
fs::path AnimationsFile(const fs::path& folder) {
    return folder / (std::string(kPrefix) + "-animations.json");
}
fs::path MaterialsFile(const fs::path& folder) {
    return folder / (std::string(kPrefix) + "-materials.json");
}
fs::path AtlasFile(const fs::path& folder) {
    return folder / "atlas-single" / (std::string(kPrefix) + ".atlas.txt");
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fills set in place, one file after the other, so after an exception it may be partly filled. A
// load call that returns false is reported as a wrong version. The materials file is not read here
// but in CheckTables.
void LoadSampleSet(const fs::path& folder, SampleSet& set) {
    set.folder = folder;
    if (!set.genes.Load(ReadFile(GenesFile(folder)))) {
        throw std::runtime_error(GenesFile(folder).string() + ": not version 2");
    }
    if (!set.store.LoadSamples(ReadFile(SamplesFile(folder)))) {
        throw std::runtime_error(SamplesFile(folder).string() + ": not version 1");
    }
    if (!set.store.LoadAnimations(ReadFile(AnimationsFile(folder)))) {
        throw std::runtime_error(AnimationsFile(folder).string() + ": not version 1");
    }
    std::string atlas = ReadFile(AtlasFile(folder));
    set.pages = PageNames(atlas);
    set.regions = RegionNames(atlas);
}

// Needs a set filled by LoadSampleSet, because it dereferences the sample map. Each problem is
// added to the list and the checks go on, so one call covers samples, regions, animations, images
// and materials.
std::vector<std::string> CheckTables(const SampleSet& set) {
    std::vector<std::string> problems;
    const auto& samples = *set.store.sampleSkeletonMap();
    std::vector<Factor> factors = FactorsOf(set);
    // The first seven factors are the body and the six parts, whose choices are sample names.
    // Accessories must stay out of this loop, since their first choice is nullopt and *name needs
    // a value.
    for (size_t f = 0; f < 7; ++f) {
        if (factors[f].choices.empty()) {
            problems.push_back("no samples for \"" + factors[f].key + "\"");
        }
        for (const auto& name : factors[f].choices) {
            if (!samples.Contains(*name)) {
                problems.push_back("\"" + factors[f].key + "\" sample \"" + *name + "\" is missing");
            }
        }
    }
    if (set.genes.vorpelSkinColors().empty()) {
        problems.push_back("the colour table is empty");
    }
    for (const auto& [name, sample] : samples) {
        for (const auto& skin : sample->skins) {
            for (const auto& [slot, attachments] : skin->attachments) {
                for (const auto& [attachmentName, attachment] : attachments) {
                    std::string path = attachment->path.empty() ? attachmentName : attachment->path;
                    if (set.regions.count(path) == 0) {
                        problems.push_back("sample \"" + name + "\" slot \"" + slot + "\": no region \"" +
                                           path + "\"");
                    }
                }
            }
        }
    }
    bool idle = false;
    for (const auto& n : set.store.GetAnimatioNames(true)) {
        idle = idle || n == "action/idle/normal";
    }
    if (!idle) {
        problems.push_back("no \"action/idle/normal\" animation");
    }
    if (set.pages.empty()) {
        problems.push_back("the atlas has no pages");
    }
    for (const auto& page : set.pages) {
        for (const char* suffix : {"_color", "_line", "_splat0", "_splat1"}) {
            fs::path image = set.folder / "atlas-single" / (page + suffix + ".png");
            int w = 0, h = 0, n = 0;
            // stbi_info parses the image header without decoding the pixels and returns 0 for a
            // file it cannot open or recognise. A page "p0" needs p0_color.png, p0_line.png,
            // p0_splat0.png and p0_splat1.png.
            if (stbi_info(image.string().c_str(), &w, &h, &n) == 0) {
                problems.push_back("page image " + image.string() + " is missing or unreadable");
            }
        }
    }
    int w = 0, h = 0, n = 0;
    if (stbi_info((set.folder / "vorpel-2d-v3-swap-tex.png").string().c_str(), &w, &h, &n) == 0) {
        problems.push_back("the swap texture is missing or unreadable");
    }
    // A missing file, invalid JSON or a field of the wrong type throws, and the handler turns that
    // into one more entry, so the problems found before are not lost.
    try {
        auto materials = nlohmann::ordered_json::parse(ReadFile(MaterialsFile(set.folder)));
        bool hasDefault = false;
        if (materials.value("version", 0) != 2 || !materials.contains("items") ||
            !materials["items"].is_array()) {
            problems.push_back("the materials file is not version 2 with an items array");
        } else {
            for (const auto& item : materials["items"]) {
                hasDefault = hasDefault || item.value("name", "") == "default";
            }
        }
        if (!hasDefault) {
            problems.push_back("the materials file has no \"default\" material");
        }
    } catch (const std::exception& e) {
        problems.push_back(std::string("materials file: ") + e.what());
    }
    return problems;
}

// The order of the blocks matters: bones come first, then the slots on them, then ik, skins and
// animations, which look names up in the maps built by the first two.
std::vector<std::string> CheckMixed(const MixedSkeletonData& mixed, const SampleSet& set) {
    std::vector<std::string> problems;
    std::unordered_map<std::string, size_t> bones;
    for (size_t i = 0; i < mixed.bones.size(); ++i) {
        const auto& bone = *mixed.bones[i];
        // Only bones already passed are in the map, so a parent that comes later, is missing or is
        // the bone itself is reported.
        if (!bone.parent.empty() && bones.count(bone.parent) == 0) {
            problems.push_back("bone \"" + bone.name + "\" comes before its parent \"" + bone.parent + "\"");
        }
        if (!bones.emplace(bone.name, i).second) {
            problems.push_back("bone \"" + bone.name + "\" twice");
        }
    }
    std::unordered_map<std::string, size_t> slots;
    for (size_t i = 0; i < mixed.slots.size(); ++i) {
        const auto& slot = mixed.slots[i];
        if (bones.count(slot.bone) == 0) {
            problems.push_back("slot \"" + slot.name + "\" on missing bone \"" + slot.bone + "\"");
        }
        if (!slots.emplace(slot.name, i).second) {
            problems.push_back("slot \"" + slot.name + "\" twice");
        }
    }
    for (const auto& ik : mixed.ik) {
        for (const auto& bone : ik->bones.value_or(std::vector<std::string>{})) {
            if (bones.count(bone) == 0) {
                problems.push_back("ik \"" + ik->name + "\" on missing bone \"" + bone + "\"");
            }
        }
        if (bones.count(ik->target) == 0) {
            problems.push_back("ik \"" + ik->name + "\" targets missing bone \"" + ik->target + "\"");
        }
    }
    if (mixed.skins.empty() || mixed.skins[0]->name != "default") {
        problems.push_back("no default skin");
    }
    for (const auto& skin : mixed.skins) {
        for (const auto& [slot, attachments] : skin->attachments) {
            if (slots.count(slot) == 0) {
                problems.push_back("skin slot \"" + slot + "\" is not a slot");
            }
            for (const auto& [name, a] : attachments) {
                std::string path = a->path.empty() ? name : a->path;
                if (set.regions.count(path) == 0) {
                    problems.push_back("attachment \"" + name + "\" has no region \"" + path + "\"");
                }
                size_t uvs = a->uvs ? a->uvs->size() : 0;
                // A plain mesh has two numbers per vertex, as many as its uvs, and a weighted one
                // has more. Four vertices have 8 uvs, and with one bone each their weighted list
                // holds 4 * 5 = 20 numbers, so the longer list marks the weighted form.
                if (a->type == "mesh" && a->vertices && a->vertices->size() > uvs) {
                    // Weighted: a bone count, then per bone (index, x, y, weight).
                    const auto& v = *a->vertices;
                    size_t i = 0;
                    while (i < v.size()) {
                        float count = v[i++];
                        // The range test comes before the casts, since converting a negative or
                        // NaN float to size_t is undefined; the negated form catches NaN too. In a
                        // list of 10 numbers, a count of 2 read at index 5 leaves i = 6, and 6 + 8
                        // = 14 runs past the end. The walk stops there because the start of the
                        // next vertex is no longer known.
                        if (!(count >= 0 && count <= 64) || i + static_cast<size_t>(count) * 4 > v.size()) {
                            problems.push_back("mesh \"" + name + "\" has a malformed weighted vertex list");
                            break;
                        }
                        for (size_t b = 0; b < static_cast<size_t>(count); ++b, i += 4) {
                            if (!(v[i] >= 0 && v[i] < static_cast<float>(mixed.bones.size()))) {
                                problems.push_back("mesh \"" + name + "\" weights a missing bone");
                            }
                        }
                    }
                }
            }
        }
    }
    // The loop below dereferences animations, so a skeleton without them has to return here. One
    // that merely lacks the idle animation returns too, and its other animations are not looked
    // at.
    if (!mixed.animations || mixed.animations->Find("action/idle/normal") == nullptr) {
        problems.push_back("no \"action/idle/normal\"");
        return problems;
    }
    for (const auto& [name, animation] : *mixed.animations) {
        for (const auto& [bone, timelines] : *animation.bones) {
            if (bones.count(bone) == 0) {
                problems.push_back(name + ": timelines of missing bone \"" + bone + "\"");
            }
        }
        for (const auto& [slot, timelines] : *animation.slots) {
            if (slots.count(slot) == 0) {
                problems.push_back(name + ": timelines of missing slot \"" + slot + "\"");
            }
            for (const auto& key : timelines->color.value_or(
                     std::vector<VorpelCore::VorpelMixer::SampleAnimationSlotColorData>{})) {
                if (key.color.size() != 8) {
                    problems.push_back(name + ": slot \"" + slot + "\" colour \"" + key.color +
                                       "\" is not 8 digits");
                }
            }
        }
        if (animation.drawOrder) {
            for (const auto& key : *animation.drawOrder) {
                for (const auto& offset :
                     key.offsets.value_or(std::vector<SampleAnimationdrawOrderOffsetData>{})) {
                    auto it = slots.find(offset.slot);
                    // With 10 slots, a slot at index 3 may move by 6 to the last place, 9, but not
                    // by 7. An integer offset of -4 wraps the unsigned sum to a huge value, so a
                    // move below zero is caught by the same test.
                    if (it == slots.end() || it->second + offset.offset >= mixed.slots.size()) {
                        problems.push_back(name + ": draw order moves \"" + offset.slot + "\" out of range");
                    }
                }
            }
        }
        if (animation.events) {
            problems.push_back(name + ": mixed animations carry no events");
        }
    }
    return problems;
}

void ForEachAllowedCombo(const SampleSet& set, ComboCover cover,
                         const std::function<void(const AdultCombo&)>& visit) {
    std::vector<Factor> factors = FactorsOf(set);
    if (cover == ComboCover::EveryPair) {
        ForEachPairRow(factors,
                       [&](const std::vector<size_t>& choice) { visit(MakeCombo(factors, choice)); });
        return;
    }
    // Each choice of each factor with every body (or with the next body in turn), the other factors
    // at their first choice.
    const size_t bodies = factors[0].choices.size();
    size_t turn = 0;
    // EachSample makes one pass in which turn rotates the bodies 0, 1, 2, 0 and so on;
    // EachSampleWithEachBody makes one pass per body. With 3 bodies and 50 choices in the other
    // factors that is 50 visits against 150.
    for (size_t b = 0; b < (cover == ComboCover::EachSample ? 1 : bodies); ++b) {
        // Starts at 1 because choice[0] sets the body. Each factor's index 0 is visited as well,
        // so the creature made of first choices comes up once per factor in a body's pass, and
        // visits are not all different.
        for (size_t f = 1; f < factors.size(); ++f) {
            for (size_t c = 0; c < factors[f].choices.size(); ++c) {
                std::vector<size_t> choice(factors.size(), 0);
                choice[0] = cover == ComboCover::EachSample ? turn++ % bodies : b;
                choice[f] = c;
                visit(MakeCombo(factors, choice));
            }
        }
    }
}

void ForEachSampledCombo(const SampleSet& set, size_t count, uint32_t seed,
                         const std::function<void(const AdultCombo&)>& visit) {
    std::vector<Factor> factors = FactorsOf(set);
    std::vector<std::vector<size_t>> rows;
    // ForEachPairRow reuses one buffer for its rows, so each has to be copied to be kept. Combos
    // are built only for the rows drawn below.
    ForEachPairRow(factors, [&](const std::vector<size_t>& choice) { rows.push_back(choice); });
    // The standard fixes the output of mt19937 for a seed, whereas std::uniform_int_distribution
    // may differ between libraries, so a plain remainder picks the row. Rows are drawn with
    // replacement, and a combo can come up twice.
    std::mt19937 random(seed);
    for (size_t n = 0; n < count && !rows.empty(); ++n) {
        visit(MakeCombo(factors, rows[random() % rows.size()]));
    }
}

}  // namespace creature::samples
