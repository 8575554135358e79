#include "tools/creature_samples/sample_set.h"

#include <algorithm>
#include <fstream>
#include <map>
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
        if (line.empty() || line[0] == ' ' || line.find(':') != std::string::npos ||
            line.find(".png") != std::string::npos) {
            continue;
        }
        regions.insert(line);
    }
    return regions;
}

struct PartNames {
    std::vector<std::string> bodies;
    std::map<VorpelPartType, std::vector<std::string>> parts;
};

PartNames NamesOf(const VorpelGenesStuff& genes) {
    PartNames names;
    for (const auto& row : genes.bodySamples()) {
        if (std::find(names.bodies.begin(), names.bodies.end(), row.bodyName) == names.bodies.end()) {
            names.bodies.push_back(row.bodyName);
        }
    }
    for (const auto& row : genes.partSamples()) {
        auto& list = names.parts[row.partType];
        for (const auto& skin : row.skins) {
            if (!skin.empty() && std::find(list.begin(), list.end(), skin) == list.end()) {
                list.push_back(skin);
            }
        }
    }
    return names;
}

AdultCombo MakeCombo(const std::string& body, const std::map<VorpelPartType, std::string>& parts) {
    AdultCombo combo;
    combo.Set("back", parts.at(VorpelPartType::back));
    combo.Set("body", body);
    combo.Set("ears", parts.at(VorpelPartType::ears));
    combo.Set("eyes", parts.at(VorpelPartType::eyes));
    combo.Set("horn", parts.at(VorpelPartType::horn));
    combo.Set("mouth", parts.at(VorpelPartType::mouth));
    combo.Set("tail", parts.at(VorpelPartType::tail));
    combo.Set("body-class", std::string("beast"));
    combo.Set("ear", parts.at(VorpelPartType::ears));
    return combo;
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

std::vector<std::string> CheckTables(const SampleSet& set) {
    std::vector<std::string> problems;
    const auto& samples = *set.store.sampleSkeletonMap();
    PartNames names = NamesOf(set.genes);
    for (const auto& body : names.bodies) {
        if (!samples.Contains(body)) {
            problems.push_back("body \"" + body + "\" has no sample");
        }
    }
    for (VorpelPartType type : Extensions::VorpelGenesStuffExtensions::VORPEL_PART_TYPES) {
        if (names.parts[type].empty()) {
            problems.push_back("no part samples of type " + std::string(ToString(type)));
        }
        for (const auto& part : names.parts[type]) {
            if (!samples.Contains(part)) {
                problems.push_back("part \"" + part + "\" has no sample");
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
            if (stbi_info(image.string().c_str(), &w, &h, &n) == 0) {
                problems.push_back("page image " + image.string() + " is missing or unreadable");
            }
        }
    }
    int w = 0, h = 0, n = 0;
    if (stbi_info((set.folder / "vorpel-2d-v3-swap-tex.png").string().c_str(), &w, &h, &n) == 0) {
        problems.push_back("the swap texture is missing or unreadable");
    }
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

std::vector<std::string> CheckMixed(const MixedSkeletonData& mixed, const SampleSet& set) {
    std::vector<std::string> problems;
    std::unordered_map<std::string, size_t> bones;
    for (size_t i = 0; i < mixed.bones.size(); ++i) {
        const auto& bone = *mixed.bones[i];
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
                if (a->type == "mesh" && a->vertices && a->vertices->size() > uvs) {
                    // Weighted: a bone count, then per bone (index, x, y, weight).
                    const auto& v = *a->vertices;
                    size_t i = 0;
                    while (i < v.size()) {
                        float count = v[i++];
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

void ForEachAllowedCombo(const SampleSet& set, bool full,
                         const std::function<void(const AdultCombo&)>& visit) {
    PartNames names = NamesOf(set.genes);
    const auto& types = Extensions::VorpelGenesStuffExtensions::VORPEL_PART_TYPES;
    for (const auto& body : names.bodies) {
        if (full) {
            std::vector<size_t> choice(types.size(), 0);
            while (true) {
                std::map<VorpelPartType, std::string> parts;
                for (size_t t = 0; t < types.size(); ++t) {
                    parts[types[t]] = names.parts[types[t]][choice[t]];
                }
                visit(MakeCombo(body, parts));
                size_t t = 0;
                for (; t < types.size(); ++t) {
                    if (++choice[t] < names.parts[types[t]].size()) {
                        break;
                    }
                    choice[t] = 0;
                }
                if (t == types.size()) {
                    break;
                }
            }
            continue;
        }
        // Covering: all parts at the same choice, then each sample alone among first choices.
        size_t widest = 0;
        for (auto type : types) {
            widest = std::max(widest, names.parts[type].size());
        }
        for (size_t i = 0; i < widest; ++i) {
            std::map<VorpelPartType, std::string> parts;
            for (auto type : types) {
                parts[type] = names.parts[type][std::min(i, names.parts[type].size() - 1)];
            }
            visit(MakeCombo(body, parts));
        }
        for (auto type : types) {
            for (const auto& name : names.parts[type]) {
                std::map<VorpelPartType, std::string> parts;
                for (auto other : types) {
                    parts[other] = names.parts[other][0];
                }
                parts[type] = name;
                visit(MakeCombo(body, parts));
            }
        }
    }
}

}  // namespace creature::samples
