/*
 * Makes an offscreen framebuffer that draws its colour into a texture and keeps depth and stencil
 * in one shared renderbuffer. Create generates the GL objects and passes their ids to the
 * constructor, which gives the colour texture to the Texture base and holds the other two for the
 * destructor to delete. An incomplete framebuffer is logged but still returned, so callers have to
 * check Complete().
 */
#include "engine/render/render_target.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace engine::render {

RenderTarget::RenderTarget(std::string name, int width, int height, uint32_t colour, uint32_t framebuffer,
                           uint32_t depth, bool complete)
    : Texture(std::move(name), width, height, colour),
      _framebuffer(framebuffer),
      _depthStencil(depth),
      _complete(complete) {}

RenderTarget::~RenderTarget() {
    if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
}

std::shared_ptr<RenderTarget> RenderTarget::Create(std::string name, int width, int height) {
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    GLuint colour = 0, framebuffer = 0, depth = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has one level and no mipmaps. GL's default minifying filter expects mipmaps and
    // would leave the texture incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the window's framebuffer bound, so later drawing does not land in the new target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) Log::Error("Render target " + name + " is incomplete");
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<RenderTarget>(
        new RenderTarget(std::move(name), width, height, colour, framebuffer, depth, complete));
}

}  // namespace engine::render
