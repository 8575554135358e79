/*
 * Turns a glTF file into meshes, materials, skins and a list of nodes, and builds game objects
 * from them. LoadModel works in a fixed order: textures first because materials point to them,
 * then meshes, then nodes, and skins last, since they need the new node order and write bind
 * matrices back into the meshes. Geometry and transforms are mirrored on the way in, so everything
 * after loading is in the engine's own space. InstantiateModel can then build many copies that
 * share meshes and materials, and ModelLibrary keeps loaded models by name.
 */
#include "engine/render/model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture_library.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine::render {

namespace {

// Mirror across X: right-handed glTF into our left-handed space.
glm::vec3 Mirror(const glm::vec3& v) { return {-v.x, v.y, v.z}; }
// Mirroring across X keeps a turn about X and reverses turns about Y and Z: 90 degrees about Y
// becomes -90. The constructor takes w first.
glm::quat Mirror(const glm::quat& q) { return {q.w, q.x, -q.y, -q.z}; }
// The mirror is its own inverse, so applying it on both sides restates the same transform in
// mirrored space, and products of mirrored matrices still match the mirrored product.
glm::mat4 Mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    return s * m * s;
}

// Reads numbers out of a glTF model's buffers and keeps the first error met. Fail returns false so
// that a caller can record a reason and give up in one statement. The model is held by reference
// and must outlive the reader.
struct Reader {
    const tinygltf::Model& gltf;
    std::string error;

    bool Fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    // Reads accessor `index` as `width` numbers per element into out, checking
    // every byte it touches lies inside its buffer.
    bool Read(int index, int width, std::vector<float>& out, const std::string& what) {
        if (index < 0 || index >= static_cast<int>(gltf.accessors.size())) return Fail(what + ": no accessor");
        const tinygltf::Accessor& a = gltf.accessors[index];
        if (tinygltf::GetNumComponentsInType(a.type) != width) return Fail(what + ": wrong element type");
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(gltf.bufferViews.size()))
            return Fail(what + ": no buffer view");
        const tinygltf::BufferView& view = gltf.bufferViews[a.bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(gltf.buffers.size())) return Fail(what + ": no buffer");
        const std::vector<unsigned char>& data = gltf.buffers[view.buffer].data;
        const int componentSize = tinygltf::GetComponentSizeInBytes(a.componentType);
        if (componentSize <= 0) return Fail(what + ": unknown component type");
        const size_t elementSize = static_cast<size_t>(componentSize) * width;
        // A stride of 0 means the elements are packed: three floats then step by 12 bytes.
        const size_t stride = view.byteStride ? view.byteStride : elementSize;
        const size_t start = view.byteOffset + a.byteOffset;
        // The last element needs only its own size, not a whole stride: three elements of 12 bytes
        // at stride 16 end at byte 16 * 2 + 12 = 44. The view's offset is tested first so that the
        // subtraction after it cannot go below zero.
        if (a.count > 0 && (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
                            a.byteOffset + stride * (a.count - 1) + elementSize > view.byteLength))
            return Fail(what + ": outside its buffer");
        out.resize(a.count * width);
        for (size_t e = 0; e < a.count; ++e) {
            const unsigned char* p = data.data() + start + e * stride;
            for (int c = 0; c < width; ++c) {
                const unsigned char* q = p + static_cast<size_t>(c) * componentSize;
                float v = 0.0f;
                switch (a.componentType) {
                    // Copied byte by byte because the data may not be aligned for a float.
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        // Normalized values map 0..255 to 0..1, as for colours; others keep their
                        // number, so joint 3 reads as 3.
                        v = a.normalized ? q[0] / 255.0f : q[0];
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, q, 2);
                        v = a.normalized ? s / 65535.0f : s;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                        uint32_t u;
                        std::memcpy(&u, q, 4);
                        v = static_cast<float>(u);
                        break;
                    }
                    // Signed integers and doubles end here as well.
                    default: return Fail(what + ": unsupported component type");
                }
                // A NaN or infinity would spread into the bounds and has no defined conversion to
                // an integer, so the whole read fails.
                if (!std::isfinite(v)) return Fail(what + ": not a number");
                out[e * width + c] = v;
            }
        }
        return true;
    }

    // Goes through Read, so indices arrive as floats and are turned back. Only unsigned kinds get
    // this far, so none is negative. With 4 vertices, index 3 passes and 4 is refused.
    bool ReadIndices(int index, size_t vertexCount, std::vector<uint32_t>& out, const std::string& what) {
        std::vector<float> values;
        if (!Read(index, 1, values, what)) return false;
        const tinygltf::Accessor& a = gltf.accessors[index];
        // Checked after Read, which has already made sure the accessor exists.
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) return Fail(what + ": float indices");
        out.clear();
        out.reserve(values.size());
        for (float v : values) {
            // Exact: indices above 2^24 would not survive the float, and no mesh of ours has them.
            if (v >= static_cast<float>(vertexCount)) return Fail(what + ": index past the vertices");
            out.push_back(static_cast<uint32_t>(v));
        }
        return true;
    }
};

