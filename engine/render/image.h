#pragma once
// Pixels on the CPU: what textures are made from and what screenshots give.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::render {

struct Rgba8 {
    uint8_t R = 0, G = 0, B = 0, A = 255;
    bool operator==(const Rgba8&) const = default;
};

struct Image {
    int Width = 0;
    int Height = 0;
    // Rows from the top, four bytes per pixel.
    std::vector<uint8_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    Rgba8 At(int x, int y) const;
};

// Largest side accepted from a file: anything bigger is refused before it is decoded.
inline constexpr int kMaxImageSide = 8192;

// PNG, JPEG, TGA or BMP through stb; nullopt with the reason in `error`.
std::optional<Image> LoadImageFile(const std::filesystem::path& file, std::string* error = nullptr);
std::optional<Image> LoadImageMemory(std::span<const uint8_t> bytes, std::string* error = nullptr);
bool SavePng(const Image& image, const std::filesystem::path& file);

// The current framebuffer's pixels (rows from the top), or a rectangle of it.
Image ReadPixels(int width, int height);

}  // namespace engine::render
