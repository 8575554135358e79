#pragma once
// Shaders by name. Materials name their shader; the registry compiles it on
// first use, once per variant (static or skinned). Other subsystems register
// their own programs (a 2D skeleton's, a creature's splat) beside the
// built-in ones:
//   "Standard"  lit by the scene's lights: _Color x vertex colour x _MainTex
//   "Unlit"     _Color x vertex colour x _MainTex, no lighting (sprites, 2D)
//   "Outline"   the mesh pushed out along its normals by _OutlineWidth and
//               filled with _OutlineColor; drawn after the first material
//
// Every program gets the uniforms the renderer sets: _Model, _View,
// _Projection, _Joints[] (skinned variant, with SKINNED defined), the lights
// (_Ambient, _LightDirection[4], _LightColor[4], _LightCount, _PointPosition[4]
// with the range in w, _PointColor[4], _PointCount), and the mesh attributes
// _Position, _Normal, _VertexColor, _Uv, _JointIndices, _JointWeights.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/render/shader.h"

namespace engine::render {

struct ShaderSource {
    // GLSL without the #version line, which the registry adds with the defines.
    std::string Vertex;
    std::string Fragment;
};

class ShaderRegistry {
public:
    // With the built-in programs registered.
    ShaderRegistry();

    // Replaces a program of the same name (the compiled variants go too).
    void Register(const std::string& name, ShaderSource source);
    bool Has(const std::string& name) const { return _sources.count(name) != 0; }
    // The compiled program, or nullptr (logged once) when unknown or broken.
    // Needs a current GL context.
    Shader* Get(const std::string& name, bool skinned = false);

    // The shared vertex part of the built-in programs (skinning and
    // transforms), for programs that only change the fragment stage.
    static const std::string& StandardVertex();

private:
    std::map<std::string, ShaderSource> _sources;
    std::map<std::pair<std::string, bool>, std::unique_ptr<Shader>> _compiled;
};

}  // namespace engine::render
