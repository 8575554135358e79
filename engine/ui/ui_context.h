#pragma once
// The immediate-mode UI library bound to the client's window: its input,
// its font and its drawing. One per window.

#include <filesystem>
#include <string>

union SDL_Event;

namespace engine::render {
class Window;
}

namespace engine::ui {

// The font drawn with: the shipped one under assets/fonts, else the system's
// copy of the same family.
std::filesystem::path DefaultFontFile(const std::filesystem::path& assetsFolder);

class UiContext {
public:
    // fontFile: a TrueType font with the glyphs of English, Spanish and Tagalog
    // (Latin with its accents, ñ, ¿ and ¡). Without it the library's own
    // small font is used, which lacks the accented letters (logged).
    UiContext(engine::render::Window& window, const std::filesystem::path& fontFile, float fontPixels = 22.0f);
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    // Feeds one event in; true when the UI takes it (pointer over a panel
    // that blocks input, or typing into a text field), so the game must not.
    bool ProcessEvent(const SDL_Event& event);
    void BeginFrame();
    // Draws what was built since BeginFrame over the frame.
    void EndFrame();

    bool PointerOverUi() const;
    bool WantsKeyboard() const;
    bool FontLoaded() const { return _fontLoaded; }
    // Draw commands of the last frame.
    int LastDrawCalls() const { return _drawCalls; }
    // Canvas units to pixels at the window's current size.
    float Scale() const;

private:
    engine::render::Window& _window;
    bool _fontLoaded = false;
    int _drawCalls = 0;
    bool _inFrame = false;
};

}  // namespace engine::ui
