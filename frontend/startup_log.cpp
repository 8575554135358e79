#include "frontend/startup_log.h"

#include <cstdio>

namespace frontend {
namespace {

StartupLogCapture* activeCapture = nullptr;
std::vector<std::string>* activeLines = nullptr;

void Write(std::FILE* stream, std::string_view text) {
    if (activeLines != nullptr) {
        activeLines->emplace_back(text);
        return;
    }
    // Flushed per line: an operator or a supervising process reads the log through a pipe.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void LogInfo(std::string_view text) {
    Write(stdout, text);
}
void LogError(std::string_view text) {
    Write(stdout, text);
}

StartupLogCapture::StartupLogCapture() : _previous(activeCapture) {
    activeCapture = this;
    activeLines = &_lines;
}

StartupLogCapture::~StartupLogCapture() {
    activeCapture = _previous;
    activeLines = _previous != nullptr ? &_previous->_lines : nullptr;
}

}  // namespace frontend
