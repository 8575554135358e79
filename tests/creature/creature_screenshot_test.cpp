// Creatures drawn by the client's renderer on SDL's offscreen driver with Mesa's software
// renderer, checked by what the pictures show: a grid of the catalogue's creatures playing their
// idle animation, and a creature shown in an interface widget.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "creature/mixer.h"
#include "creature/skeleton_components.h"
#include "creature/view/creature_renderer.h"
#include "creature/view/creature_shaders.h"
#include "creature/view/creature_ui_spot.h"
#include "creature/view/pilot_models.h"
#include "creature/vorpel_builder_controller.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/model.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_library.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_context.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/widgets.h"
#include "tests/creature/creature_model_sets.h"

namespace creature::view {
namespace {

using engine::render::Image;
using engine::render::Rgba8;

// Draws real frames into a hidden window and judges them by counting pixels, not by comparing them
// with stored pictures. The fixture shares the window, renderer, textures and materials across the
// suite, while each test gets its own clock, world and interface screen. A test fills the world,
// calls `Frame` to advance time, draw and read the pixels back, and then measures rectangles of
// the picture. `Measure` tells drawn pixels from a background colour and `Difference` compares two
// pictures. The tests cover the tinting shader, a grid of animated creatures, a creature inside a
// widget and the 3D pilot.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kColumns = 6;
constexpr int kRows = 3;
// Serves both as the camera's clear colour and as the background given to `Measure`. The two must
// match, or the empty scene would count as drawn.
const glm::vec4 kClear{0.10f, 0.10f, 0.12f, 1.0f};

struct Genes {
    std::string id, genes;
};

using creature::testing::BodiesDb;
using creature::testing::PartsDb;

// T's members are matched to JSON keys of the same name, so renaming a field in the model sets
// breaks the reading. A missing file or key throws and fails the test.
template <class T>
T CatalogueSet(const std::string& file) {
    std::ifstream in(std::string(CLANQOR_ASSETS_DIR) + "/catalogue/" + file);
    return nlohmann::json::parse(in).get<T>();
}

// Flattens the race groups into one list in file order. Tests pick creatures by position, so
// reordering the catalogue changes which ones they draw.
std::vector<Genes> CatalogueCreatures() {
    std::ifstream file(std::string(CLANQOR_ASSETS_DIR) + "/catalogue/vorpels.json");
    auto catalogue = nlohmann::json::parse(file);
    std::vector<Genes> out;
    for (const auto& group : catalogue.at("VorpelsByRace"))
        for (const auto& vorpel : group.at("Vorpel"))
            out.push_back({vorpel.at("TessikId").get<std::string>(), vorpel.at("Gene").get<std::string>()});
    return out;
}

// Pixels of a rectangle that are not the clear colour, and their mean colour and saturation.
struct Region {
    int drawn = 0;
    // In channel units of 0 to 255, and black when nothing was drawn.
    glm::vec3 mean{0.0f};
    double tinted = 0;  // share of drawn pixels that are not grey
};

// The rectangle excludes its right and bottom edges and is clipped to the image. A pixel is
// background when its colour lies within 12 units of it: against `kClear`, about (25, 25, 31), a
// pixel of (30, 30, 34) is some 7 away and is skipped.
Region Measure(const Image& image, int x0, int y0, int x1, int y1, const glm::vec4& background) {
    Region r;
    for (int y = std::max(0, y0); y < std::min(y1, image.Height); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, image.Width); ++x) {
            Rgba8 p = image.At(x, y);
            glm::vec3 c(p.R, p.G, p.B);
            if (glm::length(c - glm::vec3(background) * 255.0f) < 12.0f)
                continue;
            ++r.drawn;
            r.mean += c;
            // A pixel counts as tinted when its strongest and weakest channels differ by more than
            // 15: (120, 110, 100) does, (100, 100, 108) does not.
            const int hi = std::max({p.R, p.G, p.B}), lo = std::min({p.R, p.G, p.B});
            if (hi - lo > 15)
                r.tinted += 1;
        }
    // Up to here `mean` is a sum and `tinted` a count. An empty region keeps its zeros instead of
    // dividing by zero.
    if (r.drawn > 0) {
        r.mean /= static_cast<float>(r.drawn);
        r.tinted /= r.drawn;
    }
    return r;
}

// Mean change per channel over the whole rectangle, unchanged pixels included: if one pixel in ten
// changes by 30 in each channel, the result is 3. Clipping uses the size of `a` alone, so both
// pictures must be equally large.
double Difference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(y1, a.Height); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, a.Width); ++x) {
            Rgba8 p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.R - q.R) + std::abs(p.G - q.G) + std::abs(p.B - q.B);
            ++count;
        }
    return count ? sum / (3.0 * count) : 0.0;
}

