/*
 * Checks the way from model and texture files to objects in a world, and what is refused on it.
 * The loading tests build a one-triangle glTF document in memory, damage it where a refusal is
 * wanted, write it to a temporary file and load that; the fixture removes the files afterwards.
 * The library tests look at names, folder limits and reuse. The last test walks the shipped
 * catalogue and models instead, so it needs the assets folder named by CLANQOR_ASSETS_DIR.
 */
#include "engine/render/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture_library.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Turns every three bytes into four digits and pads the last group with '='. The 44 bytes of the
// triangle below make 15 groups, so 60 characters; the last group holds two bytes and ends in one
// '='.
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes are packed into 24 bits. The two size checks keep the reads inside the
        // vector and leave absent bytes as zero bits.
        uint32_t n = bytes[i] << 16;
        if (i + 1 < bytes.size()) n |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// One triangle in glTF's space at x = +1..+2, counter-clockwise seen from +Z.
json TriangleDocument() {
    const float positions[9] = {1, 0, 0, 2, 0, 0, 1, 1, 0};
    // The document's index view covers only the first three values, 6 of these 8 bytes. The fourth
    // is reached only when a case widens both the view and the accessor.
    const uint16_t indices[4] = {0, 1, 2, 0};
    // 36 bytes of positions followed by 8 of indices: the offsets and lengths in the buffer views
    // below depend on this layout. The values are copied in the machine's own byte order, while
    // glTF asks for little-endian.
    std::vector<uint8_t> bytes(sizeof positions + sizeof indices);
    std::memcpy(bytes.data(), positions, sizeof positions);
    std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
    // Nested braces turn into an object when each element is a pair that starts with a string.
    // json::array says outright where a list is meant.
    return json{
        {"asset", {{"version", "2.0"}}},
        {"nodes", json::array({{{"name", "tri"}, {"mesh", 0}, {"translation", {3, 0, 0}}}})},
        {"meshes", json::array({{{"name", "tri"},
                                 {"primitives", json::array({{{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"material", 0}}})}}})},
        {"materials", json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}},
                                    {"extras", {{"shader", "Unlit"}}}}})},
        {"accessors", json::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
                                    {"min", {1, 0, 0}}, {"max", {2, 1, 0}}},
                                   {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}})},
        {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                     {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}})},
        {"buffers", json::array({{{"byteLength", bytes.size()},
                                  {"uri", "data:application/octet-stream;base64," + Base64(bytes)}}})},
    };
}

class ModelFileTest : public ::testing::Test {
protected:
    // The process id keeps test runs going on at the same time apart. Within one process the same
    // name is written over, which suits the cases that load one document after another.
    fs::path Write(const json& document, const std::string& name = "model.gltf") {
        fs::path file = fs::temp_directory_path() / ("clanqor_model_test_" + std::to_string(::getpid()) + "_" + name);
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before anyone loads it.
        std::ofstream(file) << document.dump();
        written.push_back(file);
        return file;
    }
    ~ModelFileTest() override {
        // A path may be listed several times; removing a file that is already gone just returns
        // false.
        for (const fs::path& f : written) fs::remove(f);
    }
    std::vector<fs::path> written;
};