// A primitive without a material has index -1 and gets a plain "Standard" one. A texture that
// could not be used leaves _MainTex unset.
MaterialRef BuildMaterial(const tinygltf::Model& gltf, int index, std::vector<TextureRef>& textures) {
    auto material = std::make_shared<Material>("Standard");
    if (index < 0 || index >= static_cast<int>(gltf.materials.size())) return material;
    const tinygltf::Material& m = gltf.materials[index];
    material = std::make_shared<Material>("Standard", m.name);
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4)
        material->SetColor("_Color", glm::vec4(static_cast<float>(f[0]), static_cast<float>(f[1]),
                                               static_cast<float>(f[2]), static_cast<float>(f[3])));
    const int texture = m.pbrMetallicRoughness.baseColorTexture.index;
    if (texture >= 0 && texture < static_cast<int>(textures.size()) && textures[texture])
        material->SetTexture("_MainTex", textures[texture]);
    if (m.alphaMode == "BLEND") material->Blend = BlendMode::Normal;
    if (m.doubleSided) material->Cull = CullMode::Off;
    // The file can choose the shader with a "shader" string in the material's extras.
    if (m.extras.IsObject() && m.extras.Has("shader") && m.extras.Get("shader").IsString())
        material->SetShaderName(m.extras.Get("shader").Get<std::string>());
    return material;
}

// Each glTF texture gets an entry, null when its image is missing or unsuitable, so the file's
// texture numbers still work as indices into the result.
std::vector<TextureRef> BuildTextures(const tinygltf::Model& gltf) {
    std::vector<TextureRef> textures;
    for (const tinygltf::Texture& t : gltf.textures) {
        TextureRef texture;
        if (t.source >= 0 && t.source < static_cast<int>(gltf.images.size())) {
            const tinygltf::Image& img = gltf.images[t.source];
            // Only 8-bit RGBA is taken, and the pixel data must have exactly the size the
            // dimensions call for: 2 by 2 pixels need 16 bytes.
            if (img.component == 4 && img.bits == 8 && img.width > 0 && img.height > 0 &&
                img.width <= kMaxImageSide && img.height <= kMaxImageSide &&
                img.image.size() == static_cast<size_t>(img.width) * img.height * 4)
                texture = std::make_shared<Texture>(img.name, Image{img.width, img.height, img.image});
        }
        textures.push_back(texture);
    }
    return textures;
}