// The static part is built once, in order of dependence, and the members afresh for each test, so
// no creature or camera carries over from one test to the next.
class CreatureScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come before the window is made, since SDL picks its video driver when video starts.
        // The last argument overrides a value already set outside.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::render::WindowSettings settings;
        settings.Width = kWidth;
        settings.Height = kHeight;
        settings.Hidden = true;
        settings.SwapInterval = 0;
        window = new engine::render::Window(settings);
        // Leaves the remaining pointers null. `SetUp` then fails each test with the window's own
        // error instead of letting it crash.
        if (!window->Ok())
            return;
        renderer = new engine::render::Renderer();
        names = new ShaderRegistry();
        // Fills `names`, which the mixer is given on the next line, so registering comes before
        // configuring, and configuring before Init.
        RegisterCreatureShaders(renderer->Shaders(), *names);
        Mixer::Configure(ResourceFolder(CREATURE_SAMPLES_ROOT), *names);
        Mixer::Init();
        textures = new engine::render::TextureLibrary(CREATURE_SAMPLES_ROOT);
        materials = new CreatureMaterials(*textures);
        ui = new engine::ui::UiContext(*window, engine::ui::DefaultFontFile(CLANQOR_ASSETS_DIR));
    }
    // Takes things down in reverse: materials refer to the textures, and the window goes last
    // because the others were made while it was open. After a failed start the null pointers are
    // simply skipped.
    static void TearDownTestSuite() {
        delete ui;
        delete materials;
        delete textures;
        delete renderer;
        delete window;
    }

    CreatureScreenshotTest() : world(clock, 3) {
        screen.Size = engine::ui::kReferenceSize;
        // The interface is drawn over the scene, so a filled background here would hide the
        // creatures.
        screen.Background = false;
    }

    // A failed ASSERT here keeps the test body from running, so tests can use the window and the
    // mixer's builder without checking them again.
    void SetUp() override {
        ASSERT_TRUE(window && window->Ok()) << (window ? window->Error() : "");
        ASSERT_NE(Mixer::Builder(), nullptr);
    }

    // A camera over the grid of creatures, whose cells are a world unit square.
    void GridCamera() {
        auto& eye = world.CreateGameObject("camera");
        eye.GetTransform().SetPosition({kColumns * 0.5f, kRows * 0.5f, -10.0f});
        camera = &eye.AddComponent<engine::render::Camera>();
        camera->Projection = engine::render::Projection::Orthographic;
        // Half the grid's height, 1.5, with the camera centred at the same height, so the three
        // rows fill the picture from bottom to top.
        camera->OrthographicSize = kRows * 0.5f;
        camera->ClearColor = kClear;
    }

    SkeletonAnimation& Spawn(const Genes& genes, glm::vec3 place) {
        auto& object = world.CreateGameObject(genes.id);
        object.GetTransform().SetPosition(place);
        auto& creature = object.AddComponent<SkeletonAnimation>();
        Vorpel2dBuilderResult result = Mixer::SpawnSkeletonAnimation(creature, genes.id, genes.genes, 0.004f);
        // A failed build is noted without stopping, so one run reports all the creatures that
        // fail. The animation is set only on a skeleton that was built.
        EXPECT_TRUE(result.Ok()) << genes.id << ": " << result.error.value_or("");
        if (result.Ok())
            creature.AnimationState()->SetAnimation(0, "action/idle/normal", true);
        AddCreatureRenderer(object, *materials);
        return creature;
    }

    // The only place where time moves, so a picture depends on the sum of the seconds passed in
    // and not on the speed of the machine. The world is updated first, then drawn, then covered by
    // the interface, and the pixels are read last so that they hold both.
    Image Frame(double seconds) {
        clock.Advance(seconds);
        world.Frame();
        renderer->Render(world, kWidth, kHeight);
        ui->BeginFrame();
        engine::ui::DrawScreen(screen, world.Time());
        ui->EndFrame();
        return engine::render::ReadPixels(kWidth, kHeight);
    }

    // Pictures go to a folder under the working directory for people to look at; no check reads
    // them back.
    static void Save(const Image& image, const std::string& name) {
        std::filesystem::create_directories("screenshots");
        engine::render::SavePng(image, std::filesystem::path("screenshots") / name);
    }

    static engine::render::Window* window;
    static engine::render::Renderer* renderer;
    static ShaderRegistry* names;
    static engine::render::TextureLibrary* textures;
    static CreatureMaterials* materials;
    static engine::ui::UiContext* ui;

    // Declared before the world, which is built on it, and so destroyed after it.
    engine::ManualClock clock;
    engine::World world;
    engine::ui::Panel screen;
    // Belongs to the world. It is null until a test sets up a camera.
    engine::render::Camera* camera = nullptr;
};

