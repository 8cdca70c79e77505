#pragma once
// A linked vertex + fragment shader program with its uniform locations looked up once.
#include <string>
#include <unordered_map>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/gl/Gl.h"

namespace engine {

class GlProgram {
public:
    // Throws GlError naming the program and the stage with the driver's log when a stage does not
    // compile or the program does not link.
    GlProgram(std::string name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    const std::string& name() const { return name_; }
    GLuint id() const { return id_; }
    void Use() const { glUseProgram(id_); }
    // -1 when the program has no such (active) uniform. Names are string literals: the cache is keyed
    // by their address, so a lookup costs no allocation.
    GLint Uniform(const char* uniform);

    void Set(const char* u, int v) { glUniform1i(Uniform(u), v); }
    void Set(const char* u, float v) { glUniform1f(Uniform(u), v); }
    void Set(const char* u, const Vector3& v) { glUniform3f(Uniform(u), v.x, v.y, v.z); }
    void Set(const char* u, const Vector4& v) { glUniform4f(Uniform(u), v.x, v.y, v.z, v.w); }
    void Set(const char* u, const Color& c) { glUniform4f(Uniform(u), c.r, c.g, c.b, c.a); }
    void Set(const char* u, const Matrix4x4& m) { glUniformMatrix4fv(Uniform(u), 1, GL_FALSE, m.data()); }

private:
    std::string name_;
    GLuint id_ = 0;
    std::unordered_map<const char*, GLint> uniforms_;
};

}  // namespace engine