TEST_F(ModelFileTest, GltfComesInMirroredWithItsWindingKept) {
    std::string error;
    engine::render::ModelRef model = engine::render::LoadModel(Write(TriangleDocument()), &error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->Meshes.size(), 1u);
    const auto& data = model->Meshes[0]->Data();
    ASSERT_EQ(data.Vertices.size(), 3u);
    // The import negates x: the vertex at 2 comes in at -2, and the node's translation of 3
    // becomes -3.
    EXPECT_EQ(data.Vertices[1].Position, glm::vec3(-2, 0, 0));
    EXPECT_EQ(model->Nodes[0].Position, glm::vec3(-3, 0, 0));
    // Counter-clockwise from glTF's front (+Z, facing the viewer at +Z) is
    // clockwise from our front: the cross product points to +Z.
    const glm::vec3 a = data.Vertices[data.Indices[0]].Position, b = data.Vertices[data.Indices[1]].Position,
                    c = data.Vertices[data.Indices[2]].Position;
    // Mirroring alone would turn the triangle over: (-1,0,0), (-2,0,0), (-1,1,0) in that order
    // give z = -1. Only with two indices swapped as well does it come out as +1.
    EXPECT_GT(glm::cross(b - a, c - a).z, 0.0f);
    const auto& material = *model->MeshMaterials[0][0];
    // The base colour factor arrives as "_Color", and the shader name comes from the material's
    // extras.
    EXPECT_EQ(material.GetColor("_Color"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(material.ShaderName(), "Unlit");

    engine::ManualClock clock;
    engine::World world(clock, 1);
    engine::GameObject* root = engine::render::InstantiateModel(world, *model);
    ASSERT_NE(root, nullptr);
    // The file's nodes hang below the returned root under their own names.
    engine::Transform* node = root->GetTransform().Find("tri");
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->GetGameObject().GetComponent<engine::render::MeshRenderer>(), nullptr);
}

TEST_F(ModelFileTest, BrokenFilesAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
    };
    // Each case breaks one rule of the document. For example, 300 positions of 12 bytes need 3600
    // where the view has 36, and a view of 36 bytes moved to offset 40 ends at 76 in a buffer of
    // 44.
    const Case cases[] = {
        {"accessor past its buffer", [](json& d) { d["accessors"][0]["count"] = 300; }},
        {"index past the vertices", [](json& d) { d["accessors"][1]["count"] = 4; d["bufferViews"][1]["byteLength"] = 8; }},
        {"view past the buffer", [](json& d) { d["bufferViews"][0]["byteOffset"] = 40; }},
        {"not triangles", [](json& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; }},
        {"positions of the wrong type", [](json& d) { d["accessors"][0]["type"] = "VEC2"; }},
        {"node cycle", [](json& d) {
             // Node 0 gets child 1 and node 1 gets child 0, so a loader that simply followed
             // children would never finish.
             d["nodes"][0]["children"] = {1};
             d["nodes"].push_back({{"name", "loop"}, {"children", {0}}});
         }},
        {"no such mesh", [](json& d) { d["nodes"][0]["mesh"] = 4; }},
    };
    for (const Case& c : cases) {
        json document = TriangleDocument();
        c.spoil(document);
        std::string error;
        EXPECT_EQ(engine::render::LoadModel(Write(document), &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    // This is neither a binary container nor a glTF document, and the message has to name the
    // file.
    EXPECT_EQ(engine::render::LoadModel(Write(json::object({{"x", 1}}), "junk.glb"), &error), nullptr);
    EXPECT_NE(error.find("junk.glb"), std::string::npos);
}

TEST(ModelLibraryTest, NamesStayInsideTheFolder) {
    engine::render::ModelLibrary library(fs::path(CLANQOR_ASSETS_DIR) / "models");
    // A name that climbs out of the folder and an absolute path are both answered with null, just
    // like the plain missing name after them.
    EXPECT_EQ(library.Get("../catalogue/bodies"), nullptr);
    EXPECT_EQ(library.Get("/etc/passwd"), nullptr);
    EXPECT_EQ(library.Get("parts/body/none_99"), nullptr);
    EXPECT_NE(library.Get("props/booster_box"), nullptr);
    // Compares pointers, not contents: the second request has to return the same model.
    EXPECT_EQ(library.Get("props/booster_box"), library.Get("props/booster_box"));  // read once
}

TEST_F(ModelFileTest, TexturesByNameAreReadOnceAndStayInsideTheFolder) {
    const fs::path folder = fs::temp_directory_path() / ("clanqor_textures_" + std::to_string(::getpid()));
    fs::create_directories(folder / "atlas");
    // Two pixels of four bytes each, written before the library is asked for them.
    ASSERT_TRUE(engine::render::SavePng({2, 1, {255, 0, 0, 255, 0, 0, 255, 128}}, folder / "atlas" / "page_0.png"));
    engine::render::TextureLibrary library(folder);
    engine::render::TextureRef page = library.Get("atlas/page_0");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Width(), 2);
    // The name works with its extension too.
    EXPECT_EQ(library.Get("atlas/page_0.png")->Height(), 1);
    fs::remove_all(folder);
    // The folder is gone, so only a texture kept in memory can still be returned.
    EXPECT_EQ(library.Get("atlas/page_0"), page);  // from memory now
    EXPECT_EQ(library.Get("../page_0"), nullptr);
    EXPECT_EQ(library.Get("missing"), nullptr);
    auto swap = engine::render::Texture::Solid("swap", {1, 2, 3, 4});
    // An added texture needs no file and is found under the name it was given.
    library.Add("vorpel/swap", swap);
    EXPECT_EQ(library.Get("vorpel/swap"), swap);
}

// Every part the catalogue names has a model, and every shipped model loads
// and faces outwards (the renderer culls back faces).
TEST(ShippedModelsTest, EveryCataloguePartHasAModelThatLoadsAndFacesOut) {
    const fs::path assets(CLANQOR_ASSETS_DIR);
    std::set<std::string> prefabs;
    // A std::function because the lambda calls itself, which it can do only through a variable it
    // captures by reference.
    std::function<void(const json&)> walk = [&](const json& value) {
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                // rfind with position 0 tests for a prefix. Other kinds of prefab are left out,
                // and the walk still goes down into every value.
                if (it.key() == "Prefab" && it->is_string() && it->get<std::string>().rfind("parts/", 0) == 0)
                    prefabs.insert(it->get<std::string>());
                walk(*it);
            }
        } else if (value.is_array()) {
            for (const json& item : value) walk(item);
        }
    };
    for (const auto& entry : fs::directory_iterator(assets / "catalogue"))
        if (entry.path().extension() == ".json") walk(json::parse(std::ifstream(entry.path())));
    // Guards against an empty pass: had the walk found nothing, the loop over the prefabs would
    // check nothing and succeed.
    ASSERT_GT(prefabs.size(), 100u);
    engine::render::ModelLibrary library(assets / "models");
    for (const std::string& prefab : prefabs) EXPECT_TRUE(library.Has(prefab)) << prefab;

    int models = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assets / "models")) {
        if (entry.path().extension() != ".glb") continue;
        ++models;
        std::string error;
        engine::render::ModelRef model = engine::render::LoadModel(entry.path(), &error);
        ASSERT_NE(model, nullptr) << error;
        for (const auto& mesh : model->Meshes) {
            const auto& d = mesh->Data();
            ASSERT_FALSE(d.Indices.empty()) << entry.path();
            int inward = 0;
            for (size_t i = 0; i < d.Indices.size(); i += 3) {
                const auto& a = d.Vertices[d.Indices[i]];
                const auto& b = d.Vertices[d.Indices[i + 1]];
                const auto& c = d.Vertices[d.Indices[i + 2]];
                // The comparison adds 1 for each triangle whose winding points against the normal
                // of its first corner. Triangles without area give 0 and are not counted.
                inward += glm::dot(glm::cross(b.Position - a.Position, c.Position - a.Position), a.Normal) < 0.0f;
            }
            EXPECT_EQ(inward, 0) << entry.path();
        }
    }
    // The folder also holds models that are not parts, such as the props, so there must be more
    // files than part names.
    EXPECT_GT(models, static_cast<int>(prefabs.size()));
}

}  // namespace
