#pragma once
// A 2D texture. The pixels stay on the CPU until the first draw uploads them,
// so textures can be made and checked without a GL context.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/image.h"

namespace engine::render {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    Texture(std::string name, Image image, TextureFilter filter = TextureFilter::Linear,
            TextureWrap wrap = TextureWrap::Repeat);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A 1x1 texture of one colour (the white default of every sampler).
    static std::shared_ptr<Texture> Solid(std::string name, Rgba8 colour);

    const std::string& Name() const { return _name; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Uploads on first use; needs a current GL context.
    uint32_t GlId();

protected:
    // A texture that lives only on the GPU (render targets).
    Texture(std::string name, int width, int height, uint32_t glId);

private:
    std::string _name;
    Image _image;
    int _width = 0;
    int _height = 0;
    TextureFilter _filter;
    TextureWrap _wrap;
    uint32_t _glId = 0;
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace engine::render
