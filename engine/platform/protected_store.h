#pragma once
// Secrets (the saved password) in the desktop's Secret Service, never in a file of ours. Where no
// Secret Service can be reached nothing is saved and the log says why; the secret itself never
// reaches the log.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ProtectedStore {
public:
    // True when stored. `key` names the secret (for example the user name it belongs to).
    static bool Save(std::string_view key, std::string_view secret);
    // Nothing when not stored or when the service is unreachable.
    static std::optional<std::string> Load(std::string_view key);
    // True when nothing of that key remains stored.
    static bool Delete(std::string_view key);
};

}  // namespace engine
