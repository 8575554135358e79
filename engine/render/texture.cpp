/*
 * Keeps an image until GlId turns it into a GL texture, then drops the pixels and holds only the
 * GL name. A nonzero _glId marks the upload as done, and the destructor deletes that name,
 * including one handed to the protected constructor.
 */
#include "engine/render/texture.h"

#include "engine/render/gl.h"

namespace engine::render {

// The sizes come from the member _image, as the parameter has been moved from by then. This relies
// on _image being declared before _width and _height.
Texture::Texture(std::string name, Image image, TextureFilter filter, TextureWrap wrap)
    : _name(std::move(name)),
      _image(std::move(image)),
      _width(_image.Width),
      _height(_image.Height),
      _filter(filter),
      _wrap(wrap) {}

Texture::Texture(std::string name, int width, int height, uint32_t glId)
    : _name(std::move(name)),
      _width(width),
      _height(height),
      _filter(TextureFilter::Linear),
      _wrap(TextureWrap::Clamp),
      _glId(glId) {}

Texture::~Texture() {
    if (_glId) glDeleteTextures(1, &_glId);
}

std::shared_ptr<Texture> Texture::Solid(std::string name, Rgba8 colour) {
    Image image{1, 1, {colour.R, colour.G, colour.B, colour.A}};
    return std::make_shared<Texture>(std::move(name), std::move(image), TextureFilter::Nearest, TextureWrap::Repeat);
}

uint32_t Texture::GlId() {
    // With neither a name nor pixels there is nothing to upload, so the result is 0.
    if (_glId || _image.Empty()) return _glId;
    glGenTextures(1, &_glId);
    glBindTexture(GL_TEXTURE_2D, _glId);
    // Rows are tightly packed; this also overrides any alignment set elsewhere in the context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, _image.Pixels.data());
    const bool linear = _filter == TextureFilter::Linear;
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = _wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The GPU copy is all that is needed from now on.
    _image = {};
    return _glId;
}

}  // namespace engine::render
