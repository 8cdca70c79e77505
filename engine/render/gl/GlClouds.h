#pragma once
// The sky's cloud picture: a tiling field of soft noise, made once, that the sky shader stretches over
// the dome (two lookups a pixel instead of noise worked out per pixel, which the software renderer
// could not afford over a whole screen).
#include "engine/render/gl/Gl.h"

namespace engine {

// A 256 x 256 single-channel texture with mipmaps that repeats; the caller deletes it.
GLuint MakeCloudTexture();

}  // namespace engine
