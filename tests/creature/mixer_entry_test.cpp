// The mixer entry's steps on small resource folders of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "creature/mixer.h"
#include "engine/core/log.h"

namespace creature {
namespace {

namespace fs = std::filesystem;

// The left padding is half of what the identifier lacks to six characters, rounded up: "5" lacks
// five and gets three spaces, "123" lacks three and gets two. From six characters on the text
// comes back unchanged.
TEST(Vorpel2dBuilder, ShortIdentifiersArePaddedTowardsTheMiddle) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "   "},       {"5", "   5"},       {"42", "  42"},       {"123", "  123"},
        {"1234", " 1234"}, {"12345", " 12345"}, {"123456", "123456"}, {"1234567", "1234567"},
    };
    for (const auto& [id, padded] : cases) {
        EXPECT_EQ(Vorpel2dBuilder::PadVorpelId(id), padded) << id;
    }
}

TEST(MixerEntry, MaterialsTextThroughTheShaderRegistry) {
    ShaderRegistry shaders;
    shaders.Register("Vorpel/Splat");
    {
        engine::LogCapture log;
        MaterialMap m = MixerEntry::LoadVorpelMaterials(
            R"({"version": 2, "items": [{"name": "default", "shaderName": "Vorpel/Splat"},
                                        {"name": "graphic", "shaderName": "Vorpel/Missing"}]})",
            shaders);
        // The "graphic" item names a shader that was not registered, so it is dropped with a log
        // line while "default" still loads.
        ASSERT_EQ(m.size(), 1U);
        EXPECT_EQ(m.at("default")->shaderName, "Vorpel/Splat");
        // The text gives neither a render queue nor an instancing flag, so 3000 and false are what
        // an item gets without them.
        EXPECT_EQ(m.at("default")->renderQueue, 3000);
        EXPECT_FALSE(m.at("default")->gpuInstancing);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Shader Vorpel/Missing not found"}));
    }
    // These texts are valid JSON but no version 2 list: version 1, no version, an array as root,
    // the version as a string. They give an empty map without throwing. The first one uses a
    // registered shader, so its version alone empties the result.
    for (const char* empty :
         {R"({"version": 1, "items": [{"name": "default", "shaderName": "Vorpel/Splat"}]})",
          R"({"items": []})", R"([1, 2])", R"({"version": "2"})"}) {
        EXPECT_TRUE(MixerEntry::LoadVorpelMaterials(empty, shaders).empty()) << empty;
    }
    EXPECT_THROW(MixerEntry::LoadVorpelMaterials("{", shaders), std::runtime_error);
    // Two items of the same name end the load instead of one replacing the other.
    EXPECT_THROW(MixerEntry::LoadVorpelMaterials(
                     R"({"version": 2, "items": [{"name": "a", "shaderName": "Vorpel/Splat"},
                                                 {"name": "a", "shaderName": "Vorpel/Splat"}]})",
                     shaders),
                 std::runtime_error);
}

TEST(VorpelMixerMaterials, PagesAndTheirFiveTextures) {
    // Page lines are found with \r\n as well as \n line ends. The ".png" is taken out where it
    // stands and the rest of the line is kept.
    EXPECT_EQ(PageNamesOf("\r\np-1.png\r\nsize: 8,8\r\nr\n\nnotes.png and more\nx\n"),
              (std::vector<std::string>{"p-1", "notes and more"}));

    SplatAtlasStuff stuff;
    stuff.tag = "atlas-single";
    stuff.atlasAssetText =
        "\np-1.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 4, 4\n\np-2.png\nsize: 8,8\nq\n  xy: 0, 0\n  size: 4, "
        "4\n";
    auto swap = std::make_shared<Texture>(Texture{"swap", {}, 256, 10});
    for (const char* page : {"p-1", "p-2"}) {
        std::string p = page;
        stuff.textures["[" + p + "]_MainTex"] = std::make_shared<Texture>(Texture{p, {}, 8, 8});
        stuff.textures["[" + p + "]_LineTex"] = std::make_shared<Texture>(Texture{p + "_line", {}, 8, 8});
        stuff.textures["[" + p + "]_Splat0Tex"] = nullptr;  // a page image that was missing
        stuff.textures["[" + p + "]_Splat1Tex"] = std::make_shared<Texture>(Texture{p + "_splat1", {}, 8, 8});
        stuff.textures["[" + p + "]_SwapTex"] = swap;
    }
    // The page prefix keeps the keys of the two pages apart: two pages times five textures make
    // ten entries, null ones included.
    EXPECT_EQ(stuff.textures.size(), 10U);
    Material base;
    base.name = "default";
    base.shaderName = "Vorpel/Splat";
    auto materials = VorpelMixerMaterials::LoadMaterials(stuff, base);
    ASSERT_EQ(materials.size(), 2U);
    EXPECT_EQ(materials[1]->MainTexture()->name, "p-2");
    EXPECT_EQ(materials[1]->textures.at("_LineTex")->name, "p-2_line");
    EXPECT_EQ(materials[1]->textures.at("_SwapTex"), swap);
    // at() throws on a missing key, so this also demands that the null texture is stored under its
    // bare name and not left out.
    EXPECT_EQ(materials[1]->textures.at("_Splat0Tex"), nullptr);
    EXPECT_EQ(materials[1]->textures.count("[p-1]_MainTex"), 1U);  // other pages keep their prefix
    auto atlas = VorpelMixerMaterials::LoadAtlas(stuff, base);
    ASSERT_EQ(atlas->pageMaterials.size(), 2U);
    EXPECT_EQ(atlas->MaterialFor(atlas->atlas.Pages()[1].get())->MainTexture()->name, "p-2");

    VorpelMixerMaterials installed;
    // With an empty base map there is no "default" material to build from, and the install throws.
    // GetStuff must then still answer null, so a failed install leaves no entry behind.
    EXPECT_THROW(installed.InstallStuff(VorpelFormType::Normal, stuff, nullptr, nullptr, nullptr, {}),
                 std::runtime_error);
    EXPECT_EQ(installed.GetStuff(VorpelFormType::Normal), nullptr);
    MaterialMap bases;
    bases["default"] = std::make_shared<Material>(base);
    Material graphic = base;
    graphic.name = "graphic";
    bases["graphic"] = std::make_shared<Material>(graphic);
    installed.InstallStuff(VorpelFormType::Normal, stuff, nullptr, nullptr, nullptr, bases);
    const auto* s = installed.GetStuff(VorpelFormType::Normal);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(installed.GetFullSplatAtlasAsset(VorpelFormType::Normal),
              installed.GetSingleSplatAtlasAsset(VorpelFormType::Normal));
    ASSERT_EQ(s->sampleGraphicMaterials.size(), 2U);
    EXPECT_EQ(s->sampleGraphicMaterial, s->sampleGraphicMaterials[0]);
    EXPECT_EQ(s->sampleGraphicMaterials[1]->MainTexture()->name, "p-2");  // one per page
}

