/*
 * Opens an SDL window with an OpenGL context, tracks its state from events and presents its
 * frames. The constructor works in stages and returns at the first failure with _error set,
 * leaving the later members null. The destructor and most methods test those members, so a
 * half-built window can still be destroyed. The size is read back from SDL after each change
 * instead of being taken from the request.
 */
#include "engine/render/window.h"

#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace engine::render {

Window::Window(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _error = std::string("Video could not start: ") + SDL_GetError();
        return;
    }
    _videoStarted = true;
    // SDL may return null here, which std::string cannot be built from.
    _driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL reads these attributes while creating the window and context, so they must be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.Hidden) flags |= SDL_WINDOW_HIDDEN;
    _window = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.Width,
                               settings.Height, flags);
    if (!_window) {
        _error = std::string("The window could not open: ") + SDL_GetError();
        return;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        _error = std::string("No OpenGL 3.3 core context: ") + SDL_GetError();
        return;
    }
    // True only when waiting was asked for and SDL accepted the interval.
    _vsync = settings.SwapInterval != 0 && SDL_GL_SetSwapInterval(settings.SwapInterval) == 0;
    // Zero is set explicitly because the driver's default may be to wait.
    if (settings.SwapInterval == 0) SDL_GL_SetSwapInterval(0);
    // glGetString needs a current context, which SDL_GL_CreateContext has just provided.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _glVersion = std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
    RefreshSize();
}

// Releases in reverse order of creation: the context, its window, then the subsystems.
Window::~Window() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    // A drawable of 0 by 0 is stored as 1 by 1, so width / height never divides by zero.
    _width = w > 0 ? w : 1;
    _height = h > 0 ? h : 1;
}

bool Window::HandleEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || !_window || event.window.windowID != SDL_GetWindowID(_window)) return false;
    switch (event.window.event) {
        // SDL can send both events for one resize; reading the size twice does no harm.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            RefreshSize();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            _minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            _minimised = false;
            RefreshSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _focused = false;
            break;
        default:
            break;
    }
    // Window events of kinds not handled above still count as ours.
    return true;
}

void Window::Resize(int width, int height) {
    // Sizes of zero or below are ignored and the current size stays.
    if (!_window || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(_window, width, height);
    RefreshSize();
}

void Window::Swap() {
    if (_window) SDL_GL_SwapWindow(_window);
}

}  // namespace engine::render
