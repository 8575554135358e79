// What the renderer draws, read back from a small offscreen picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/clock.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace {

using namespace engine::render;

// Side of the picture in pixels. The fixture's camera shows 2 world units across it, so one unit
// is 32 pixels and x = -0.5 falls on pixel 16, a quarter of the way.
constexpr int kSize = 64;

class RenderGlTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so all tests share one window and its graphics context.
    static void SetUpTestSuite() {
        // Has to be set before the window is made, as SDL reads it when video starts. The last
        // argument replaces a value that is already there.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings settings;
        settings.Width = settings.Height = kSize;
        settings.Hidden = true;
        settings.SwapInterval = 0;
        window = new Window(settings);
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }

    RenderGlTest() : world(clock, 1) {
        auto& cameraObject = world.CreateGameObject("camera");
        cameraObject.GetTransform().SetPosition({0, 0, -5});
        camera = &cameraObject.AddComponent<Camera>();
        // Orthographic, so a quad keeps its size in pixels at any z and the tests can work out
        // which pixels it covers.
        camera->Projection = Projection::Orthographic;
        camera->OrthographicSize = 1.0f;
        camera->ClearColor = {0, 0, 0, 1};
    }

    // A fatal failure here keeps the test body from running, so no test draws without a working
    // window. The message also copes with a window that was never made.
    void SetUp() override { ASSERT_TRUE(window && window->Ok()) << (window ? window->Error() : ""); }

    // An upright quad facing the camera, of the material's colour.
    MeshRenderer& Quad(const glm::vec2& centre, const glm::vec2& size, float z, MaterialRef material) {
        MeshData data;
        // White vertices, so that the material's colour alone decides what is seen.
        data.AddQuad({0, 0, 0}, size, glm::vec4(1.0f), true);
        auto& object = world.CreateGameObject("quad");
        object.GetTransform().SetPosition({centre.x, centre.y, z});
        return object.AddComponent<MeshRenderer>(std::make_shared<Mesh>("quad", data), std::vector<MaterialRef>{material});
    }
    static MaterialRef Unlit(const glm::vec4& colour) {
        auto m = std::make_shared<Material>("Unlit");
        m->SetColor("_Color", colour);
        return m;
    }

    Image Draw() {
        // The pixels are read straight after rendering, before anything else is drawn; the
        // counters are kept for the test to look at.
        stats = renderer.Render(world, kSize, kSize);
        return ReadPixels(kSize, kSize);
    }
    static glm::vec3 Rgb(const Image& image, int x, int y) {
        Rgba8 p = image.At(x, y);
        return glm::vec3(p.R, p.G, p.B) / 255.0f;
    }

    static Window* window;
    engine::ManualClock clock;
    engine::World world;
    Camera* camera = nullptr;
    // Made anew for each test and destroyed with it, while the shared window still exists.
    Renderer renderer;
    RenderStats stats;
};

Window* RenderGlTest::window = nullptr;

TEST_F(RenderGlTest, BlendModesMeetTheColourBelowAsTheirFormulas) {
    const glm::vec3 d(0.5f, 0.25f, 0.75f), s(0.4f, 0.8f, 0.2f);
    const float a = 0.5f;
    struct Case {
        BlendMode mode;
        glm::vec3 expected;
    };
    // Worked for green, with s = 0.8 above d = 0.25 and a = 0.5: Normal 0.4 + 0.125 = 0.525,
    // Additive 0.4 + 0.25 = 0.65, Multiply 0.2 + 0.125 = 0.325, Screen 0.8 + 0.25 * 0.2 = 0.85.
    const Case cases[] = {
        {BlendMode::Opaque, s},
        {BlendMode::Normal, s * a + d * (1.0f - a)},
        {BlendMode::Additive, glm::min(s * a + d, glm::vec3(1.0f))},
        {BlendMode::Multiply, s * d + d * (1.0f - a)},
        {BlendMode::Screen, s + d * (1.0f - s)},
    };
    Quad({0, 0}, {2, 2}, 1.0f, Unlit(glm::vec4(d, 1.0f)));
    // The camera looks along +Z from -5, so z = 0.5 lies in front of the quad at 1.
    MeshRenderer& top = Quad({0, 0}, {2, 2}, 0.5f, Unlit(glm::vec4(s, a)));
    for (const Case& c : cases) {
        // Each quad was given a material of its own, so the lower one stays opaque.
        top.SharedMaterial()->Blend = c.mode;
        const glm::vec3 got = Rgb(Draw(), kSize / 2, kSize / 2);
        // The tolerance of two and a half steps of 255 allows for rounding to 8 bits.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.expected[i], 2.5f / 255.0f) << static_cast<int>(c.mode) << " channel " << i;
    }
    EXPECT_EQ(stats.DrawCalls, 2);
}

