/*
 * Copies and pastes text through SDL while its video subsystem is up, and through a mutex-guarded
 * string in this process otherwise. Each call checks again which of the two applies.
 */
#include "engine/platform/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "engine/core/log.h"

namespace engine {
namespace {
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& Local() {
    static std::string text;
    return text;
}
bool SystemClipboard() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

void SetClipboardText(std::string_view text) {
    // SDL needs a terminated C string, which a string_view does not promise.
    std::string copy(text);
    if (SystemClipboard()) {
        if (SDL_SetClipboardText(copy.c_str()) == 0) {
            return;
        }
        Log::Warning(std::string("Clipboard: the system clipboard refused the text: ") + SDL_GetError());
    }
    std::lock_guard lock(Mutex());
    Local() = std::move(copy);
}

std::string GetClipboardText() {
    if (SystemClipboard()) {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        // SDL hands over ownership of the buffer, so it is freed once copied.
        SDL_free(text);
        return result;
    }
    std::lock_guard lock(Mutex());
    return Local();
}

}  // namespace engine
