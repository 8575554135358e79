#pragma once
// The client's one window with its OpenGL 3.3 core context.

#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine::render {

struct WindowSettings {
    std::string Title = "Clanqor";
    int Width = 1280;
    int Height = 720;
    bool Resizable = true;
    // 1: wait for the display's refresh; 0: no wait (a frame cap does the pacing).
    int SwapInterval = 1;
    bool Hidden = false;
};

class Window {
public:
    // Starts SDL's video and opens the window; Ok() tells whether it worked and
    // Error() why not. Never call this in the server role.
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Ok() const { return _context != nullptr; }
    const std::string& Error() const { return _error; }

    // Size in pixels of what is drawn (may differ from the window size on
    // scaled displays).
    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Minimised() const { return _minimised; }
    bool Focused() const { return _focused; }
    // Whether vertical sync is really on (a driver may refuse it).
    bool VsyncOn() const { return _vsync; }
    const std::string& DriverName() const { return _driver; }
    const std::string& GlVersion() const { return _glVersion; }

    // Follows size, focus and minimise changes; true when the event was a
    // window event of ours.
    bool HandleEvent(const SDL_Event& event);
    void Resize(int width, int height);
    void Swap();

    SDL_Window* Native() const { return _window; }
    void* Context() const { return _context; }

private:
    void RefreshSize();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::string _error;
    std::string _driver;
    std::string _glVersion;
    int _width = 0;
    int _height = 0;
    bool _minimised = false;
    bool _focused = true;
    bool _vsync = false;
    bool _videoStarted = false;
};

}  // namespace engine::render
