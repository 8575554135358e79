#pragma once

#include <string>
#include <string_view>

namespace engine {

// The system clipboard while the client's window system runs; without one (before the window
// opens, in tests) a clipboard of this process only, so copy and paste still pair up.
void SetClipboardText(std::string_view text);
std::string GetClipboardText();

}  // namespace engine
