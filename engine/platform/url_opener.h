#pragma once
// Opens a web address in the user's browser, or a new message in the mail program.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Only http, https and mailto addresses of printable characters are opened; anything else is
// refused and logged, so text from outside can never become a file, a command or an option.
// The address is handed to the desktop's opener as one argument, with no shell in between.
// False when refused or when the opener could not be started.
bool OpenUrl(std::string_view url);
// A message to `address` with the subject and body filled in (each percent-encoded).
bool OpenMail(std::string_view address, std::string_view subject, std::string_view body);

// The mailto address OpenMail opens.
std::string MailUrl(std::string_view address, std::string_view subject, std::string_view body);
bool IsOpenableUrl(std::string_view url);

// Replaces the desktop opener (tests); an empty function restores it.
void SetUrlLauncher(std::function<bool(const std::string&)> launcher);

}  // namespace engine
