#pragma once
// An offscreen picture a camera draws into: a colour texture (which the UI
// can show) with depth and stencil.

#include <cstdint>
#include <memory>

#include "engine/render/texture.h"

namespace engine::render {

class RenderTarget : public Texture {
public:
    // Needs a current GL context. Sizes are clamped to 1..4096.
    static std::shared_ptr<RenderTarget> Create(std::string name, int width, int height);
    ~RenderTarget();

    uint32_t Framebuffer() const { return _framebuffer; }
    bool Complete() const { return _complete; }

private:
    RenderTarget(std::string name, int width, int height, uint32_t colour, uint32_t framebuffer, uint32_t depth,
                 bool complete);

    uint32_t _framebuffer = 0;
    uint32_t _depthStencil = 0;
    bool _complete = false;
};

using RenderTargetRef = std::shared_ptr<RenderTarget>;

}  // namespace engine::render
