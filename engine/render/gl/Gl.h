#pragma once
// The OpenGL 3.3 core entry points. Linux's libGL exports every core function, so we call them
// directly instead of loading pointers at run time.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <stdexcept>
#include <string>

namespace engine {

// A GL failure the game cannot draw past: a shader that does not compile or link, a framebuffer that
// cannot be completed, a missing font.
class GlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
