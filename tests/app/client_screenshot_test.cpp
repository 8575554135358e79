// The client on SDL's offscreen video driver with Mesa's software renderer:
// the first scene's pictures checked by what they show, not pixel by pixel.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/game_client.h"
#include "tests/app/child_process.h"
#include "engine/audio/audio_mixer.h"
#include "engine/input/input_system.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "frontend/first_scene/first_scene.h"
#include "mech/shoot_direction.h"

namespace {

using engine::render::Image;

// Mean absolute difference of two pictures over a rectangle, 0..255.
double Difference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    int count = 0;
    for (int y = std::max(0, y0); y < std::min({y1, a.Height, b.Height}); ++y)
        for (int x = std::max(0, x0); x < std::min({x1, a.Width, b.Width}); ++x) {
            auto p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.R - q.R) + std::abs(p.G - q.G) + std::abs(p.B - q.B);
            ++count;
        }
    return count ? sum / (3.0 * count) : 0.0;
}

class ClientScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        StartClient();
    }

    void StartClient() {
        // The settings write preferences: into a folder of this test, never the user's.
        dataDir = std::filesystem::temp_directory_path() / "clanqor_screenshot_test";
        std::filesystem::remove_all(dataDir);
        engine::SetAppDataDir(dataDir);
        app::ClientOptions options;
        options.AssetsFolder = CLANQOR_ASSETS_DIR;
        options.Width = 640;
        options.Height = 360;
        options.MaxFps = 1000;
        client = std::make_unique<app::GameClient>(7, options);
        ASSERT_TRUE(client->Start());
        client->AddDrawnHook([this] {
            if (capture) shot = engine::render::ReadPixels(client->Window()->Width(), client->Window()->Height());
        });
        for (int i = 0; i < 30 && !client->FirstSceneLoad()->IsDone(); ++i) client->Frame();
        ASSERT_EQ(client->FirstSceneLoad()->State(), engine::SceneLoadState::Done);
        client->Frame();
    }

    Image Capture() {
        capture = true;
        client->Frame();
        capture = false;
        return shot;
    }

    void Save(const Image& image, const std::string& name) {
        std::filesystem::create_directories("screenshots");
        engine::render::SavePng(image, std::filesystem::path("screenshots") / name);
    }

    void TearDown() override {
        client.reset();
        engine::SetAppDataDir({});
        std::filesystem::remove_all(dataDir);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<app::GameClient> client;
    bool capture = false;
    Image shot;
};

TEST_F(ClientScreenshotTest, FirstSceneShowsTheMapAndTheMechWhereTheCameraLooks) {
    engine::GameObject* mech = frontend::FirstScene::Mech(client->World());
    ASSERT_NE(mech, nullptr);
    Image with = Capture();
    Save(with, "first_scene.png");

    // The mech's place on screen, from the camera that drew it.
    auto* camera = engine::render::Camera::Main(client->World());
    ASSERT_NE(camera, nullptr);
    auto at = camera->WorldToScreenPoint(mech->GetTransform().Position() + engine::Vector3(0, 0.8f, 0), with.Width,
                                         with.Height);
    ASSERT_TRUE(at.has_value());
    const int cx = static_cast<int>(at->x), cy = static_cast<int>(at->y);
    EXPECT_GT(cx, with.Width / 4);
    EXPECT_LT(cx, with.Width * 3 / 4);

    // Hidden, the mech leaves the arena behind it: the difference is the mech.
    mech->SetActive(false);
    Image without = Capture();
    mech->SetActive(true);
    Save(without, "first_scene_without_mech.png");
    EXPECT_GT(Difference(with, without, cx - 20, cy - 30, cx + 20, cy + 30), 10.0);
    // Far from the mech nothing changed.
    EXPECT_LT(Difference(with, without, 0, with.Height - 40, 80, with.Height), 1.0);

    // The arena fills the view: the picture is not the clear colour alone.
    camera->Clear = engine::render::ClearMode::Color;
    const auto clear = camera->ClearColor;
    int clearPixels = 0;
    for (int y = 0; y < without.Height; y += 8)
        for (int x = 0; x < without.Width; x += 8) {
            auto p = without.At(x, y);
            if (std::abs(p.R - clear.r * 255) < 3 && std::abs(p.G - clear.g * 255) < 3 && std::abs(p.B - clear.b * 255) < 3)
                ++clearPixels;
        }
    EXPECT_LT(clearPixels, (without.Width / 8) * (without.Height / 8) / 2);
}