engine::render::Window* CreatureScreenshotTest::window = nullptr;
engine::render::Renderer* CreatureScreenshotTest::renderer = nullptr;
ShaderRegistry* CreatureScreenshotTest::names = nullptr;
engine::render::TextureLibrary* CreatureScreenshotTest::textures = nullptr;
CreatureMaterials* CreatureScreenshotTest::materials = nullptr;
engine::ui::UiContext* CreatureScreenshotTest::ui = nullptr;

// The shader's reading of the slot colour and the page textures, on one-colour textures: the
// swap row is the vertex red x 255, a shift (green x 255) of 2 makes the second band pair primary,
// _Splat0 picks the zone (red primary, green secondary, blue shaded), the outline covers the rest.
TEST_F(CreatureScreenshotTest, TheSplatShaderTintsByRowShiftAndZone) {
    GridCamera();
    // Black, so that a half-transparent quad comes out at exactly half its colour, as the alpha
    // case expects.
    camera->ClearColor = {0, 0, 0, 1};
    // Swap texture: three rows of four 64-pixel bands, each band of its own colour.
    auto band = [](int row, int b) {
        // Each row and band gets its own colour, so the result tells which texel was read: row 1,
        // band 2 is (150, 130, 100). With 3 rows and 4 bands no channel passes 255.
        return Rgba8{static_cast<uint8_t>(30 + 60 * b), static_cast<uint8_t>(40 + 90 * row),
                     static_cast<uint8_t>(200 - 50 * b), 255};
    };
    engine::render::Image swap{256, 3, {}};
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 256; ++x) {
            Rgba8 c = band(row, x / 64);
            swap.Pixels.insert(swap.Pixels.end(), {c.R, c.G, c.B, c.A});
        }
    auto solid = [](Rgba8 c) { return engine::render::Texture::Solid("solid", c); };
    // Row, shift and alpha travel in the vertex colour, while the zone, the shading and the
    // outline are each a texture of one colour.
    struct Case {
        const char* what;
        int row, shift;
        Rgba8 splat0, shade, line;
        float alpha;
        Rgba8 expected;
    };
    const Rgba8 white{255, 255, 255, 255}, none{0, 0, 0, 0};
    // Primary starts at band 0 and secondary at band 2. A shift of 2 swaps the two pairs, and the
    // shaded side adds 1. So secondary, shifted and shaded is band 0 + 1 = 1, and primary, shifted
    // and lit is band 2.
    const Case cases[] = {
        {"primary zone, row 1", 1, 0, {255, 0, 0, 255}, white, none, 1, band(1, 0)},
        {"primary zone, shifted", 1, 2, {255, 0, 0, 255}, white, none, 1, band(1, 2)},
        {"primary zone, shaded side", 2, 0, {255, 0, 255, 255}, white, none, 1, band(2, 1)},
        {"secondary zone", 2, 0, {0, 255, 0, 255}, white, none, 1, band(2, 2)},
        {"secondary zone, shifted and shaded", 1, 2, {0, 255, 255, 255}, white, none, 1, band(1, 1)},
        {"a row past the table takes the last", 9, 0, {255, 0, 0, 255}, white, none, 1, band(2, 0)},
        {"outside every zone the grey stays",
         1,
         0,
         {0, 0, 0, 255},
         {128, 128, 128, 255},
         none,
         1,
         {128, 128, 128, 255}},
        {"the shading darkens the tint",
         0,
         0,
         {255, 0, 0, 255},
         {128, 128, 128, 255},
         none,
         1,
         {static_cast<uint8_t>(band(0, 0).R / 2), static_cast<uint8_t>(band(0, 0).G / 2),
          static_cast<uint8_t>(band(0, 0).B / 2), 255}},
        {"the outline covers the tint",
         1,
         0,
         {255, 0, 0, 255},
         white,
         {20, 30, 40, 255},
         1,
         {20, 30, 40, 255}},
        {"the slot's alpha fades it",
         1,
         0,
         {255, 0, 0, 255},
         white,
         none,
         0.5f,
         {static_cast<uint8_t>(band(1, 0).R / 2), static_cast<uint8_t>(band(1, 0).G / 2),
          static_cast<uint8_t>(band(1, 0).B / 2), 255}},
    };
    // Nearest filtering keeps neighbouring rows and bands from mixing; a blend of two would match
    // none of the expected colours.
    auto swapTexture =
        std::make_shared<engine::render::Texture>("swap", swap, engine::render::TextureFilter::Nearest);
    auto& quad = world.CreateGameObject("quad");
    quad.GetTransform().SetPosition({kColumns * 0.5f, kRows * 0.5f, 0.0f});
    auto& drawn = quad.AddComponent<engine::render::MeshRenderer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::render::MeshData data;
        // Row and shift are divided by 255 because the shader multiplies them back: row 9 is
        // stored as 9/255.
        data.AddQuad({0, 0, 0}, {8, 4}, {c.row / 255.0f, c.shift / 255.0f, 1.0f, c.alpha}, true);
        drawn.Mesh = std::make_shared<engine::render::Mesh>("quad", data);
        auto material = std::make_shared<engine::render::Material>(kSplatShader);
        // Blending has to be on for the alpha case, where half of the tint is laid over black.
        material->Blend = engine::render::BlendMode::Normal;
        material->Cull = engine::render::CullMode::Off;
        material->SetTexture("_MainTex", solid(c.shade));
        material->SetTexture("_LineTex", solid(c.line));
        material->SetTexture("_Splat0Tex", solid(c.splat0));
        material->SetTexture("_Splat1Tex", solid(none));
        material->SetTexture("_SwapTex", swapTexture);
        drawn.Materials = {material};
        const Rgba8 got = Frame(0.02).At(kWidth / 2, kHeight / 2);
        // The margin of 3 absorbs rounding, such as 128/255 being slightly more than the half used
        // in the expected values.
        EXPECT_NEAR(got.R, c.expected.R, 3);
        EXPECT_NEAR(got.G, c.expected.G, 3);
        EXPECT_NEAR(got.B, c.expected.B, 3);
    }
}

