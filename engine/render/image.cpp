/*
 * Moves pixels between encoded files, memory and the GL framebuffer, as packed RGBA rows from the
 * top. LoadImageFile only reads the bytes; LoadImageMemory checks and decodes them. ReadPixels
 * returns an image in the layout SavePng writes.
 */
#include "engine/render/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>
#include <fstream>

#include "engine/render/gl.h"

namespace engine::render {

Rgba8 Image::At(int x, int y) const {
    // Outside the image the answer is the default pixel, opaque black.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return {};
    // Pixel (2, 1) of an image 4 wide starts at byte (1 * 4 + 2) * 4 = 24.
    const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::optional<Image> LoadImageMemory(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Image> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // stb takes the length as an int, so longer data is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return fail("no image data");
    int w = 0, h = 0, channels = 0;
    const auto length = static_cast<int>(bytes.size());
    // The header first: a forged size must not reach the decoder's allocation.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) return fail(stbi_failure_reason());
    // At the limit, 8192 * 8192 * 4 is 268435456 bytes, which still fits an int.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return fail("image too large");
    // The final 4 asks for RGBA whatever the file holds, so the copy below may count four bytes
    // per pixel even when `channels` says 3.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!data) return fail(stbi_failure_reason());
    Image image{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
    stbi_image_free(data);
    return image;
}

std::optional<Image> LoadImageFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = LoadImageMemory(bytes, error);
    // LoadImageMemory knows no file name, so it is put in front of the reason here.
    if (!image && error) *error = file.string() + ": " + *error;
    return image;
}

bool SavePng(const Image& image, const std::filesystem::path& file) {
    if (image.Empty()) return false;
    // The last argument is the distance between rows in bytes.
    return stbi_write_png(file.string().c_str(), image.Width, image.Height, 4, image.Pixels.data(), image.Width * 4) !=
           0;
}

Image ReadPixels(int width, int height) {
    Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    if (image.Empty()) return {};
    // Rows arrive without padding, matching the size of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.Pixels.data());
    // GL gives the bottom row first.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from both ends inwards. With height 5, rows 0 and 4 and rows 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &image.Pixels[y * row];
        uint8_t* b = &image.Pixels[(height - 1 - y) * row];
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return image;
}

}  // namespace engine::render
