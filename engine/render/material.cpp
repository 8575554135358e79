/*
 * Reads a material's named values by kind and builds the ready-made outline material. The getters
 * look in one map of variants, so a name holds one kind of value at a time and setting it as
 * another kind replaces the first.
 */
#include "engine/render/material.h"

namespace engine::render {

Material::Material(std::string shader, std::string name) : _shader(std::move(shader)), _name(std::move(name)) {}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = _values.find(name);
    if (it == _values.end()) return fallback;
    // get_if gives null when the name holds another kind, so a colour stored under this name
    // yields the fallback instead of throwing.
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

glm::vec4 Material::GetColor(const std::string& name, const glm::vec4& fallback) const {
    auto it = _values.find(name);
    if (it == _values.end()) return fallback;
    const glm::vec4* v = std::get_if<glm::vec4>(&it->second);
    return v ? *v : fallback;
}

TextureRef Material::GetTexture(const std::string& name) const {
    auto it = _values.find(name);
    if (it == _values.end()) return nullptr;
    const TextureRef* v = std::get_if<TextureRef>(&it->second);
    return v ? *v : nullptr;
}

MaterialRef MakeOutlineMaterial(const glm::vec4& color, float width) {
    auto outline = std::make_shared<Material>("Outline", "Outline");
    outline->SetColor("_OutlineColor", color);
    outline->SetFloat("_OutlineWidth", width);
    // Only the far side of the inflated shell shows, so it reads as a rim.
    outline->Cull = CullMode::Front;
    // The caller gets a fresh material each time, so changing one outline leaves others alone.
    return outline;
}

}  // namespace engine::render
