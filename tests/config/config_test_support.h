#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/scene/world.h"

namespace config::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "clanqor-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            _path = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    void Write(std::string_view name, std::string_view content) const {
        std::ofstream file(_path / std::string(name), std::ios::binary);
        file << content;
    }

private:
    std::filesystem::path _path;
};

// A world on a manual clock, for components that only need their start.
struct TestWorld {
    engine::ManualClock Clock;
    engine::World World{Clock, 1};

    // Starts every component added so far, in the order they were added.
    void StartComponents() { World.Frame(); }
};

}  // namespace config::testing
