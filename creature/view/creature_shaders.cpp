#include "creature/view/creature_shaders.h"

namespace creature::view {
namespace {

// Swap texture: one row per colour row, four bands across (primary 1, shaded 1, primary 2,
// shaded 2). A shift of 2 makes the second pair the slot's primary one. The zone masks: _Splat0 red
// primary zone, green secondary zone, blue the shaded side; _Splat1 red a sparkle (mystic looks),
// green a speckle. Pixels outside every zone keep their grey shading.
const char* const kSplatFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LineTex;
uniform sampler2D _Splat0Tex;
uniform sampler2D _Splat1Tex;
uniform sampler2D _SwapTex;

vec3 Band(int row, int band) {
    ivec2 size = textureSize(_SwapTex, 0);
    int width = max(size.x / 4, 1);
    ivec2 texel = ivec2(clamp(band, 0, 3) * width + width / 2, clamp(row, 0, max(size.y - 1, 0)));
    return texelFetch(_SwapTex, texel, 0).rgb;
}

void main() {
    int row = int(vColor.r * 255.0 + 0.5);
    int shift = int(vColor.g * 255.0 + 0.5) >= 2 ? 2 : 0;
    vec4 shade = texture(_MainTex, vUv);
    vec4 line = texture(_LineTex, vUv);
    // Regions keep a clear margin around their pixels: nothing to tint or blend there.
    if (max(shade.a, line.a) <= 0.0) discard;
    vec4 splat0 = texture(_Splat0Tex, vUv);
    vec4 splat1 = texture(_Splat1Tex, vUv);

    vec3 primary = mix(Band(row, shift), Band(row, shift + 1), splat0.b);
    vec3 secondary = mix(Band(row, 2 - shift), Band(row, 3 - shift), splat0.b);
    float weight = splat0.r + splat0.g;
    vec3 tint = weight > 0.0 ? (primary * splat0.r + secondary * splat0.g) / weight : vec3(1.0);
    vec3 colour = mix(shade.rgb, tint * shade.rgb, clamp(weight, 0.0, 1.0));
    colour *= 1.0 - 0.25 * splat1.g;
    colour = min(colour + 0.6 * splat1.r, vec3(1.0));
    colour = mix(colour, line.rgb, line.a);

    float alpha = max(shade.a, line.a) * vColor.a * _Color.a;
    fragColor = vec4(colour * _Color.rgb, alpha);
}
)";

}  // namespace

void RegisterCreatureShaders(engine::render::ShaderRegistry& programs, creature::ShaderRegistry& names) {
    for (const char* name : {kSplatShader, kSplatGraphicShader}) {
        programs.Register(name, {engine::render::ShaderRegistry::StandardVertex(), kSplatFragment});
        names.Register(name);
    }
}

}  // namespace creature::view
