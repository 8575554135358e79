/*
 * Holds the built-in GLSL sources and turns registered sources into compiled programs on demand.
 * The constructor registers three programs that share one vertex text, with #defines switching
 * skinning and outlines on. Get looks in _compiled under name and variant, and on a miss builds
 * the program from _sources and stores the result, even a failed one. Register drops both compiled
 * variants so the next Get builds from the new source.
 */
#include "engine/render/shader_registry.h"

#include "engine/core/log.h"

namespace engine::render {

namespace {

// Skinning blends four joint matrices by weight: weights (0.75, 0.25, 0, 0) take three quarters of
// the first joint and one of the second. The result replaces _Model. The outline offset is added
// after the model transform, so its width is in world units and does not grow with the object's
// scale.
const std::string kVertex = R"(
in vec3 _Position;
in vec3 _Normal;
in vec4 _VertexColor;
in vec2 _Uv;
in uvec4 _JointIndices;
in vec4 _JointWeights;

uniform mat4 _Model;
uniform mat4 _View;
uniform mat4 _Projection;
uniform float _OutlineWidth;
#ifdef SKINNED
uniform mat4 _Joints[64];
#endif

out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;

void main() {
#ifdef SKINNED
    mat4 skin = _JointWeights.x * _Joints[_JointIndices.x] + _JointWeights.y * _Joints[_JointIndices.y] +
                _JointWeights.z * _Joints[_JointIndices.z] + _JointWeights.w * _Joints[_JointIndices.w];
    // Joint matrices are in world space already.
    mat4 model = skin;
#else
    mat4 model = _Model;
#endif
    vec3 normal = normalize(mat3(model) * _Normal);
    vec4 world = model * vec4(_Position, 1.0);
#ifdef OUTLINE
    world.xyz += normal * _OutlineWidth;
#endif
    vWorldPosition = world.xyz;
    vNormal = normal;
    vColor = _VertexColor;
    vUv = _Uv;
    gl_Position = _Projection * _View * world;
}
)";

// What the shared vertex stage hands every fragment stage, and the base colour values.
const std::string kFragmentInputs = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;

uniform vec4 _Color;
uniform sampler2D _MainTex;
)";

// Point lights fade with the square of the remaining range: at distance 5 with range 10, fall is
// 0.5 and the light counts for 0.25. The 1e-4 floors avoid dividing by zero. Lighting leaves alpha
// alone.
const std::string kLitFragment = kFragmentInputs + R"(uniform vec3 _Ambient;
uniform vec4 _LightDirection[4];
uniform vec4 _LightColor[4];
uniform int _LightCount;
uniform vec4 _PointPosition[4];
uniform vec4 _PointColor[4];
uniform int _PointCount;

void main() {
    vec4 base = _Color * vColor * texture(_MainTex, vUv);
    vec3 n = normalize(vNormal);
    vec3 light = _Ambient;
    for (int i = 0; i < _LightCount; ++i)
        light += _LightColor[i].rgb * max(dot(n, -_LightDirection[i].xyz), 0.0);
    for (int i = 0; i < _PointCount; ++i) {
        vec3 toLight = _PointPosition[i].xyz - vWorldPosition;
        float d = length(toLight);
        float fall = clamp(1.0 - d / max(_PointPosition[i].w, 1e-4), 0.0, 1.0);
        light += _PointColor[i].rgb * max(dot(n, toLight / max(d, 1e-4)), 0.0) * fall * fall;
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

const std::string kUnlitFragment = kFragmentInputs + R"(
void main() {
    fragColor = _Color * vColor * texture(_MainTex, vUv);
}
)";

const std::string kOutlineFragment = R"(
out vec4 fragColor;
uniform vec4 _OutlineColor;

void main() {
    fragColor = _OutlineColor;
}
)";

}  // namespace

const std::string& ShaderRegistry::StandardVertex() { return kVertex; }

ShaderRegistry::ShaderRegistry() {
    Register("Standard", {kVertex, kLitFragment});
    Register("Unlit", {kVertex, kUnlitFragment});
    // The define compiles the push along the normals into the shared vertex text.
    Register("Outline", {"#define OUTLINE 1\n" + kVertex, kOutlineFragment});
}

void ShaderRegistry::Register(const std::string& name, ShaderSource source) {
    _sources[name] = std::move(source);
    // Erasing destroys the compiled programs, so pointers from an earlier Get of this name must
    // not be used afterwards. A remembered failure is forgotten too and gets a new try.
    _compiled.erase({name, false});
    _compiled.erase({name, true});
}

Shader* ShaderRegistry::Get(const std::string& name, bool skinned) {
    auto key = std::make_pair(name, skinned);
    // The stored pointer may be null, which marks a program that already failed.
    if (auto it = _compiled.find(key); it != _compiled.end()) return it->second.get();
    auto source = _sources.find(name);
    std::unique_ptr<Shader> shader;
    if (source == _sources.end()) {
        Log::Error("Unknown shader " + name);
    } else {
        const std::string header = std::string("#version 330 core\n") + (skinned ? "#define SKINNED 1\n" : "");
        // A #define at the top of a registered source must come after #version.
        shader = std::make_unique<Shader>(name, header + source->second.Vertex, header + source->second.Fragment);
        if (!shader->Ok()) {
            Log::Error("Shader " + name + " does not build: " + shader->Error());
            shader.reset();
        }
    }
    // Taken before the move below empties shader. The registry keeps ownership.
    Shader* result = shader.get();
    // A broken or unknown program is remembered as missing, so it is reported once.
    _compiled.emplace(std::move(key), std::move(shader));
    return result;
}

}  // namespace engine::render
