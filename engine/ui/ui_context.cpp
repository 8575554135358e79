/*
 * Ties the library's global context to the lifetime of one object, and carries SDL events in and
 * draw data out. A frame runs in a fixed order: events go through ProcessEvent, BeginFrame opens
 * the frame, widgets are submitted, and EndFrame renders them. The queries read the library's
 * shared IO state directly, while _inFrame pairs the two frame calls.
 */
#include "engine/ui/ui_context.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/core/log.h"
#include "engine/render/window.h"
#include "engine/ui/layout.h"

namespace engine::ui {

namespace {

// Latin with Latin-1 and Extended-A (á é í ó ú ü ñ ¿ ¡ and more), general
// punctuation (dashes, quotes, ellipsis) and the euro sign.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};

}  // namespace

std::filesystem::path DefaultFontFile(const std::filesystem::path& assetsFolder) {
    const std::filesystem::path shipped = assetsFolder / "fonts" / "DejaVuSans.ttf";
    if (std::filesystem::exists(shipped)) return shipped;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

UiContext::UiContext(engine::render::Window& window, const std::filesystem::path& fontFile, float fontPixels)
    : _window(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Layout lives in code; nothing is written next to the game.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 6.0f;
    style.FrameRounding = 4.0f;
    style.WindowBorderSize = 0.0f;
    if (std::filesystem::exists(fontFile)) {
        ImFontConfig config;
        config.OversampleH = 2;
        _fontLoaded = io.Fonts->AddFontFromFileTTF(fontFile.string().c_str(), fontPixels, &config, kGlyphRanges) != nullptr;
    }
    // Still false in two cases: the file does not exist, or the atlas could not load it. The
    // built-in font then keeps text drawable.
    if (!_fontLoaded) {
        Log::Warning("UI font not found (" + fontFile.string() + "); accented letters will not show");
        io.Fonts->AddFontDefault();
    }
    ImGui_ImplSDL2_InitForOpenGL(window.Native(), window.Context());
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

UiContext::~UiContext() {
    // Reverse of the constructor: both backends keep their state in the context, so the context
    // has to go last.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool UiContext::ProcessEvent(const SDL_Event& event) {
    // The backend gets the event whatever is returned below. The capture flags were worked out by
    // the last NewFrame, so the answer reflects the UI as it stood then.
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

void UiContext::BeginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The backend has just set the display size for this frame.
    ImGui::GetIO().FontGlobalScale = Scale();
    // Has to follow the scale assignment, because NewFrame derives the frame's font size from it.
    ImGui::NewFrame();
    _inFrame = true;
}

void UiContext::EndFrame() {
    // Without a matching BeginFrame, or when called twice, this does nothing and leaves the last
    // draw count in place.
    if (!_inFrame) return;
    _inFrame = false;
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    _drawCalls = 0;
    for (int i = 0; data && i < data->CmdListsCount; ++i) _drawCalls += data->CmdLists[i]->CmdBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

bool UiContext::PointerOverUi() const { return ImGui::GetIO().WantCaptureMouse; }
bool UiContext::WantsKeyboard() const { return ImGui::GetIO().WantCaptureKeyboard; }

float UiContext::Scale() const {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Before the first BeginFrame the library's display size is still negative, so the window's
    // own size is used instead.
    if (display.x > 0.0f && display.y > 0.0f) return LayoutScale({display.x, display.y});
    return LayoutScale({static_cast<float>(_window.Width()), static_cast<float>(_window.Height())});
}

}  // namespace engine::ui
