#pragma once
// A texture atlas: pages (one image each) and the named regions packed on them, read from the
// atlas text that lists every page with its properties and then its regions.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::skeleton2d {

struct AtlasPage {
    std::string name;  // the page's image file without ".png"
    int width = 0;
    int height = 0;
};

struct AtlasRegion {
    std::string name;
    const AtlasPage* page = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;  // packed size
    int height = 0;
    int originalWidth = 0;  // size before the blank border was stripped
    int originalHeight = 0;
    int offsetX = 0;  // position of the packed pixels inside the original, from the bottom left
    int offsetY = 0;
    bool rotate = false;  // packed turned by 90 degrees
    float u = 0.0F;
    float v = 0.0F;
    float u2 = 0.0F;
    float v2 = 0.0F;
};

// Page names become file names next to the atlas: a name that could leave the atlas folder is
// refused.
bool IsSafePageName(std::string_view name);

class Atlas {
public:
    // Reads atlas text; malformed text or an unsafe page name is a std::runtime_error naming the
    // line.
    static Atlas Parse(std::string_view text);

    Atlas() = default;
    Atlas(Atlas&&) noexcept = default;
    Atlas& operator=(Atlas&&) noexcept = default;

    const std::vector<std::unique_ptr<AtlasPage>>& Pages() const { return _pages; }
    const std::vector<AtlasRegion>& Regions() const { return _regions; }
    const AtlasRegion* FindRegion(std::string_view name) const;
    const AtlasPage* FindPage(std::string_view name) const;

private:
    std::vector<std::unique_ptr<AtlasPage>> _pages;  // stable addresses for the regions
    std::vector<AtlasRegion> _regions;
    std::unordered_map<std::string_view, size_t>
        _regionIndex;  // first region of each name, views into _regions
};

}  // namespace engine::skeleton2d