TEST_F(CreatureScreenshotTest, AGridOfCreaturesIsDrawnInTheirColoursAndMoves) {
    GridCamera();
    const std::vector<Genes> creatures = CatalogueCreatures();
    // Stops here if the catalogue is too short, since the loops below index the first 18
    // creatures.
    ASSERT_GE(creatures.size(), static_cast<size_t>(kColumns * kRows));
    std::vector<CreatureRenderer*> drawn;
    for (int i = 0; i < kColumns * kRows; ++i) {
        // World y points up while picture rows count down, so the row is turned over: creature 0
        // stands at (0.4, 2.15) in the top row and creature 17 at (5.4, 0.15) in the bottom one.
        const glm::vec3 place(i % kColumns + 0.4f, kRows - 1 - i / kColumns + 0.15f, 0.0f);
        drawn.push_back(
            Spawn(creatures[static_cast<size_t>(i)], place).GetGameObject().GetComponent<CreatureRenderer>());
    }
    // Starts after the spawning, so it holds only what is logged while drawing. Build failures are
    // reported by `Spawn`.
    engine::LogCapture log;
    const Image first = Frame(0.02);
    Save(first, "creature_grid.png");
    const Image later = Frame(0.45);
    Save(later, "creature_grid_later.png");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0U);

    // Whole pixels: 640 / 6 gives 106 and 360 / 3 gives 120, so the last 4 columns of the picture
    // belong to no cell.
    const int cellW = kWidth / kColumns, cellH = kHeight / kRows;
    std::vector<glm::vec3> means;
    for (int i = 0; i < kColumns * kRows; ++i) {
        SCOPED_TRACE(creatures[static_cast<size_t>(i)].id);
        EXPECT_EQ(drawn[static_cast<size_t>(i)]->SkippedBatches(), 0U);
        const int x0 = (i % kColumns) * cellW, y0 = (i / kColumns) * cellH;
        const Region r = Measure(first, x0, y0, x0 + cellW, y0 + cellH, kClear);
        // A creature fills a good part of its cell, and not beyond it.
        EXPECT_GT(r.drawn, cellW * cellH / 12);
        // A cell has 106 x 120 = 12720 pixels, so a creature must draw more than 1060 and fewer
        // than 11448 of them.
        EXPECT_LT(r.drawn, cellW * cellH * 9 / 10);
        // The swap colours tint it: a grey picture would mean the shader ignored the slot's row.
        EXPECT_GT(r.tinted, 0.5);
        means.push_back(r.mean);
        // The idle animation moved it between the two pictures.
        EXPECT_GT(Difference(first, later, x0, y0, x0 + cellW, y0 + cellH), 0.5);
    }
    // Creatures of different classes come in different colours.
    int distinct = 0;
    // Compares creatures two places apart, 0 with 2, 2 with 4, up to 14 with 16. That makes 8
    // pairs, of which at least 18 / 4 = 4 must differ, so neighbours of one class may look alike.
    for (size_t i = 0; i + 2 < means.size(); i += 2)
        distinct += glm::length(means[i] - means[i + 2]) > 12.0f ? 1 : 0;
    EXPECT_GE(distinct, static_cast<int>(means.size()) / 4);
}

