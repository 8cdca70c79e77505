/*
 * Compiles two GLSL sources and links them into one program, which the object owns until its
 * destructor runs. When a compile or link fails, the constructor deletes the shaders and program
 * it made and throws GlError with the driver's log. Uniform() then caches locations for the Set
 * overloads, which write to the program in use, so Use() comes first.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace engine {

namespace {

std::string ShaderLog(GLuint s) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // The reported length counts the closing NUL, so a 12-character log gives n = 13 and the trim
    // below drops the extra byte.
    std::string log(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0) glGetShaderInfoLog(s, n, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

GLuint Compile(const std::string& program, GLenum stage, const char* source) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = ShaderLog(s);
        glDeleteShader(s);
        throw GlError("shader '" + program + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      " stage) does not compile: " + log);
    }
    return s;
}

}  // namespace

GlProgram::GlProgram(std::string name, const char* vs, const char* fs) : name_(std::move(name)) {
    GLuint v = Compile(name_, GL_VERTEX_SHADER, vs);
    GLuint f = 0;
    try {
        f = Compile(name_, GL_FRAGMENT_SHADER, fs);
    } catch (...) {
        glDeleteShader(v);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    // Every vertex layout in the backend uses these slots.
    glBindAttribLocation(id_, 0, "aPos");
    glBindAttribLocation(id_, 1, "aNormal");
    glBindAttribLocation(id_, 2, "aUV");
    glBindAttribLocation(id_, 3, "aColor");
    // Attribute slots take effect at link time, so the bindings above must come first.
    glLinkProgram(id_);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint n = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &n);
        std::string log(std::size_t(n > 0 ? n : 0), '\0');
        if (n > 0) glGetProgramInfoLog(id_, n, nullptr, log.data());
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        // A throwing constructor never reaches the destructor, so the program is deleted here.
        glDeleteProgram(id_);
        id_ = 0;
        throw GlError("shader '" + name_ + "' does not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GLint GlProgram::Uniform(const char* uniform) {
    auto it = uniforms_.find(uniform);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, uniform);
    // A -1 is cached too; GL ignores writes to location -1.
    uniforms_.emplace(uniform, loc);
    return loc;
}

}  // namespace engine