// Joins a glTF mesh's primitives into one Mesh, each primitive becoming one sub-mesh with one
// material in the same order, which is how MeshRenderer pairs them. Meshes and MeshMaterials grow
// together at the end, so one index serves both, and a failure adds nothing to the model.
bool BuildMesh(Reader& reader, const tinygltf::Mesh& gm, std::vector<TextureRef>& textures, Model& model) {
    MeshData data;
    std::vector<MaterialRef> materials;
    for (const tinygltf::Primitive& p : gm.primitives) {
        const std::string what = "mesh " + gm.name;
        if (p.mode != TINYGLTF_MODE_TRIANGLES) return reader.Fail(what + ": only triangles are drawn");
        // A missing attribute gives -1, which Read refuses; that makes POSITION required.
        auto attribute = [&](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        std::vector<float> positions, normals, colors, uvs, joints, weights;
        if (!reader.Read(attribute("POSITION"), 3, positions, what + " POSITION")) return false;
        const size_t count = positions.size() / 3;
        // An absent attribute counts as success and leaves its array empty, so the vertices keep
        // their defaults, such as a +Y normal and white. One that is present must have an element
        // for each position.
        auto optional = [&](const char* name, int width, std::vector<float>& out) {
            const int a = attribute(name);
            if (a < 0) return true;
            if (!reader.Read(a, width, out, what + " " + name)) return false;
            return out.size() == count * width || reader.Fail(what + " " + name + ": count differs from POSITION");
        };
        if (!optional("NORMAL", 3, normals) || !optional("TEXCOORD_0", 2, uvs) || !optional("JOINTS_0", 4, joints) ||
            !optional("WEIGHTS_0", 4, weights))
            return false;
        if (attribute("COLOR_0") >= 0) {
            const int width = tinygltf::GetNumComponentsInType(reader.gltf.accessors[attribute("COLOR_0")].type);
            if (width != 3 && width != 4) return reader.Fail(what + " COLOR_0: wrong element type");
            if (!optional("COLOR_0", width, colors)) return false;
            // RGB colours get an alpha of 1, because the vertex loop below reads four numbers per
            // vertex.
            if (width == 3) {
                std::vector<float> rgba;
                for (size_t i = 0; i < count; ++i) rgba.insert(rgba.end(), {colors[i * 3], colors[i * 3 + 1], colors[i * 3 + 2], 1.0f});
                colors.swap(rgba);
            }
        }
        // Each primitive counts its vertices from 0 while the mesh holds them all in one array.
        // After a primitive of 24 vertices, index 0 of the next one becomes 24.
        const auto base = static_cast<uint32_t>(data.Vertices.size());
        for (size_t i = 0; i < count; ++i) {
            Vertex v;
            v.Position = Mirror(glm::vec3(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]));
            if (!normals.empty()) v.Normal = Mirror(glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]));
            if (!colors.empty()) v.Color = glm::vec4(colors[i * 4], colors[i * 4 + 1], colors[i * 4 + 2], colors[i * 4 + 3]);
            if (!uvs.empty()) v.Uv = glm::vec2(uvs[i * 2], uvs[i * 2 + 1]);
            // Capped before narrowing, because converting a float past 65535 to 16 bits is
            // undefined. Once the mesh has bind matrices, Validate refuses such a joint.
            if (!joints.empty())
                for (int j = 0; j < 4; ++j) v.Joints[j] = static_cast<uint16_t>(std::min(joints[i * 4 + j], 65535.0f));
            if (!weights.empty()) v.Weights = glm::vec4(weights[i * 4], weights[i * 4 + 1], weights[i * 4 + 2], weights[i * 4 + 3]);
            data.Vertices.push_back(v);
        }
        std::vector<uint32_t> indices;
        if (p.indices >= 0) {
            if (!reader.ReadIndices(p.indices, count, indices, what + " indices")) return false;
        } else {
            // Without an index list the vertices form triangles in the order they come.
            for (size_t i = 0; i < count; ++i) indices.push_back(static_cast<uint32_t>(i));
        }
        if (indices.size() % 3 != 0) return reader.Fail(what + ": index count is not whole triangles");
        // Recorded before the indices are appended, while the current size is still the sub-mesh's
        // start. With base 24, the triangle 0, 1, 2 is then stored as 24, 26, 25.
        data.SubMeshes.push_back({static_cast<uint32_t>(data.Indices.size()), static_cast<uint32_t>(indices.size())});
        // The mirror turns the winding round; swapping two corners turns it back.
        for (size_t i = 0; i < indices.size(); i += 3)
            data.Indices.insert(data.Indices.end(), {base + indices[i], base + indices[i + 2], base + indices[i + 1]});
        materials.push_back(BuildMaterial(reader.gltf, p.material, textures));
    }
    model.Meshes.push_back(std::make_shared<Mesh>(gm.name, std::move(data)));
    model.MeshMaterials.push_back(std::move(materials));
    return true;
}

// An absent translation or scale arrives as an empty list and takes the fallback.
glm::vec3 Vec3(const std::vector<double>& v, glm::vec3 fallback) {
    return v.size() == 3 ? glm::vec3(v[0], v[1], v[2]) : fallback;
}

}  // namespace

