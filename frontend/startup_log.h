#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Start-up code logs through these until the engine's log is wired in; the
// capture class lets tests inspect every line that was written.
namespace frontend {

void LogInfo(std::string_view text);
void LogError(std::string_view text);

class StartupLogCapture {
public:
    StartupLogCapture();
    ~StartupLogCapture();
    StartupLogCapture(const StartupLogCapture&) = delete;
    StartupLogCapture& operator=(const StartupLogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }

private:
    std::vector<std::string> _lines;
    StartupLogCapture* _previous;
};

}  // namespace frontend