TEST_F(CreatureScreenshotTest, ACreatureInAnInterfaceWidget) {
    // The scene's own camera sees nothing but the clear colour.
    GridCamera();
    screen.Background = false;
    engine::ui::Panel& panel = screen.Add<engine::ui::Panel>();
    panel.Offset = {640.0f, 120.0f};
    panel.Size = {480.0f, 480.0f};
    panel.BackgroundColor = {0.2f, 0.3f, 0.6f, 1.0f};
    CreatureUiSpotSettings settings;
    settings.canvasSize = {440.0f, 440.0f};
    CreatureUiSpot spot(world, panel, settings);
    // Leaves a 20-unit border of panel colour round the 440-unit image within the 480-unit panel.
    spot.Image().Offset = {20.0f, 20.0f};

    auto& builderObject = world.CreateGameObject("VorpelBuilder");
    auto& builder = builderObject.AddComponent<VorpelBuilderController>();
    const Genes genes = CatalogueCreatures().at(4);
    SkeletonGraphic* graphic = builder.Assembly2DVorpel(genes.id, genes.genes, spot.Anchor(), 1.0f);
    ASSERT_NE(graphic, nullptr);
    // Replaces the scale the builder gave it, so its size in the picture depends on this line and
    // not on the builder's factor.
    graphic->GetTransform().SetLocalScale({0.6f, 0.6f, 1.0f});
    CreatureRenderer& shown = spot.Show(*graphic, *materials);

    const Image with = Frame(0.02);
    Save(with, "creature_ui_widget.png");
    EXPECT_EQ(shown.SkippedBatches(), 0U);
    // The layer keeps the creature out of the scene camera's picture, which the check left of the
    // panel relies on.
    ASSERT_EQ(graphic->GetGameObject().Layer(), kCreatureUiLayer);

    // The widget covers canvas 660..1100 x 140..580, half that in pixels.
    const glm::vec4 panelColour = panel.BackgroundColor;
    // The image covers pixels 330 to 550 across and 70 to 290 down; 5 pixels are left off each
    // side to avoid the edges. The panel's colour is the background here, so only the creature
    // counts as drawn.
    const Region inside = Measure(with, 335, 75, 545, 285, panelColour);
    EXPECT_GT(inside.drawn, 210 * 210 / 15);
    EXPECT_GT(inside.tinted, 0.5);
    // Left of the panel only the scene's clear colour shows: the creature is not in the scene's view.
    EXPECT_EQ(Measure(with, 0, 0, 300, kHeight, kClear).drawn, 0);

    // Without the image the panel's own colour is all the widget's place shows.
    spot.Image().Visible = false;
    // The same place is drawn again with the image hidden, so what differs between the two
    // pictures comes from the image.
    const Image without = Frame(0.02);
    EXPECT_GT(Difference(with, without, 335, 75, 545, 285), 5.0);
    EXPECT_EQ(Measure(without, 335, 75, 545, 285, panelColour).drawn, 0);
}