// On failure returns null, drops the partly built model and, when error is given, writes the
// file's path and the reason to it.
ModelRef LoadModel(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> ModelRef {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    };
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string err, warn;
    const bool binary = file.extension() == ".glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&gltf, &err, &warn, file.string())
                           : loader.LoadASCIIFromFile(&gltf, &err, &warn, file.string());
    if (!ok) return fail(err.empty() ? "not a glTF file" : err);

    auto model = std::make_shared<Model>();
    model->Name = file.stem().string();
    Reader reader{gltf, {}};
    std::vector<TextureRef> textures = BuildTextures(gltf);
    for (const tinygltf::Mesh& mesh : gltf.meshes) {
        if (!BuildMesh(reader, mesh, textures, *model)) return fail(reader.error);
        // No mesh has bind matrices yet, so joints go unchecked here; the skin loop validates
        // again once they are known.
        std::string problem = model->Meshes.back()->Data().Validate();
        if (!problem.empty()) return fail("mesh " + mesh.name + ": " + problem);
    }

    // Nodes in an order where parents come first; a node reached twice (a
    // cycle or a shared child) is refused.
    const int nodeCount = static_cast<int>(gltf.nodes.size());
    // The parent of each node by its number in the file, -1 for a root.
    std::vector<int> parentOf(nodeCount, -1);
    for (int n = 0; n < nodeCount; ++n)
        for (int child : gltf.nodes[n].children) {
            if (child < 0 || child >= nodeCount || parentOf[child] != -1 || child == n)
                return fail("node " + std::to_string(n) + ": bad child");
            parentOf[child] = n;
        }
    std::vector<int> newIndex(nodeCount, -1);
    std::vector<int> stack;
    // Pushed in reverse so that the lowest root is popped first; children are pushed the same way
    // below. With node 0 holding 1 and 2, and 3 a second root, the order is 0, 1, 2, 3.
    for (int n = nodeCount - 1; n >= 0; --n)
        if (parentOf[n] == -1) stack.push_back(n);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        const tinygltf::Node& gn = gltf.nodes[n];
        ModelNode node;
        node.Name = gn.name;
        // A node is pushed only after its parent was placed, so the parent's new index is already
        // known.
        node.Parent = parentOf[n] >= 0 ? newIndex[parentOf[n]] : -1;
        if (gn.matrix.size() == 16) return fail("node " + gn.name + ": matrices are not supported, use TRS");
        node.Position = Mirror(Vec3(gn.translation, glm::vec3(0.0f)));
        // glTF stores x, y, z, w, so element 3 goes first here. Without a rotation the node keeps
        // its default.
        if (gn.rotation.size() == 4)
            node.Rotation = Mirror(glm::normalize(glm::quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                                            static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]))));
        // Not mirrored: the two sign changes along X cancel out for a scale.
        node.Scale = Vec3(gn.scale, glm::vec3(1.0f));
        // -1 means no mesh or no skin; it passes these checks and is kept as it is.
        if (gn.mesh >= static_cast<int>(model->Meshes.size())) return fail("node " + gn.name + ": no such mesh");
        if (gn.skin >= static_cast<int>(gltf.skins.size())) return fail("node " + gn.name + ": no such skin");
        node.Mesh = gn.mesh;
        node.Skin = gn.skin;
        newIndex[n] = static_cast<int>(model->Nodes.size());
        model->Nodes.push_back(node);
        for (auto it = gn.children.rbegin(); it != gn.children.rend(); ++it) stack.push_back(*it);
    }
    // Nodes in a cycle all have a parent, so no root leads to them and they are never visited: 0
    // holding 1 and 1 holding 0 leaves the list empty, against a count of 2.
    if (static_cast<int>(model->Nodes.size()) != nodeCount) return fail("the node tree has a cycle");

    for (const tinygltf::Skin& gs : gltf.skins) {
        ModelSkin skin;
        for (int j : gs.joints) {
            if (j < 0 || j >= nodeCount) return fail("skin " + gs.name + ": no such joint");
            // Joints are stored by place in Nodes, not by number in the file. The count check
            // above guarantees that each node has a new index.
            skin.Joints.push_back(newIndex[j]);
        }
        model->Skins.push_back(skin);
        // The bind matrices belong to the meshes drawn with this skin.
        std::vector<float> matrices;
        if (gs.inverseBindMatrices >= 0 && !reader.Read(gs.inverseBindMatrices, 16, matrices, "skin " + gs.name))
            return fail(reader.error);
        if (gs.inverseBindMatrices >= 0 && matrices.size() != gs.joints.size() * 16)
            return fail("skin " + gs.name + ": bind matrix count differs from the joints");
        // A skin without bind matrices uses the identity for each joint.
        std::vector<glm::mat4> binds(gs.joints.size(), glm::mat4(1.0f));
        for (size_t j = 0; j < binds.size() && !matrices.empty(); ++j) {
            glm::mat4 m;
            // glTF and glm both store matrices column by column, so the 16 floats copy straight
            // across.
            std::memcpy(&m[0][0], &matrices[j * 16], sizeof(float) * 16);
            binds[j] = Mirror(m);
        }
        // One skin is added per pass, so this equals the skin's number in the file, which is what
        // the nodes refer to.
        const int skinIndex = static_cast<int>(model->Skins.size()) - 1;
        for (const ModelNode& node : model->Nodes) {
            if (node.Skin != skinIndex || node.Mesh < 0) continue;
            // Works on a copy, since a mesh exposes its data read-only; SetData puts the result
            // back. With 2 joints in the skin, a vertex that names joint 2 is refused.
            MeshData data = model->Meshes[node.Mesh]->Data();
            data.InverseBindMatrices = binds;
            std::string problem = data.Validate();
            if (!problem.empty()) return fail("skin " + gs.name + ": " + problem);
            model->Meshes[node.Mesh]->SetData(std::move(data));
        }
    }
    return model;
}