TEST_F(ClientScreenshotTest, OverlayTextIsDrawn) {
    Image withText = Capture();
    frontend::SettingsOverlay* settings = client->Settings();
    ASSERT_NE(settings, nullptr);
    const std::string hint = settings->Hint().Text;
    settings->Hint().Text.clear();
    Image withoutText = Capture();
    settings->Hint().Text = hint;
    Save(withText, "overlay_text.png");
    // The hint's line at the top left (canvas 32..420 x 16..64 at half scale).
    EXPECT_GT(Difference(withText, withoutText, 16, 8, 210, 32), 2.0);
    EXPECT_LT(Difference(withText, withoutText, 0, 200, 640, 360), 0.5);

    // Opened, the settings panel covers the middle of the window.
    settings->SetOpen(true);
    Image open = Capture();
    Save(open, "settings_open.png");
    EXPECT_GT(Difference(open, withText, 220, 120, 420, 240), 10.0);
}

// A stick held still, in place of the keyboard.
class HeldAxes : public frontend::MoveAxesSource {
public:
    glm::vec2 Axes{0.0f};
    glm::vec2 MoveAxes() const override { return Axes; }
};

TEST_F(ClientScreenshotTest, TheMechWalksWithTheMoveAxesAndTheCameraFollows) {
    HeldAxes stick;
    client->SetMoveSource(&stick);
    engine::GameObject* mech = frontend::FirstScene::Mech(client->World());
    ASSERT_NE(mech, nullptr);
    auto walk = [&](glm::vec2 axes, double seconds) {
        stick.Axes = axes;
        const double until = client->World().Time() + seconds;
        while (client->World().Time() < until) client->Frame();
        stick.Axes = glm::vec2(0.0f);
    };
    // The camera looks along +z from behind: forward on the stick is +z.
    const engine::Vector3 start = mech->GetTransform().Position();
    walk({0.0f, 1.0f}, 0.4);
    const engine::Vector3 forward = mech->GetTransform().Position();
    EXPECT_GT(forward.z - start.z, 1.0f);
    EXPECT_NEAR(forward.x, start.x, 0.05f);
    EXPECT_NEAR(forward.y, start.y, 0.05f);
    EXPECT_GT(mech->GetTransform().Forward().z, 0.99f);  // facing where it walks
    walk({1.0f, 0.0f}, 0.3);
    EXPECT_GT(mech->GetTransform().Position().x - forward.x, 0.8f);
    // Let the camera settle, then the mech is still in the middle of the picture.
    for (int i = 0; i < 3; ++i) client->Frame();
    auto* camera = engine::render::Camera::Main(client->World());
    auto at = camera->WorldToScreenPoint(mech->GetTransform().Position(), 640, 360);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, 320.0f, 40.0f);
}

TEST_F(ClientScreenshotTest, KeysAndControllerWalkTheMechThroughItsInputController) {
    engine::GameObject* mech = frontend::FirstScene::Mech(client->World());
    ASSERT_NE(mech, nullptr);
    ASSERT_NE(client->Controls().Controller(), nullptr);
    engine::InputSystem& input = client->Controls().Input();
    auto hold = [&](const std::function<void(bool)>& press, double seconds) {
        press(true);
        const double until = client->World().Time() + seconds;
        while (client->World().Time() < until) client->Frame();
        press(false);
        client->Frame();
    };
    const engine::Vector3 start = mech->GetTransform().Position();
    hold([&](bool down) { input.SetKey(SDL_SCANCODE_W, down); }, 0.4);
    const engine::Vector3 walked = mech->GetTransform().Position();
    EXPECT_GT(walked.z - start.z, 1.0f);
    // A key is a hardware action: the on-screen sticks make way for the controller layout.
    EXPECT_TRUE(client->Controls().Controller()->UseJoystick);
    EXPECT_FALSE(client->Controls().Sticks().Enabled());
    input.AddGamepad(0, "Pad");
    hold([&](bool down) { input.SetGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, down ? 1.0f : 0.0f); }, 0.3);
    EXPECT_GT(mech->GetTransform().Position().x - walked.x, 0.8f);
    input.RemoveGamepad(0);
    EXPECT_TRUE(client->Controls().Sticks().Enabled());
}