// A resource folder with the given files (path under the folder to text).
class Folder {
public:
    explicit Folder(const std::map<std::string, std::string>& files) {
        // The running test's name is part of the path, so two Folder objects alive in one test
        // would share a root and the second would wipe the first. current_test_info() is null
        // outside a running test, so a Folder has to be made inside one.
        root = fs::temp_directory_path() /
               ("clanqor-mixer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        for (const auto& [path, text] : files) {
            // ofstream does not create directories, so the parents must exist first. The temporary
            // stream closes at the end of its statement, which writes the text out before the test
            // reads it.
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
    }
    ~Folder() { fs::remove_all(root); }
    fs::path root;
};

TEST(MixerEntry, InitRunsOnceAndAFailureLeavesNoBuilder) {
    ShaderRegistry shaders;
    shaders.Register("Vorpel/Splat");
    const std::string stuff = "vorpel-2d-v3-stuff/";
    Folder folder({{stuff + "vorpel-2d-v3-stuff-genes.json",
                    R"({"version": 2, "items": {"colors": [], "bodies": [], "parts": []}})"},
                   {stuff + "vorpel-2d-v3-stuff-samples.json", R"({"version": 1, "items": {}})"},
                   {stuff + "vorpel-2d-v3-stuff-animations.json",
                    R"({"version": 1, "items": {"header": [], "animations": {}}})"},
                   {stuff + "vorpel-2d-v3-stuff-materials.json", R"({"version": 1, "items": []})"},
                   {stuff + "atlas-single/vorpel-2d-v3-stuff.atlas.txt", "\np.png\nsize: 4,4\n"}});
    MixerEntry entry(ResourceFolder(folder.root), shaders);
    {
        engine::LogCapture log;
        EXPECT_EQ(entry.Builder(), nullptr);
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"Mixer is not initialzed. Please call Mixer.Init() first!"}));
    }
    engine::LogCapture log;
    entry.Init();  // materials of version 1: no "default", so the install fails
    // The flag is set although the install failed: it tells that Init has run, not that a builder
    // exists.
    EXPECT_TRUE(entry.initialized());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1U);
    entry.Init();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1U);  // not tried again
    EXPECT_EQ(entry.Builder(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0U);
}

TEST(MixerEntry, AtlasPageNamesThatLeaveTheFolderAreRefused) {
    ShaderRegistry shaders;
    const std::string stuff = "vorpel-2d-v3-stuff/";
    // Page names come from the atlas text and lead to image files. "../secret" climbs out of the
    // folder, "a/b" goes one level down, and "a\\b" holds one backslash, which separates
    // directories on Windows.
    for (const char* page : {"../secret", "a/b", "a\\b"}) {
        Folder folder(std::map<std::string, std::string>{
            {stuff + "atlas-single/vorpel-2d-v3-stuff.atlas.txt", "\n" + std::string(page) + ".png\n"}});
        MixerEntry entry(ResourceFolder(folder.root), shaders);
        EXPECT_THROW(entry.LoadVorpelAtlasStuff(), std::runtime_error) << page;
    }
    // An ordinary page name throws too when the folder holds the atlas text but no page.png.
    Folder missing(std::map<std::string, std::string>{
        {stuff + "atlas-single/vorpel-2d-v3-stuff.atlas.txt", "\npage.png\n"}});
    EXPECT_THROW(MixerEntry(ResourceFolder(missing.root), shaders).LoadVorpelAtlasStuff(),
                 std::runtime_error);
}

}  // namespace
}  // namespace creature
