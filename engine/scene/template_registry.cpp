/*
 * Turns JSON template files into checked node trees and builds game objects from them on request.
 * Loading validates the whole file, component fields included, and stores a template only when
 * nothing in it was wrong; problems are logged and collected until Clear. Component types must
 * therefore be registered with the factory before the files naming them are loaded. Instantiate
 * builds the tree inactive, places it and activates it last, so component callbacks find a
 * finished tree.
 */
#include "engine/scene/template_registry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/log.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Far deeper than any real template; keeps a broken or hostile file from exhausting the stack
// while it is built.
constexpr int kMaxDepth = 64;

// Needs exactly count numbers. On false, out may be partly written, so callers use it only on
// true.
bool ReadFloats(const Json& value, size_t count, float* out) {
    if (!value.is_array() || value.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        double d = value[i].get<double>();
        // Compared as double before the cast, since a value such as 1e39 is finite as a double but
        // does not fit a float.
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

}  // namespace

TemplateRegistry& TemplateRegistry::Global() {
    static TemplateRegistry registry;
    return registry;
}

void TemplateRegistry::AddError(const std::string& file, const std::string& field,
                                const std::string& problem) {
    // Gives lines such as "slime.json: root.children[2].layer: must be an integer in 0..31".
    std::string line = file + ": " + field + ": " + problem;
    Log::Error(line);
    _errors.push_back(std::move(line));
}

// Carries on after a bad field so one load reports as many problems as possible. False means
// something in this node or its subtree was wrong; out may then be half filled and must be
// dropped.
bool TemplateRegistry::ParseNode(const Json& json, const std::string& path, const std::string& file,
                                 Node& out, int depth) {
    if (depth > kMaxDepth) {
        AddError(file, path, "is nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return false;
    }
    if (!json.is_object()) {
        AddError(file, path, "must be an object");
        return false;
    }
    bool ok = true;
    auto fail = [&](const std::string& key, const std::string& problem) {
        AddError(file, path + "." + key, problem);
        ok = false;
    };
    if (!json.contains("name")) {
        fail("name", "is missing");
    }
    for (const auto& [key, value] : json.items()) {
        if (key == "name") {
            if (value.is_string()) {
                out.Name = value.get<std::string>();
            } else {
                fail(key, "must be a string");
            }
        } else if (key == "tag") {
            if (value.is_string()) {
                out.Tag = value.get<std::string>();
            } else {
                fail(key, "must be a string");
            }
        } else if (key == "layer") {
            // The type is tested before the value is read. 3.0 is refused because JSON stores it
            // as a floating-point number.
            if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 31) {
                out.Layer = static_cast<int>(value.get<int64_t>());
            } else {
                fail(key, "must be an integer in 0..31");
            }
        } else if (key == "active") {
            if (value.is_boolean()) {
                out.Active = value.get<bool>();
            } else {
                fail(key, "must be true or false");
            }
        } else if (key == "position" || key == "scale") {
            float v[3];
            if (ReadFloats(value, 3, v)) {
                (key == "position" ? out.Position : out.Scale) = Vector3(v[0], v[1], v[2]);
            } else {
                fail(key, "must be an array of 3 finite numbers");
            }
        } else if (key == "rotation") {
            float v[4];
            if (!ReadFloats(value, 4, v)) {
                fail(key, "must be an array of 4 finite numbers [x, y, z, w]");
            } else {
                // The file lists w last but the constructor takes it first: [0, 0, 0, 1] becomes w
                // = 1 with x, y and z at 0.
                Quaternion q(v[3], v[0], v[1], v[2]);
                if (glm::length(q) < 1e-6f) {
                    fail(key, "must not be all zero");
                } else {
                    // Files need not give unit length: [0, 0, 0, 2] is stored as w = 1. Lengths
                    // under 1e-6 were refused above because they give no reliable direction.
                    out.Rotation = glm::normalize(q);
                }
            }
        } else if (key == "components") {
            if (!value.is_array()) {
                fail(key, "must be an array");
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                std::string at = path + ".components[" + std::to_string(i) + "]";
                const Json& entry = value[i];
                if (!entry.is_object()) {
                    AddError(file, at, "must be an object");
                    ok = false;
                    continue;
                }
                auto type = entry.find("type");
                if (type == entry.end() || !type->is_string()) {
                    AddError(file, at + ".type", type == entry.end() ? "is missing" : "must be a string");
                    ok = false;
                    continue;
                }
                ComponentDesc desc;
                desc.Type = type->get<std::string>();
                desc.Fields = entry;
                // The builder and checker see only the component's own fields, so neither has to
                // allow for "type".
                desc.Fields.erase("type");
                if (!ComponentFactory::Has(desc.Type)) {
                    AddError(file, at + ".type", "unknown component type \"" + desc.Type + "\"");
                    ok = false;
                    continue;
                }
                try {
                    ComponentFactory::Check(desc.Type, desc.Fields);
                } catch (const TemplateFieldError& e) {
                    AddError(file, at + "." + e.Field(), e.what());
                    ok = false;
                    continue;
                } catch (const std::exception& e) {
                    AddError(file, at, e.what());
                    ok = false;
                    continue;
                }
                out.Components.push_back(std::move(desc));
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                fail(key, "must be an array");
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                // Parsed into a fresh node; a failed child is dropped and fails the parent too,
                // while its siblings are still checked.
                Node child;
                if (ParseNode(value[i], path + ".children[" + std::to_string(i) + "]", file, child,
                              depth + 1)) {
                    out.Children.push_back(std::move(child));
                } else {
                    ok = false;
                }
            }
        } else {
            // Unknown keys are errors, so a misspelt "postion" is reported instead of silently
            // leaving the default.
            fail(key, "unknown field");
        }
    }
    return ok;
}

bool TemplateRegistry::LoadFile(const std::filesystem::path& file, std::string id) {
    std::string label = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        AddError(label, "(file)", "cannot be read");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    Json json;
    try {
        json = Json::parse(buffer.str());
    } catch (const std::exception& e) {
        AddError(label, "(file)", std::string("is not valid JSON (") + e.what() + ")");
        return false;
    }
    if (!json.is_object() || !json.contains("root")) {
        AddError(label, "root", "is missing");
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : json.items()) {
        if (key != "root") {
            AddError(label, key, "unknown field");
            ok = false;
        }
    }
    Template t;
    t.File = label;
    // ParseNode stands first so that it runs, and reports its own errors, even when an unknown
    // top-level field has already failed the file.
    if (!ParseNode(json["root"], "root", label, t.Root) || !ok) {
        return false;
    }
    // Replaces a template of the same id. A file that fails returns earlier, so a bad reload
    // leaves the previous template in place.
    _templates[std::move(id)] = std::move(t);
    return true;
}

bool TemplateRegistry::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        AddError(folder.string(), "(folder)", "is not a readable folder");
        return false;
    }
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json") {
            files.push_back(it->path());
        }
    }
    // The files found before the listing broke off are still loaded, but the result is false.
    if (ec) {
        AddError(folder.string(), "(folder)", "cannot be listed: " + ec.message());
    }
    // Directory order is unspecified; sorting makes load order, and with it error order,
    // repeatable.
    std::sort(files.begin(), files.end());
    bool ok = !ec;
    for (const auto& file : files) {
        // The id is the path below the folder without its extension: enemies/slime.json gives
        // "enemies/slime", with forward slashes on every platform.
        std::filesystem::path relative = file.lexically_relative(folder);
        relative.replace_extension();
        // LoadFile is the left operand so that an earlier failure does not short-circuit the
        // remaining files.
        ok = LoadFile(file, relative.generic_string()) && ok;
    }
    return ok;
}