// The 3D pilot: every catalogue creature finds a model for its body and each of its six parts; one
// drawn with its outline shows its colours and a dark rim the plain one lacks.
TEST_F(CreatureScreenshotTest, ThreeDimensionalPilotIsPaintedAndOutlined) {
    const auto parts = CatalogueSet<PartsDb>("vorpel_parts.json");
    const auto bodies = CatalogueSet<BodiesDb>("vorpel_bodies.json");
    engine::render::ModelLibrary models(std::string(CLANQOR_ASSETS_DIR) + "/models");
    auto& builderObject = world.CreateGameObject("VorpelBuilder");
    auto& builder = builderObject.AddComponent<VorpelBuilderController>();
    std::ifstream genesFile(std::string(CREATURE_SAMPLES_ROOT) +
                            "/vorpel-2d-v3-stuff/vorpel-2d-v3-stuff-genes.json");
    // The records are handed to the builder directly, before the first assembly, because the parts
    // take their colours from them.
    builder.colorRecords = GeneResourceLoader::ParseColors(
        std::string(std::istreambuf_iterator<char>(genesFile), std::istreambuf_iterator<char>()));

    engine::LogCapture log;
    // Goes through the whole catalogue without drawing. Seven models are one body and six parts,
    // so a smaller number means that a model is missing for that creature.
    for (const Genes& genes : CatalogueCreatures()) {
        engine::GameObject* pilot =
            builder.Assembly3DVorpel(genes.id, genes.genes, OutlineType::NORMAL, parts, bodies);
        ASSERT_NE(pilot, nullptr) << genes.id;
        EXPECT_EQ(ShowPilotModels(*pilot, models), 7) << genes.id;
        world.Destroy(pilot);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0U);
    world.Frame();

    auto& eye = world.CreateGameObject("camera");
    eye.GetTransform().SetPosition({1.1f, 0.9f, 1.6f});
    eye.GetTransform().LookAt({0.0f, 0.42f, 0.0f});
    camera = &eye.AddComponent<engine::render::Camera>();
    camera->FieldOfView = 40.0f;
    camera->ClearColor = kClear;
    auto& sun = world.CreateGameObject("sun");
    // The sun stands at the origin, so the point it looks at is also its direction: downwards and
    // away from the camera's side, which lights the faces the camera sees.
    sun.GetTransform().LookAt({-0.4f, -1.0f, -0.6f});
    sun.AddComponent<engine::render::Light>();

    const Genes genes = CatalogueCreatures().at(2);
    // Draws the same creature from the same place, so only the outline differs between two
    // pictures. The pilot is destroyed after its frame so that the next picture does not show two.
    auto draw = [&](OutlineType outline) {
        engine::GameObject* pilot = builder.Assembly3DVorpel(genes.id, genes.genes, outline, parts, bodies);
        EXPECT_EQ(ShowPilotModels(*pilot, models), 7);
        Image image = Frame(0.02);
        world.Destroy(pilot);
        return image;
    };
    const Image outlined = draw(OutlineType::NORMAL);
    Save(outlined, "creature_pilot_outlined.png");
    const Image plain = draw(OutlineType::NONE);
    Save(plain, "creature_pilot.png");

    // The pilot stands in the middle of the picture, painted: its body is not white.
    const Region body = Measure(plain, kWidth / 4, kHeight / 6, kWidth * 3 / 4, kHeight * 5 / 6, kClear);
    // At least 640 x 360 / 30 = 7680 pixels of the middle part must be covered.
    EXPECT_GT(body.drawn, kWidth * kHeight / 30);
    EXPECT_GT(body.tinted, 0.5);
    // The outline widens the silhouette with dark pixels.
    auto dark = [&](const Image& image) {
        int n = 0;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                Rgba8 p = image.At(x, y);
                // The clear colour is itself darker than 40, so without the second condition the
                // whole background would count. Black lies about 47 units from it and is counted.
                if (std::max({p.R, p.G, p.B}) < 40 &&
                    glm::length(glm::vec3(p.R, p.G, p.B) - glm::vec3(kClear) * 255.0f) > 6.0f)
                    ++n;
            }
        return n;
    };
    // Dark pixels also occur in the plain picture, in shadows for instance, so the outline has to
    // add more than 200 to that number.
    EXPECT_GT(dark(outlined), dark(plain) + 200);
    EXPECT_GT(Measure(outlined, 0, 0, kWidth, kHeight, kClear).drawn,
              Measure(plain, 0, 0, kWidth, kHeight, kClear).drawn);
}

}  // namespace
}  // namespace creature::view
