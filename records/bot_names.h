#pragma once
// The names bots play under. The same list is refused as a user name at
// sign-up, so a bot is never mistaken for a person.

#include <array>
#include <string_view>

namespace lobby {

struct BotNames {
    static const std::array<std::string_view, 54>& All();
    // Exactly one of the names: letter case and blanks count.
    static bool NameMatchBotName(std::string_view name);
};

}  // namespace lobby