TEST_F(RenderGlTest, StencilClipsToTheMask) {
    auto mask = std::make_shared<Material>("Unlit");
    mask->ColorWrite = false;
    // The mask is nearer than the quad it clips; if it wrote depth, it would hide that quad
    // altogether.
    mask->DepthWrite = false;
    // An early queue, since the mask's stencil values must be in place before the clipped quad is
    // tested against them.
    mask->RenderQueue = 1000;
    mask->Stencil = {true, 1, 0xFF, 0xFF, CompareFunction::Always, StencilOp::Replace};
    Quad({-0.5f, 0}, {1, 2}, 0.0f, mask);
    auto clipped = Unlit({1, 0, 0, 1});
    // Draws only where the stencil holds the 1 left by the mask, and leaves the stencil as it is.
    clipped->Stencil = {true, 1, 0xFF, 0x00, CompareFunction::Equal, StencilOp::Keep};
    Quad({0, 0}, {2, 2}, 1.0f, clipped);
    Image image = Draw();
    // The mask spans x from -1 to 0, which is pixels 0 to 31: column 16 is inside it and column 48
    // outside.
    EXPECT_EQ(image.At(kSize / 4, kSize / 2), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(image.At(3 * kSize / 4, kSize / 2), (Rgba8{0, 0, 0, 255}));
}

TEST_F(RenderGlTest, NearerSurfacesHideFartherOnesWhateverTheOrder) {
    Quad({0, 0}, {2, 2}, 0.0f, Unlit({0, 1, 0, 1}));
    auto far = Unlit({1, 0, 1, 1});
    // If the order of drawing decided, the far quad would now cover the near one; only the depth
    // test can keep it hidden.
    far->RenderQueue = 2100;  // drawn after the near one
    Quad({0, 0}, {2, 2}, 2.0f, far);
    EXPECT_EQ(Draw().At(kSize / 2, kSize / 2), (Rgba8{0, 255, 0, 255}));
}

TEST_F(RenderGlTest, ACameraDrawsIntoATextureThatOthersShow) {
    RenderTargetRef target = RenderTarget::Create("preview", 16, 16);
    ASSERT_TRUE(target->Complete());
    auto& previewObject = world.CreateGameObject("preview camera");
    previewObject.GetTransform().SetPosition({0, 0, -5});
    auto& preview = previewObject.AddComponent<Camera>();
    preview.TargetTexture = target;
    preview.ClearColor = {0, 0, 1, 1};
    // Clears the bit of layer 5, which the quad is put on below. Drawing into a texture while
    // sampling it is undefined in OpenGL.
    preview.CullingMask = ~(1u << 5);  // it must not see the quad that shows its own picture
    auto shows = std::make_shared<Material>("Unlit");
    shows->SetTexture("_MainTex", target);
    MeshRenderer& screen = Quad({0, 0}, {2, 2}, 0.0f, shows);
    screen.GetGameObject().SetLayer(5);
    Image image = Draw();
    EXPECT_EQ(stats.Cameras, 2);
    // Blue is the preview's clear colour, so the preview must have been drawn before the main
    // camera showed its texture.
    EXPECT_EQ(image.At(kSize / 2, kSize / 2), (Rgba8{0, 0, 255, 255}));
}

TEST_F(RenderGlTest, SkinnedMeshesBendWithTheirBones) {
    MeshData data;
    data.AddQuad({0, 0, 0}, {0.5f, 0.5f}, glm::vec4(1.0f), true);
    // The whole weight on one joint makes the quad follow its bone completely.
    for (Vertex& v : data.Vertices) v.Weights = {1, 0, 0, 0};
    data.InverseBindMatrices = {glm::mat4(1.0f)};
    auto& bone = world.CreateGameObject("bone");
    bone.GetTransform().SetPosition({0.5f, 0, 0});
    auto& skinned = world.CreateGameObject("skinned").AddComponent<SkinnedMeshRenderer>();
    skinned.Mesh = std::make_shared<Mesh>("skinned", data);
    skinned.Materials = {Unlit({1, 1, 0, 1})};
    skinned.Bones = {engine::Ref<engine::Transform>(&bone.GetTransform())};
    Image image = Draw();
    // The bone moves the quad to x from 0.25 to 0.75, pixels 40 to 56. Column 48 is inside; column
    // 28 would be covered only if the quad had stayed at the origin.
    EXPECT_EQ(image.At(kSize * 3 / 4, kSize / 2), (Rgba8{255, 255, 0, 255}));
    EXPECT_EQ(image.At(kSize / 2 - 4, kSize / 2), (Rgba8{0, 0, 0, 255}));
}

TEST_F(RenderGlTest, AnUnknownShaderDrawsNothingAndTheRestGoesOn) {
    // This quad would fill the picture, so a black left half shows that it was skipped.
    Quad({0, 0}, {2, 2}, 1.0f, std::make_shared<Material>("NoSuchShader"));
    Quad({0.5f, 0}, {1, 2}, 0.0f, Unlit({1, 1, 1, 1}));
    Image image = Draw();
    EXPECT_EQ(stats.DrawCalls, 1);
    EXPECT_EQ(image.At(kSize / 4, kSize / 2), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(image.At(kSize * 3 / 4, kSize / 2), (Rgba8{255, 255, 255, 255}));
}

TEST_F(RenderGlTest, ScreenshotsRoundTripThroughPng) {
    Quad({-0.5f, 0.5f}, {1, 1}, 0.0f, Unlit({1, 0.5f, 0, 1}));
    Image image = Draw();
    // Rows from the top: the quad is in the top-left quarter.
    EXPECT_EQ(image.At(kSize / 4, kSize / 4).G, 128);
    // Black in the lower quarter catches a picture that was read upside down.
    EXPECT_EQ(image.At(kSize / 4, kSize * 3 / 4).R, 0);
    const auto file = std::filesystem::temp_directory_path() / ("clanqor_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(SavePng(image, file));
    std::string error;
    auto back = LoadImageFile(file, &error);
    // Removed before the checks, so a failed load leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Width, kSize);
    EXPECT_EQ(back->Pixels, image.Pixels);
    // Three bytes are no image in any format: the result is empty and the reason is filled in.
    EXPECT_FALSE(LoadImageMemory(std::vector<uint8_t>{1, 2, 3}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
