#pragma once
// One linked GLSL program with its uniform locations looked up by name once.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine::render {

class Shader {
public:
    // Compiles and links; Ok() false with Error() naming the stage on failure.
    Shader(std::string name, const std::string& vertexSource, const std::string& fragmentSource);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& Name() const { return _name; }
    bool Ok() const { return _program != 0; }
    const std::string& Error() const { return _error; }

    void Use() const;
    // -1 when the program has no such uniform (unused ones are optimised away).
    int Location(std::string_view uniform);
    void Set(std::string_view uniform, float value);
    void Set(std::string_view uniform, int value);
    void Set(std::string_view uniform, const glm::vec3& value);
    void Set(std::string_view uniform, const glm::vec4& value);
    void Set(std::string_view uniform, const glm::mat4& value);
    void SetArray(std::string_view uniform, const glm::mat4* values, size_t count);
    void SetArray(std::string_view uniform, const glm::vec4* values, size_t count);

private:
    std::string _name;
    std::string _error;
    uint32_t _program = 0;
    std::unordered_map<std::string, int> _locations;
};

}  // namespace engine::render