bool TemplateRegistry::Has(std::string_view id) const {
    return _templates.find(id) != _templates.end();
}

std::vector<std::string> TemplateRegistry::Ids() const {
    std::vector<std::string> ids;
    for (const auto& [id, t] : _templates) {
        ids.push_back(id);
    }
    return ids;
}

void TemplateRegistry::Clear() {
    _templates.clear();
    _errors.clear();
}

// Creates a node, then its components, then its children, so a component builder can reach its
// ancestors but not yet the children from the template.
GameObject& TemplateRegistry::Build(World& world, const Template& t, const Node& node,
                                    const std::string& path, Transform* parent) const {
    GameObject& object = world.CreateGameObject(node.Name);
    if (parent) {
        object.GetTransform().SetParent(parent, false);
    } else {
        // The root stays inactive until the whole tree exists.
        object._activeSelf = false;
        // Written directly, not through SetActive: there are no components yet, so no callbacks
        // are due.
        object._activeInHierarchy = false;
    }
    // A child's own flag is only stored here; its effect in the hierarchy is worked out when
    // Instantiate activates the root.
    object._activeSelf = parent ? node.Active : false;
    object._tag = node.Tag;
    object._layer = node.Layer;
    Transform& transform = object.GetTransform();
    // Set before the components are built, so builders already see the template's local placement.
    transform.SetLocalPosition(node.Position);
    transform.SetLocalRotation(node.Rotation);
    transform.SetLocalScale(node.Scale);
    for (size_t i = 0; i < node.Components.size(); ++i) {
        const ComponentDesc& desc = node.Components[i];
        std::string at = path + ".components[" + std::to_string(i) + "]";
        // A builder that throws costs only a log line: the remaining components and children are
        // still built and Instantiate still returns the object.
        try {
            ComponentFactory::Build(desc.Type, object, desc.Fields);
        } catch (const TemplateFieldError& e) {
            Log::Error(t.File + ": " + at + "." + e.Field() + ": " + e.what());
        } catch (const std::exception& e) {
            Log::Error(t.File + ": " + at + ": " + e.what());
        }
    }
    for (size_t i = 0; i < node.Children.size(); ++i) {
        Build(world, t, node.Children[i], path + ".children[" + std::to_string(i) + "]", &transform);
    }
    return object;
}

