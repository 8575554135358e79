/*
 * Compiles a vertex and a fragment source, links them into one GL program and sets its uniforms by
 * name. The constructor stores the program id after a successful link; on failure the id stays 0
 * and _error holds the log. The setters go through Location, which caches what GL answers. They
 * write to whichever program is current, so Use() has to be called before them.
 */
#include "engine/render/shader.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl.h"

namespace engine::render {

namespace {

// Returns 0 on failure, with the stage name and the driver's log in error; otherwise the caller
// owns the shader object.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char is allocated, so an empty log still reads as a terminated
        // string.
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Shader::Shader(std::string name, const std::string& vertexSource, const std::string& fragmentSource)
    : _name(std::move(name)) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, _error);
    if (!vs) return;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, _error);
    if (!fs) {
        glDeleteShader(vs);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The mesh's attribute slots (engine/render/mesh.cpp).
    const char* attributes[] = {"_Position", "_Normal", "_VertexColor", "_Uv", "_JointIndices", "_JointWeights"};
    // Bindings take effect at link time, so they must precede glLinkProgram. The array index is
    // the slot: _Uv goes to 3.
    for (GLuint i = 0; i < 6; ++i) glBindAttribLocation(program, i, attributes[i]);
    glLinkProgram(program);
    // GL keeps attached shaders alive until the program is deleted, so this only gives up our hold
    // on them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        _error = std::string("link: ") + log;
        glDeleteProgram(program);
        return;
    }
    _program = program;
}

Shader::~Shader() {
    if (_program) glDeleteProgram(_program);
}

void Shader::Use() const { glUseProgram(_program); }

// Misses are cached as -1 as well, so a uniform the program lacks costs one GL query and the
// setters then skip it.
int Shader::Location(std::string_view uniform) {
    auto it = _locations.find(std::string(uniform));
    if (it != _locations.end()) return it->second;
    std::string key(uniform);
    int location = _program ? glGetUniformLocation(_program, key.c_str()) : -1;
    _locations.emplace(std::move(key), location);
    return location;
}

void Shader::Set(std::string_view uniform, float value) {
    if (int l = Location(uniform); l >= 0) glUniform1f(l, value);
}
void Shader::Set(std::string_view uniform, int value) {
    if (int l = Location(uniform); l >= 0) glUniform1i(l, value);
}
void Shader::Set(std::string_view uniform, const glm::vec3& value) {
    if (int l = Location(uniform); l >= 0) glUniform3fv(l, 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniform, const glm::vec4& value) {
    if (int l = Location(uniform); l >= 0) glUniform4fv(l, 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniform, const glm::mat4& value) {
    // GL_FALSE because glm stores matrices by column, as GL expects.
    if (int l = Location(uniform); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(value));
}
void Shader::SetArray(std::string_view uniform, const glm::mat4* values, size_t count) {
    // The count test comes first because values[0] must not be read from an empty array.
    if (int l = Location(uniform); l >= 0 && count > 0)
        glUniformMatrix4fv(l, static_cast<GLsizei>(count), GL_FALSE, glm::value_ptr(values[0]));
}
void Shader::SetArray(std::string_view uniform, const glm::vec4* values, size_t count) {
    if (int l = Location(uniform); l >= 0 && count > 0)
        glUniform4fv(l, static_cast<GLsizei>(count), glm::value_ptr(values[0]));
}

}  // namespace engine::render
