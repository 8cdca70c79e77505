#pragma once
// GLSL 3.30 of the instanced pass: the vertex side places, turns and sizes each copy and shrinks it
// into the ground towards the fade distance; the fragment side lights it as the world's meshes are lit
// (with kLightingCommon in front of it).

namespace engine::glsl {

inline const char* kInstancedVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 5) in vec4 iPosScale;
layout(location = 6) in vec2 iTurn;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 uFade;  // start, end, sway (metres a metre of height), unused
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec2 vUV0;
out vec4 vColor;
out vec3 vObject;
void main() {
    float d = distance(iPosScale.xyz, uCameraPos);
    float k = iPosScale.w * (1.0 - smoothstep(uFade.x, uFade.y, d));
    vec3 p = aPos * k;
    vec3 q = vec3(iTurn.x * p.x + iTurn.y * p.z, p.y, -iTurn.y * p.x + iTurn.x * p.z);
    vec3 n = vec3(iTurn.x * aNormal.x + iTurn.y * aNormal.z, aNormal.y, -iTurn.y * aNormal.x + iTurn.x * aNormal.z);
    // The wind bends the tips, each copy a little out of step with the next.
    float phase = uTime * 1.7 + iPosScale.x * 0.37 + iPosScale.z * 0.23;
    q.xz += uFade.z * max(aPos.y, 0.0) * k * vec2(sin(phase), cos(phase * 0.8) * 0.5);
    vec3 w = iPosScale.xyz + q;
    vWorld = w;
    vNormal = n;
    vUV = aUV;
    vUV0 = aUV;
    vColor = aColor;
    vObject = aPos;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

inline const char* kInstancedMain = R"(
uniform vec4 uColor;
uniform float uGloss;
void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = uColor.rgb * vColor.rgb;
    fragColor = vec4(Fog(Shade(albedo, uGloss, 0.0, n)), 1.0);
}
)";

}  // namespace engine::glsl
