// The UI drawn with the shipped font on a small offscreen picture.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>

#include "engine/render/gl.h"
#include "engine/render/image.h"
#include "engine/render/render_target.h"
#include "engine/render/window.h"
#include "engine/ui/ui_context.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/widgets.h"

namespace {

using namespace engine::ui;
using engine::render::Image;

// Code points of UTF-8 text (the samples are well formed).
std::vector<unsigned> CodePoints(const std::string& text) {
    // The lead byte alone gives the length of a character, and each byte after it adds six bits.
    // For "ñ", the bytes C3 B1, the length is 2, the lead keeps C3 & 1F = 3, and 3 << 6 | 31 gives
    // F1, its code point.
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

// The window and the UI context are built once for the suite, while every test gets a new, empty
// screen because gtest builds a new fixture object for it.
class UiGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before the window is built, since SDL picks its video driver when video
        // starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::render::WindowSettings settings;
        settings.Width = 640;
        settings.Height = 360;
        settings.Hidden = true;
        settings.SwapInterval = 0;
        window = new engine::render::Window(settings);
        // Without a working window the context stays null; the assertion in SetUp then ends a test
        // before its body can use it.
        if (window->Ok()) ui = new UiContext(*window, DefaultFontFile(CLANQOR_ASSETS_DIR));
    }
    static void TearDownTestSuite() {
        // The context was built on the window, so it goes first.
        delete ui;
        delete window;
    }
    void SetUp() override { ASSERT_TRUE(window->Ok()) << window->Error(); }

    Image Draw() {
        // A test may have left its own render target and viewport bound, as the image test does,
        // so both are set again for each picture. With the black clear, whatever is lit was drawn
        // by the UI.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, window->Width(), window->Height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ui->BeginFrame();
        DrawScreen(screen, 0.0);
        ui->EndFrame();
        return engine::render::ReadPixels(window->Width(), window->Height());
    }
    // Counts pixels by their red channel alone; x1 and y1 are exclusive.
    static int Lit(const Image& image, int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) lit += image.At(x, y).R > 100;
        return lit;
    }

    static engine::render::Window* window;
    static UiContext* ui;
    Panel screen;
};

engine::render::Window* UiGlTest::window = nullptr;
UiContext* UiGlTest::ui = nullptr;

TEST_F(UiGlTest, TheFontHasTheLettersOfTheThreeLanguages) {
    ASSERT_TRUE(ui->FontLoaded());
    Draw();  // the glyphs are baked with the first frame
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    for (const char* sample : {"The quick brown fox", "¿Dónde está el niño? ¡Sí! Ü ü á é í ó ú ñ Ñ",
                               "Salamat po, Señor Niño — “ayos” …"}) {
        for (unsigned code : CodePoints(sample))
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(code)), nullptr) << sample << " U+" << std::hex << code;
    }
}

TEST_F(UiGlTest, PeerTextIsDrawnAsItIsWrittenWithNothingHidden) {
    Panel& panel = screen.Add<Panel>();
    panel.Background = false;
    // Sizes are in layout units, and this 640x360 window halves them. The label at (20, 20) sized
    // 600x60 covers pixels (10, 10) to (310, 40), inside the counted area.
    panel.Size = {1280, 720};
    Label& label = panel.Add<Label>("ab");
    label.Offset = {20, 20};
    label.Size = {600, 60};
    const int plain = Lit(Draw(), 0, 0, 320, 60);
    ASSERT_GT(plain, 0);
    // "##" would hide the rest of a label given to the library as an id; "%"
    // would be read as a format. Both must show as written.
    label.Text = "ab##cdef";
    // Eight characters against two: had the part from "##" on been dropped, the count would equal
    // the plain one and fail.
    EXPECT_GT(Lit(Draw(), 0, 0, 320, 60), plain * 2);
    label.Text = "%s%n%d%%";
    EXPECT_GT(Lit(Draw(), 0, 0, 320, 60), 0);
    Button& button = panel.Add<Button>("x##yz");
    button.Offset = {20, 100};
    button.Size = {300, 50};
    Image withHidden = Draw();
    button.Text = "x";
    // Only the text differs between the two pictures, so the extra lit pixels are those of "##yz".
    EXPECT_GT(Lit(withHidden, 10, 50, 170, 80), Lit(Draw(), 10, 50, 170, 80));
}

TEST_F(UiGlTest, AnImageShowsARenderTargetAndFadesWithItsPanel) {
    auto target = engine::render::RenderTarget::Create("preview", 8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, target->Framebuffer());
    glViewport(0, 0, 8, 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Panel& panel = screen.Add<Panel>();
    panel.Background = false;
    panel.Anchor = Anchor::Center;
    panel.Size = {400, 400};
    ImageView& image = panel.Add<ImageView>();
    image.Texture = target;
    image.Anchor = Anchor::Center;
    image.Size = {200, 200};
    Image shown = Draw();
    // The 200 unit image is 100 pixels wide here, so the centre falls inside it and (20, 20)
    // outside the panel.
    EXPECT_EQ(shown.At(320, 180), (engine::render::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(shown.At(20, 20), (engine::render::Rgba8{0, 0, 0, 255}));
    panel.Alpha = 0.5f;
    const auto faded = Draw().At(320, 180);
    // Half of 255 over black is about 128; the margin leaves room for rounding.
    EXPECT_NEAR(faded.R, 128, 3);
    panel.SetActive(false);
    EXPECT_EQ(Draw().At(320, 180).R, 0);
}

}  // namespace
