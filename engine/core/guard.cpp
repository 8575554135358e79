#include "engine/core/guard.h"

#include <string>

#include "engine/core/log.h"

namespace engine::detail {

void ReportException(std::string_view context, std::string_view what) {
    try {
        std::string line = "Exception in ";
        line += context;
        line += ": ";
        line += what;
        Log::Error(line);
    } catch (...) {
        // Out of memory while reporting: nothing sensible left to do.
    }
}

}  // namespace engine::detail