TEST_F(ClientScreenshotTest, AnAimedAttackDrawsItsMarkerAlongTheAim) {
    engine::GameObject* mech = frontend::FirstScene::Mech(client->World());
    ASSERT_NE(mech, nullptr);
    auto* aim = mech->GetComponent<mech::ShootDirection>();
    ASSERT_NE(aim, nullptr);
    client->Controls().Input().AddGamepad(0, "Pad");
    // Through the window's event queue, as a real controller's presses arrive.
    auto send = [&](SDL_Event event) {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        client->Frame();
    };
    auto shoulder = [](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = 0;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        return e;
    };
    auto stickRight = [](bool full) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 0;
        e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
        e.caxis.value = full ? 32767 : 0;
        return e;
    };
    Image before = Capture();
    send(shoulder(true));
    send(stickRight(true));
    Image aimed = Capture();
    Save(aimed, "aim_marker.png");
    ASSERT_NE(aim->CurrentMarker(), nullptr);
    EXPECT_TRUE(aim->CurrentMarker()->Shown);

    // Half way along the marker, on the floor where the mech stands.
    const engine::Vector3 along = aim->AimRotation() * engine::kVectorForward;
    const engine::Vector3 middle = mech->GetTransform().Position() + along * (aim->AttackArea() / 2);
    auto* camera = engine::render::Camera::Main(client->World());
    auto at = camera->WorldToScreenPoint(middle, aimed.Width, aimed.Height);
    ASSERT_TRUE(at.has_value());
    const int cx = static_cast<int>(at->x), cy = static_cast<int>(at->y);
    EXPECT_GT(Difference(aimed, before, cx - 4, cy - 4, cx + 4, cy + 4), 10.0);

    // Letting go of the stick first calls the shot off and takes the marker away.
    send(stickRight(false));
    send(shoulder(false));
    Image after = Capture();
    EXPECT_FALSE(aim->CurrentMarker()->Shown);
    EXPECT_LT(Difference(after, before, cx - 4, cy - 4, cx + 4, cy + 4), 2.0);
    client->Controls().Input().RemoveGamepad(0);
}

TEST_F(ClientScreenshotTest, TheOverlaySetsTheVolumesAndTheLanguage) {
    frontend::SettingsOverlay* settings = client->Settings();
    settings->SetOpen(true);
    client->Frame();
    settings->MusicVolume().SetValue(0.5f);
    float db = 0.0f;
    ASSERT_TRUE(engine::AudioMixer::Named("Sounds").GetFloat("Volume", db));
    EXPECT_NEAR(db, -13.8629f, 1e-3f);
    settings->Language().SetValue(1);
    client->Frame();
    EXPECT_EQ(settings->Title().Text, "Ajustes");
    EXPECT_EQ(engine::Preferences(dataDir / "preferences.json").GetString("LANGUAGE_KEY"), "Español");
    settings->Language().SetValue(0);
    settings->MusicVolume().SetValue(1.0f);
    EXPECT_EQ(settings->Title().Text, "Settings");
}

// SDL's offscreen surfaces keep their first size, so the resize runs on a
// virtual X display of its own.
class ClientResizeTest : public ClientScreenshotTest {
protected:
    void SetUp() override {
        xvfb = std::make_unique<app::testing::ChildProcess>(
            "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        std::string display;
        ASSERT_TRUE(xvfb->WaitForLine(
            [&](const std::string& line) {
                const bool number = !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
                if (number) display = ":" + line;
                return number;
            },
            std::chrono::seconds(20)))
            << xvfb->Output();
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        StartClient();
    }
    void TearDown() override {
        ClientScreenshotTest::TearDown();
        xvfb.reset();
        unsetenv("DISPLAY");
    }

    std::unique_ptr<app::testing::ChildProcess> xvfb;
};

TEST_F(ClientResizeTest, ResizeKeepsDrawing) {
    Image before = Capture();
    ASSERT_EQ(before.Width, 640);
    client->Window()->Resize(800, 500);
    // The window events arrive with the next frames.
    for (int i = 0; i < 3; ++i) client->Frame();
    Image resized = Capture();
    ASSERT_EQ(resized.Width, 800);
    ASSERT_EQ(resized.Height, 500);
    Save(resized, "resized.png");
    // Beyond the old size the arena is drawn too, nothing is left black.
    int black = 0;
    for (int y = 380; y < 500; y += 4)
        for (int x = 660; x < 800; x += 4) {
            auto p = resized.At(x, y);
            if (p.R + p.G + p.B < 10) ++black;
        }
    EXPECT_EQ(black, 0);
    // The mech stays in the middle of the new picture.
    engine::GameObject* mech = frontend::FirstScene::Mech(client->World());
    auto at = engine::render::Camera::Main(client->World())
                  ->WorldToScreenPoint(mech->GetTransform().Position(), resized.Width, resized.Height);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, 400.0f, 80.0f);
    EXPECT_GT(client->LastRenderStats().DrawCalls, 3);
}

}  // namespace