// Gives the first root component of that type, or nullptr when the template or the type is not
// there. The pointer leads into the stored template, so it must not be kept across Clear or a
// reload of that id.
const nlohmann::ordered_json* TemplateRegistry::RootComponentFields(std::string_view id, std::string_view type) const {
    auto it = _templates.find(id);
    if (it == _templates.end()) return nullptr;
    for (const ComponentDesc& component : it->second.Root.Components)
        if (component.Type == type) return &component.Fields;
    return nullptr;
}

// Types come in file order with repeats kept; an unknown id gives an empty list.
std::vector<std::string> TemplateRegistry::RootComponentTypes(std::string_view id) const {
    std::vector<std::string> types;
    auto it = _templates.find(id);
    if (it == _templates.end()) return types;
    for (const ComponentDesc& component : it->second.Root.Components) types.push_back(component.Type);
    return types;
}

GameObject* TemplateRegistry::Instantiate(World& world, std::string_view id, Transform* parent,
                                          const Vector3* position, const Quaternion* rotation) const {
    auto it = _templates.find(id);
    if (it == _templates.end()) {
        Log::Error("Unknown template \"" + std::string(id) + "\"");
        return nullptr;
    }
    const Template& t = it->second;
    GameObject& root = Build(world, t, t.Root, "root", nullptr);
    // Set on the root only, and before activation, so callbacks can already read it.
    root._templateId = it->first;
    if (parent) {
        root.GetTransform().SetParent(parent, false);
    }
    if (position) {
        // Applied after parenting, so a given position or rotation overrides the template's
        // placement under the new parent.
        root.GetTransform().SetPosition(*position);
    }
    if (rotation) {
        root.GetTransform().SetRotation(*rotation);
    }
    // Activates parents before children. A root marked inactive in the template already has this
    // flag, so the call does nothing and no callbacks run.
    root.SetActive(t.Root.Active);
    return &root;
}

}  // namespace engine
