/*
 * Translates material settings into global GL state and needs a current context.
 * ApplyMaterialState sets each switch either on or off, so one material's settings do not leak
 * into the next draw. The winding that culling depends on is set only in ResetState, which
 * therefore has to run before culled materials are drawn.
 */
#include "engine/render/gl_state.h"

#include "engine/render/gl.h"

namespace engine::render {

namespace {

GLenum Compare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Always: return GL_ALWAYS;
        case CompareFunction::Never: return GL_NEVER;
        case CompareFunction::Equal: return GL_EQUAL;
        case CompareFunction::NotEqual: return GL_NOTEQUAL;
        case CompareFunction::Less: return GL_LESS;
        case CompareFunction::LessEqual: return GL_LEQUAL;
        case CompareFunction::Greater: return GL_GREATER;
        case CompareFunction::GreaterEqual: return GL_GEQUAL;
    }
    // Reached only by a value outside the enum; the stencil test then passes.
    return GL_ALWAYS;
}

GLenum Op(StencilOp op) {
    switch (op) {
        case StencilOp::Keep: return GL_KEEP;
        case StencilOp::Zero: return GL_ZERO;
        case StencilOp::Replace: return GL_REPLACE;
        case StencilOp::Increment: return GL_INCR;
        case StencilOp::Decrement: return GL_DECR;
        case StencilOp::Invert: return GL_INVERT;
    }
    return GL_KEEP;
}

}  // namespace

void ApplyMaterialState(const Material& m) {
    switch (m.Blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Normal:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75, where GL_SRC_ALPHA would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // The factors zero and one leave the target's alpha as it was, here and in the two
            // modes below.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            // A source of 0.5 with alpha 1 over 0.8 gives 0.4; a source of 0 with alpha 0 leaves
            // 0.8.
            glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Screen:
            glEnable(GL_BLEND);
            // Source plus target times (1 - source): 0.5 over 0.5 gives 0.75.
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ZERO, GL_ONE);
            break;
    }
    if (m.DepthTest) {
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a surface can be drawn again over itself.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // GL writes no depth while the depth test is off, so DepthWrite matters only together with
    // DepthTest.
    glDepthMask(m.DepthWrite ? GL_TRUE : GL_FALSE);
    const GLboolean colour = m.ColorWrite ? GL_TRUE : GL_FALSE;
    glColorMask(colour, colour, colour, colour);
    if (m.Cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(m.Cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    if (m.Stencil.Enabled) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(Compare(m.Stencil.Compare), m.Stencil.Reference, m.Stencil.ReadMask);
        // Pixels failing the stencil or depth test leave the stencil value alone; only those
        // passing both apply the material's operation.
        glStencilOp(GL_KEEP, GL_KEEP, Op(m.Stencil.Pass));
        glStencilMask(m.Stencil.WriteMask);
    } else {
        glDisable(GL_STENCIL_TEST);
        // The mask also limits glClear, so it is opened again for a later stencil clear.
        glStencilMask(0xFF);
    }
}

void ResetState() {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth and colour masks too; left closed, they would stop the next frame
    // from being cleared.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glDisable(GL_CULL_FACE);
    // Meshes are wound clockwise seen from outside (engine/render/mesh.h).
    glFrontFace(GL_CW);
}

}  // namespace engine::render