// Creates one object named after the model, with the nodes' objects below it, and returns it; a
// model without nodes creates nothing and returns null. The object pointers gathered on the way
// are used until the end, so objects must not move while more are created.
engine::GameObject* InstantiateModel(engine::World& world, const Model& model, engine::Transform* parent) {
    if (model.Nodes.empty()) return nullptr;
    engine::GameObject& root = world.CreateGameObject(model.Name, parent);
    std::vector<engine::GameObject*> objects;
    for (const ModelNode& node : model.Nodes) {
        // Parents come first in Nodes, so the parent's object already exists.
        engine::Transform* up = node.Parent >= 0 ? &objects[node.Parent]->GetTransform() : &root.GetTransform();
        engine::GameObject& object = world.CreateGameObject(node.Name, up);
        object.GetTransform().SetLocalPosition(node.Position);
        object.GetTransform().SetLocalRotation(node.Rotation);
        object.GetTransform().SetLocalScale(node.Scale);
        objects.push_back(&object);
    }
    // A second pass, because a bone may come later in the list than the mesh it bends.
    for (size_t n = 0; n < model.Nodes.size(); ++n) {
        const ModelNode& node = model.Nodes[n];
        if (node.Mesh < 0) continue;
        if (node.Skin >= 0) {
            auto& skinned = objects[n]->AddComponent<SkinnedMeshRenderer>();
            // The mesh and its materials are shared by all copies of the model; a renderer that
            // wants to change a material takes its own through OwnMaterial.
            skinned.Mesh = model.Meshes[node.Mesh];
            skinned.Materials = model.MeshMaterials[node.Mesh];
            for (int j : model.Skins[node.Skin].Joints)
                skinned.Bones.emplace_back(&objects[j]->GetTransform());
        } else {
            objects[n]->AddComponent<MeshRenderer>(model.Meshes[node.Mesh], model.MeshMaterials[node.Mesh]);
        }
    }
    return &root;
}

// Looks at the disk and not at the cache, and does not open the file, so Get can still return null
// for a name found here.
bool ModelLibrary::Has(const std::string& name) const {
    return std::filesystem::exists(_folder / (name + ".glb")) || std::filesystem::exists(_folder / (name + ".gltf"));
}

// Loads a model on the first request and returns the same shared one afterwards.
ModelRef ModelLibrary::Get(const std::string& name) {
    if (auto it = _cache.find(name); it != _cache.end()) return it->second;
    ModelRef model;
    // A name is a path below the folder, never a way out of it.
    if (!IsLibraryName(name)) {
        Log::Error("Model name refused: " + name);
    } else {
        std::filesystem::path file = _folder / (name + ".glb");
        // A .glb is preferred. When neither file exists, the load fails on the .gltf path and that
        // is what the log shows.
        if (!std::filesystem::exists(file)) file = _folder / (name + ".gltf");
        std::string error;
        model = LoadModel(file, &error);
        if (!model) Log::Error("Model " + name + " not loaded: " + error);
    }
    // Failures are stored as null too, so a bad name is logged once and not tried again by this
    // library.
    _cache.emplace(name, model);
    return model;
}

}  // namespace engine::render
