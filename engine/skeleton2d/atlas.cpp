/*
 * Turns atlas text into pages and regions and answers lookups by name. Parse walks the text line
 * by line, tracking the current page, the open region and whether a page name is due; Finish
 * computes a region's texture coordinates only once that region is closed. The name index is built
 * last, because its keys view the strings inside the finished region vector. The lookups hand out
 * pointers into the atlas's own storage.
 */
#include "engine/skeleton2d/atlas.h"

#include <charconv>
#include <stdexcept>

namespace engine::skeleton2d {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

[[noreturn]] void Fail(size_t line, const std::string& what) {
    throw std::runtime_error("atlas line " + std::to_string(line) + ": " + what);
}

// "a, b" or "a,b" as two whole numbers in [0, 1 << 16].
std::pair<int, int> Pair(std::string_view value, size_t line) {
    auto comma = value.find(',');
    if (comma == std::string_view::npos) {
        Fail(line, "expected two numbers");
    }
    int out[2] = {0, 0};
    std::string_view parts[2] = {Trim(value.substr(0, comma)), Trim(value.substr(comma + 1))};
    for (int i = 0; i < 2; ++i) {
        // from_chars skips no spaces, hence the Trim above. Comparing end with the end of the part
        // refuses leftovers: "1, 2, 3" splits at its first comma and fails on "2, 3". Negative
        // values down to -65536 pass here; Finish refuses them for positions and sizes, while
        // offsets may stay negative.
        auto [end, ec] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), out[i]);
        if (ec != std::errc() || end != parts[i].data() + parts[i].size() || out[i] < -(1 << 16) ||
            out[i] > (1 << 16)) {
            Fail(line, "\"" + std::string(parts[i]) + "\" is not a whole number");
        }
    }
    return {out[0], out[1]};
}

// Runs after the last property of a region, since rotate, xy and size may come in any order. Its
// errors carry the line of the region's name.
void Finish(AtlasRegion& r, size_t line) {
    if (r.page == nullptr) {
        Fail(line, "region \"" + r.name + "\" before any page");
    }
    if (r.width < 0 || r.height < 0 || r.x < 0 || r.y < 0) {
        Fail(line, "region \"" + r.name + "\" has a negative position or size");
    }
    if (r.originalWidth == 0 && r.originalHeight == 0) {
        r.originalWidth = r.width;
        r.originalHeight = r.height;
    }
    // A page without a size divides by 1, so its regions' coordinates stay in pixels.
    float pw = r.page->width > 0 ? static_cast<float>(r.page->width) : 1.0F;
    float ph = r.page->height > 0 ? static_cast<float>(r.page->height) : 1.0F;
    // A rotated region covers its height across the page and its width down it: 30 by 10 at (0, 0)
    // on a 100 by 100 page gives u2 = 0.1 and v2 = 0.3.
    int w = r.rotate ? r.height : r.width;
    int h = r.rotate ? r.width : r.height;
    r.u = static_cast<float>(r.x) / pw;
    r.v = static_cast<float>(r.y) / ph;
    r.u2 = static_cast<float>(r.x + w) / pw;
    r.v2 = static_cast<float>(r.y + h) / ph;
}

}  // namespace

// Two dots are refused anywhere in the name, so "a..b" fails as well.
bool IsSafePageName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

Atlas Atlas::Parse(std::string_view text) {
    Atlas atlas;
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool expectPage = true;
    size_t lineNumber = 0;
    size_t regionLine = 0;
    auto closeRegion = [&]() {
        if (region != nullptr) {
            Finish(*region, regionLine);
            region = nullptr;
        }
    };
    // Regions are gathered by index: finishing one may move the vector.
    size_t start = 0;
    // The bound includes text.size(), so text ending in a newline gets one last empty line, which
    // closes the open region.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::string_view line = Trim(raw);
        if (line.empty()) {
            closeRegion();
            expectPage = true;
            if (end == text.size()) {
                break;
            }
            continue;
        }
        // Indentation is read from the raw line because Trim has removed it from line.
        bool indented = raw.front() == ' ' || raw.front() == '\t';
        auto colon = line.find(':');
        if (expectPage && colon == std::string_view::npos && !indented) {
            std::string name(line);
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
                name.resize(name.size() - 4);
            }
            if (!IsSafePageName(name)) {
                Fail(lineNumber, "page name \"" + name + "\" is refused");
            }
            atlas._pages.push_back(std::make_unique<AtlasPage>());
            page = atlas._pages.back().get();
            page->name = std::move(name);
            expectPage = false;
            continue;
        }
        // After a blank line, an indented line or one with a colon starts no page and still
        // belongs to the previous one.
        expectPage = false;
        if (colon == std::string_view::npos) {
            // The open region must be finished before push_back, which may move the vector and
            // leave region dangling.
            closeRegion();
            if (page == nullptr) {
                Fail(lineNumber, "region before any page");
            }
            atlas._regions.push_back({});
            region = &atlas._regions.back();
            region->name = std::string(line);
            region->page = page;
            regionLine = lineNumber;
            continue;
        }
        std::string_view key = Trim(line.substr(0, colon));
        std::string_view value = Trim(line.substr(colon + 1));
        // While no region is open, properties go to the page; once one is open, "size" means the
        // region's size.
        if (region == nullptr) {
            if (page == nullptr) {
                Fail(lineNumber, "property before any page");
            }
            if (key == "size") {
                auto [w, h] = Pair(value, lineNumber);
                if (w <= 0 || h <= 0) {
                    Fail(lineNumber, "page size must be positive");
                }
                page->width = w;
                page->height = h;
            }
            continue;  // format, filter and repeat are the renderer's business
        }
        if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
        } else if (key == "xy") {
            std::tie(region->x, region->y) = Pair(value, lineNumber);
        } else if (key == "size") {
            std::tie(region->width, region->height) = Pair(value, lineNumber);
        } else if (key == "orig") {
            std::tie(region->originalWidth, region->originalHeight) = Pair(value, lineNumber);
        } else if (key == "offset") {
            std::tie(region->offsetX, region->offsetY) = Pair(value, lineNumber);
        }
    }
    closeRegion();
    atlas._regionIndex.reserve(atlas._regions.size());
    // emplace keeps an existing entry, so the first of several regions with the same name wins.
    // Adding regions after this could leave the views in the index dangling.
    for (size_t i = 0; i < atlas._regions.size(); ++i) {
        atlas._regionIndex.emplace(atlas._regions[i].name, i);
    }
    return atlas;
}

const AtlasRegion* Atlas::FindRegion(std::string_view name) const {
    auto it = _regionIndex.find(name);
    return it == _regionIndex.end() ? nullptr : &_regions[it->second];
}

const AtlasPage* Atlas::FindPage(std::string_view name) const {
    for (const auto& p : _pages) {
        if (p->name == name) {
            return p.get();
        }
    }
    return nullptr;
}

}  // namespace engine::skeleton2d
