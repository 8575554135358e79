#pragma once
// 3D models from glTF 2.0 files (.glb or .gltf): node tree, meshes with their
// materials (base colour factor as "_Color", base colour texture as
// "_MainTex", a shader named in the material's extras as {"shader": name})
// and skins. glTF is right-handed; models come in with X mirrored so that
// they face +Z in our left-handed space and keep their winding.
//
// Files are outside input: every accessor is checked against its buffer, every
// index against its vertices, before anything is built.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace engine::render {

struct ModelNode {
    std::string Name;
    int Parent = -1;
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 Scale{1.0f};
    int Mesh = -1;
    int Skin = -1;
};

struct ModelSkin {
    std::vector<int> Joints;  // node indices
};

struct Model {
    std::string Name;
    std::vector<ModelNode> Nodes;  // parents before children
    std::vector<MeshRef> Meshes;
    std::vector<std::vector<MaterialRef>> MeshMaterials;  // per mesh, one per sub-mesh
    std::vector<ModelSkin> Skins;
};

using ModelRef = std::shared_ptr<const Model>;

// nullptr with the reason ("file: problem") in `error`.
ModelRef LoadModel(const std::filesystem::path& file, std::string* error = nullptr);

// Builds the model's nodes as objects under `parent`; returns the root
// object (named after the model), or nullptr for an empty model.
engine::GameObject* InstantiateModel(engine::World& world, const Model& model, engine::Transform* parent = nullptr);

// Models by name under a folder: "parts/body/beast_01" is
// <folder>/parts/body/beast_01.glb (or .gltf). Each is read once; a missing
// or broken one is logged once and gives nullptr.
class ModelLibrary {
public:
    explicit ModelLibrary(std::filesystem::path folder) : _folder(std::move(folder)) {}
    ModelRef Get(const std::string& name);
    bool Has(const std::string& name) const;
    const std::filesystem::path& Folder() const { return _folder; }

private:
    std::filesystem::path _folder;
    std::map<std::string, ModelRef> _cache;
};

}  // namespace engine::render
