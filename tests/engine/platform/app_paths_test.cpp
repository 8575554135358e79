/*
 * Checks how AppDataDir chooses its folder: an absolute XDG_DATA_HOME comes before HOME, and a
 * path given to SetAppDataDir replaces the result until it is cleared with an empty one. Both
 * inputs are process-wide state, so guards put the variables back and the test clears the override
 * as its last step.
 */
#include "engine/platform/app_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

// Restores an environment variable when the test ends.
struct EnvGuard {
    explicit EnvGuard(const char* name) : Name(name) {
        // The value is copied because a later setenv may invalidate the pointer getenv returned.
        // An empty Old means the variable was unset, which differs from set but empty.
        if (const char* v = std::getenv(name))
            Old = v;
    }
    ~EnvGuard() {
        if (Old) {
            setenv(Name, Old->c_str(), 1);
        } else {
            unsetenv(Name);
        }
    }
    const char* Name;
    std::optional<std::string> Old;
};

TEST(AppDataDir, OverrideThenXdgThenHome) {
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    setenv("HOME", "/home/pilot", 1);
    struct Case {
        const char* Xdg;  // nullptr: unset
        const char* Expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/clanqor"},
        {nullptr, "/home/pilot/.local/share/clanqor"},
        {"", "/home/pilot/.local/share/clanqor"},
        {"relative/dir", "/home/pilot/.local/share/clanqor"},  // ignored, as the XDG rules say
    };
    for (const auto& c : cases) {
        if (c.Xdg) {
            setenv("XDG_DATA_HOME", c.Xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(AppDataDir(), std::filesystem::path(c.Expected)) << (c.Xdg ? c.Xdg : "(unset)");
    }
    SetAppDataDir("/tmp/clanqor-test-data");
    EXPECT_EQ(AppDataDir(), std::filesystem::path("/tmp/clanqor-test-data"));
    SetAppDataDir("rel");  // --data-dir relative to where we started
    EXPECT_EQ(AppDataDir(), std::filesystem::current_path() / "rel");
    // XDG_DATA_HOME still holds "relative/dir" from the last case, so clearing the override leads
    // back to the HOME path.
    SetAppDataDir("");
    EXPECT_EQ(AppDataDir(), std::filesystem::path("/home/pilot/.local/share/clanqor"));
}

}  // namespace
}  // namespace engine
