#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

class World;
class GameObject;
class Transform;

// Object trees defined as data. Every .json file under a folder is a template whose id is its
// path relative to the folder without ".json" ("parts/body/beast_01"). File shape:
//   {"root": {"name": "...", "tag": "", "layer": 0, "active": true,
//             "position": [x,y,z], "rotation": [x,y,z,w], "scale": [x,y,z],
//             "components": [{"type": "TypeName", ...fields}], "children": [ ...same shape... ]}}
// Everything but "name" is optional. Files are validated once at load; each problem is logged
// as "<file>: <field>: <problem>" and the file is left out.
class TemplateRegistry {
public:
    // The registry Worlds use unless given another.
    static TemplateRegistry& Global();

    // Loads every template under the folder; false when any file failed (the rest still load).
    bool LoadFolder(const std::filesystem::path& folder);
    // Loads one file under the given id.
    bool LoadFile(const std::filesystem::path& file, std::string id);

    bool Has(std::string_view id) const;
    // The fields of the first component of that type on a template's root object; nullptr for an
    // unknown id or type. Lets rules read a template's settings without building it.
    const nlohmann::ordered_json* RootComponentFields(std::string_view id, std::string_view type) const;
    // Types of the components on a template's root object, in order; empty for an unknown id.
    std::vector<std::string> RootComponentTypes(std::string_view id) const;
    std::vector<std::string> Ids() const;
    // Problems found by the loads so far, "<file>: <field>: <problem>".
    const std::vector<std::string>& Errors() const { return _errors; }
    void Clear();

    // Builds the tree inactive, then activates it so every Awake sees the whole tree. With a
    // position and rotation the root is placed there in world space, otherwise the template's
    // pose is local to the parent. nullptr (logged) for an unknown id.
    GameObject* Instantiate(World& world, std::string_view id, Transform* parent = nullptr,
                            const Vector3* position = nullptr, const Quaternion* rotation = nullptr) const;

private:
    struct ComponentDesc {
        std::string Type;
        nlohmann::ordered_json Fields;
    };
    struct Node {
        std::string Name;
        std::string Tag;
        int Layer = 0;
        bool Active = true;
        Vector3 Position{0.f, 0.f, 0.f};
        Quaternion Rotation{1.f, 0.f, 0.f, 0.f};
        Vector3 Scale{1.f, 1.f, 1.f};
        std::vector<ComponentDesc> Components;
        std::vector<Node> Children;
    };
    struct Template {
        std::string File;
        Node Root;
    };

    bool ParseNode(const nlohmann::ordered_json& json, const std::string& path, const std::string& file,
                   Node& out, int depth = 0);
    void AddError(const std::string& file, const std::string& field, const std::string& problem);
    GameObject& Build(World& world, const Template& t, const Node& node, const std::string& path,
                      Transform* parent) const;

    std::map<std::string, Template, std::less<>> _templates;
    std::vector<std::string> _errors;
};

}  // namespace engine
