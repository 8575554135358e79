#pragma once
// A shader by name with named values ("_Color", "_Color_1", "_MainTex",
// "_OutlineWidth", ...) and how it is blended, depth-tested and stencilled.
// Renderers share materials; a renderer that changes one for itself (a hit
// flash) copies it first (Clone).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <glm/glm.hpp>

#include "engine/render/texture.h"

namespace engine::render {

// How a drawn colour s (alpha a) meets the colour d already there.
enum class BlendMode {
    Opaque,    // s
    Normal,    // s a + d (1 - a)
    Additive,  // s a + d
    Multiply,  // s d + d (1 - a)
    Screen,    // s + d (1 - s)
};

enum class CullMode { Back, Front, Off };
enum class CompareFunction { Always, Never, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class StencilOp { Keep, Zero, Replace, Increment, Decrement, Invert };

// Clipping by stencil: a mask material writes Reference where it draws
// (Compare Always, Pass Replace, usually with colour writes off); clipped
// materials draw only where the stencil equals Reference (Compare Equal).
struct StencilState {
    bool Enabled = false;
    int Reference = 1;
    uint8_t ReadMask = 0xFF;
    uint8_t WriteMask = 0xFF;
    CompareFunction Compare = CompareFunction::Always;
    StencilOp Pass = StencilOp::Keep;
};

// Opaque things draw first, front to back; then the rest in queue order,
// back to front within a queue.
inline constexpr int kQueueOpaque = 2000;
inline constexpr int kQueueTransparent = 3000;

class Material {
public:
    using Value = std::variant<float, glm::vec4, TextureRef>;

    explicit Material(std::string shader = "Standard", std::string name = {});
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    const std::string& Name() const { return _name; }
    const std::string& ShaderName() const { return _shader; }
    void SetShaderName(std::string shader) { _shader = std::move(shader); }

    void SetFloat(const std::string& name, float value) { _values[name] = value; }
    void SetColor(const std::string& name, const glm::vec4& value) { _values[name] = value; }
    void SetTexture(const std::string& name, TextureRef texture) { _values[name] = std::move(texture); }
    bool HasProperty(const std::string& name) const { return _values.count(name) != 0; }
    // The value, or the fallback when it is missing or of another kind.
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    glm::vec4 GetColor(const std::string& name, const glm::vec4& fallback = glm::vec4(1.0f)) const;
    TextureRef GetTexture(const std::string& name) const;
    const std::map<std::string, Value>& Values() const { return _values; }

    BlendMode Blend = BlendMode::Opaque;
    CullMode Cull = CullMode::Back;
    bool DepthTest = true;
    bool DepthWrite = true;
    bool ColorWrite = true;
    StencilState Stencil;
    // Opaque materials default to kQueueOpaque, blended ones to kQueueTransparent.
    std::optional<int> RenderQueue;
    int Queue() const { return RenderQueue.value_or(Blend == BlendMode::Opaque ? kQueueOpaque : kQueueTransparent); }

private:
    std::string _shader;
    std::string _name;
    std::map<std::string, Value> _values;
};

using MaterialRef = std::shared_ptr<Material>;

// "First material + outline": the outline drawn behind the mesh it follows.
MaterialRef MakeOutlineMaterial(const glm::vec4& color, float width);

}  // namespace engine::render
