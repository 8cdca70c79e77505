/*
 * Holds the shader text that the backend compiles at run time, as vertex and fragment stages whose
 * out and in names must match. kLightingCommon has the #version line but no main(), while kLitMain
 * and kTerrainMain have a main() but no #version, so each of those two is complete only when
 * appended to kLightingCommon; their inputs are the outputs of kLitVertex. Attribute locations are
 * fixed at 0 position, 1 normal, 2 texture coordinate and 3 colour, so one vertex layout serves
 * each stage that reads attributes. The sky reads none and builds its triangle from gl_VertexID.
 * Uniforms are found by name from C++, so renaming one here means changing that string too.
 */
#pragma once
// GLSL 3.30 sources of the backend's programs.

namespace engine::glsl {

// Meshes, particles and lines: one program, switched by uniforms. The material side carries the
// game's properties: body paint colour (_1DecalColor), the decal layer (_2Decal), dirt and mud
// (_DirtColor with _DirtIntensity / _MudIntensity), tyre prints in mud (_TrackTex), metallic and gloss; the light side a sun with a
// shadow map, up to eight point and spot lights, a three-colour ambient and fog.
inline const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uNormalMat;
uniform vec4 uMainTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec2 vUV0;
out vec4 vColor;
out vec3 vObject;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uNormalMat) * aNormal;
    vUV = aUV * uMainTexST.xy + uMainTexST.zw;
    vUV0 = aUV;
    vColor = aColor;
    vObject = aPos;
    gl_Position = uViewProj * w;
}
)";

// What every lit surface shares: the scene's light (sun with its shadow map, point and spot lights,
// three-colour ambient, sky reflection) and fog. Shade() lights an albedo at a normal.
inline const char* kLightingCommon = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec2 vUV0;
in vec4 vColor;
in vec3 vObject;
out vec4 fragColor;

uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;
uniform int uShadowSoft;
uniform float uShadowStrength;
uniform float uShadowDistance;
uniform float uShadowTexel;
uniform mat4 uShadowMatrix;
uniform int uReceiveShadows;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec3 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec3 uFogColor;
uniform float uFogDensity;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float fbm(vec3 p) {
    return 0.55 * noise(p) + 0.3 * noise(p * 2.03 + 7.1) + 0.15 * noise(p * 4.01 + 3.7);
}

float Shadow(vec3 n) {
    if (uShadowOn == 0 || uReceiveShadows == 0) return 1.0;
    float dist = length(vWorld - uCameraPos);
    if (dist > uShadowDistance) return 1.0;
    vec4 sc = uShadowMatrix * vec4(vWorld + n * uShadowTexel * 1.5, 1.0);
    vec3 p = sc.xyz / sc.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit;
    if (uShadowSoft != 0) {
        // Four filtered taps a texel apart: each already blends four depths, so the edge is soft
        // over about three texels.
        vec2 texel = vec2(1.0) / vec2(textureSize(uShadowMap, 0));
        lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z)));
    } else {
        lit = texture(uShadowMap, p);
    }
    // Shadows fade out towards the shadow distance instead of ending at a line.
    float fade = clamp((uShadowDistance - dist) / (uShadowDistance * 0.15), 0.0, 1.0);
    return mix(1.0, lit, uShadowStrength * fade);
}

vec3 Sky(vec3 dir) {
    float h = dir.y;
    return h >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(clamp(h, 0.0, 1.0), 0.6)) : mix(uSkyHorizon, uAmbientGround, clamp(-h * 3.0, 0.0, 1.0));
}

vec3 Fog(vec3 c) {
    if (uFogDensity <= 0.0) return c;
    float d = length(vWorld - uCameraPos) * uFogDensity;
    return mix(uFogColor, c, exp(-d * d));
}

vec3 Shade(vec3 albedo, float gloss, float metallic, vec3 n) {
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 l = -uSunDir;
    vec3 diffuseColor = albedo * (1.0 - metallic);
    vec3 specColor = mix(vec3(0.04), albedo, metallic);
    float shininess = exp2(gloss * 10.0 + 1.0);
    float specNorm = (shininess + 8.0) / 25.0;

    float up = n.y;
    vec3 ambient = up >= 0.0 ? mix(uAmbientEquator, uAmbientSky, up) : mix(uAmbientEquator, uAmbientGround, -up);
    vec3 color = diffuseColor * ambient;

    float ndl = max(dot(n, l), 0.0);
    if (ndl > 0.0) {
        float sh = Shadow(n);
        vec3 h = normalize(l + v);
        float highlight = pow(max(dot(n, h), 0.0), shininess) * specNorm;
        color += (diffuseColor + specColor * highlight) * uSunColor * ndl * sh;
    }
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toL = uLightPos[i].xyz - vWorld;
        float d = length(toL);
        float range = uLightPos[i].w;
        if (d >= range) continue;
        vec3 li = toL / max(d, 1e-4);
        float att = clamp(1.0 - d / range, 0.0, 1.0);
        att *= att;
        if (uLightSpot[i].w > -1.5) {
            float cd = dot(-li, uLightSpot[i].xyz);
            att *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.25), cd);
        }
        float nl = max(dot(n, li), 0.0);
        vec3 h = normalize(li + v);
        float highlight = pow(max(dot(n, h), 0.0), shininess) * specNorm;
        color += (diffuseColor * nl + specColor * highlight * nl) * uLightColor[i] * att;
    }
    // Reflection of the sky, stronger at grazing angles and on glossy surfaces; what is reflected is
    // not also lit.
    vec3 r = reflect(-v, n);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 f = mix(specColor, vec3(1.0), fresnel) * gloss * gloss;
    return color * (vec3(1.0) - f) + Sky(r) * f;
}
)";

inline const char* kLitMain = R"(
uniform int uUnlit;
uniform int uRound;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform int uHasMainTex;
uniform vec4 uBodyColor;
uniform sampler2D uDecalTex;
uniform int uHasDecal;
uniform float uMetallic;
uniform float uGloss;
uniform vec4 uDirtColor;
uniform float uDirt;
uniform float uMud;
uniform vec3 uEmission;
uniform float uCutoff;
uniform int uWater;
uniform sampler2D uRipple;
uniform int uHasRipple;
uniform sampler2D uTrackTex;
uniform int uHasTrack;
uniform float uTime;
uniform float uSpeed;
uniform float uScale;

// A water surface: rolling waves that flow faster with "_Speed", tiled by "Scale", and the ripples of
// the simulation texture (heights in r; stamped mirrored in u, as the game places its brushes at 1 - u).
float Waves(vec2 p, float t) {
    return sin(p.x * 2.7 + t * 1.3) * cos(p.y * 2.1 - t * 0.9) * 0.5 + sin((p.x + p.y) * 5.3 + t * 2.3) * 0.25 +
           noise(vec3(p * 3.0, t * 0.5)) * 0.25;
}

void Water() {
    float t = uTime * (0.6 + uSpeed);
    vec2 p = vUV0 / max(uScale, 0.01) * 8.0;
    float e = 0.05;
    float h = Waves(p, t);
    vec2 slope = vec2(Waves(p + vec2(e, 0.0), t) - h, Waves(p + vec2(0.0, e), t) - h) / e * 0.04;
    if (uHasRipple != 0) {
        vec2 ruv = vec2(1.0 - vUV0.x, vUV0.y);
        vec2 texel = 1.0 / vec2(textureSize(uRipple, 0));
        float r0 = texture(uRipple, ruv).r;
        float rx = texture(uRipple, ruv + vec2(texel.x, 0.0)).r;
        float ry = texture(uRipple, ruv + vec2(0.0, texel.y)).r;
        // Texture u runs against world x here, so its slope turns round.
        vec2 ripple = vec2(-(rx - r0), ry - r0) * 6.0;
        // Steep ripples would turn the normal away from the sky and show black.
        float len = length(ripple);
        slope += len > 0.3 ? ripple * (0.3 / len) : ripple;
    }
    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 v = normalize(uCameraPos - vWorld);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    vec3 c = Shade(uColor.rgb, max(uGloss, 0.85), 0.0, n);
    fragColor = vec4(Fog(c), clamp(mix(uColor.a, 1.0, fresnel), 0.0, 1.0));
}

void main() {
    if (uWater != 0) {
        Water();
        return;
    }
    vec4 base = uColor * vColor;
    if (uHasMainTex != 0) base *= texture(uMainTex, vUV);
    if (uRound != 0 && uHasMainTex == 0) {
        float r = length(vUV0 - vec2(0.5)) * 2.0;
        base.a *= clamp(1.0 - r, 0.0, 1.0) * clamp(1.0 - r, 0.0, 1.0) * 1.6;
    }
    if (uCutoff >= 0.0 && base.a < uCutoff) discard;
    vec3 albedo = base.rgb * uBodyColor.rgb;
    if (uHasDecal != 0) {
        vec4 d = texture(uDecalTex, vUV0);
        albedo = mix(albedo, d.rgb, d.a);
    }
    float gloss = uGloss;
    float metallic = uMetallic;
    // Tyre prints in a mud mesh: darker, wetter ground, and the tread's ribs catching the light. The
    // prints are stamped at (u, 1 - v).
    vec2 printSlope = vec2(0.0);
    if (uHasTrack != 0) {
        vec2 tuv = vec2(vUV0.x, 1.0 - vUV0.y);
        vec2 texel = 1.0 / vec2(textureSize(uTrackTex, 0));
        float t0 = clamp(texture(uTrackTex, tuv).r, 0.0, 1.0);
        float tx = clamp(texture(uTrackTex, tuv + vec2(texel.x, 0.0)).r, 0.0, 1.0);
        float ty = clamp(texture(uTrackTex, tuv + vec2(0.0, texel.y)).r, 0.0, 1.0);
        printSlope = vec2(tx - t0, ty - t0);
        albedo *= 1.0 - 0.45 * t0;
        gloss = mix(gloss, 0.6, t0 * 0.7);
    }
    float grime = max(uDirt, uMud);
    if (grime > 0.0) {
        // Dirt gathers in patches that stay on the body as it moves.
        float n = fbm(vObject * 3.5);
        float amount = smoothstep(n - 0.12, n + 0.12, grime * 1.15);
        albedo = mix(albedo, uDirtColor.rgb, amount);
        gloss = mix(gloss, 0.05, amount);
        metallic = mix(metallic, 0.0, amount);
    }
    if (uUnlit != 0) {
        fragColor = vec4(Fog(albedo + uEmission), base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    // A print is a dent: its edges lean towards its middle (texture v runs against world z).
    if (uHasTrack != 0) n = normalize(n + vec3(printSlope.x, 0.0, -printSlope.y) * 3.0);
    fragColor = vec4(Fog(Shade(albedo, gloss, metallic, n) + uEmission), base.a);
}
)";

// Terrains: up to eight layers, each its picture tiled over the ground, blended by the weights of
// two splat textures (four layers each).
inline const char* kTerrainMain = R"(
uniform sampler2D uSplat0;
uniform sampler2D uSplat1;
uniform int uLayerCount;
uniform sampler2D uLayer0, uLayer1, uLayer2, uLayer3, uLayer4, uLayer5, uLayer6, uLayer7;
uniform vec4 uLayerST[8];   // 1 / tile size, offset / tile size
uniform vec4 uLayerPbr[8];  // metallic, smoothness

vec3 albedo = vec3(0.0);
float gloss = 0.0, metallic = 0.0, total = 0.0;

// Where layers meet, each one's own picture decides which shows: the brighter grains of one stand out of
// the other, so mud frays into the grass in tongues and specks instead of a smooth fade.
vec3 sampled[8];
float weights[8];
float peak = 0.0;

void Sample(int i, sampler2D tex, float w) {
    weights[i] = 0.0;
    if (i >= uLayerCount || w <= 0.001) return;
    sampled[i] = texture(tex, vObject.xz * uLayerST[i].xy + uLayerST[i].zw).rgb;
    weights[i] = w + dot(sampled[i], vec3(0.3, 0.59, 0.11)) * 0.6;
    peak = max(peak, weights[i]);
}

void Layer(int i) {
    if (weights[i] <= 0.0) return;
    float w = max(weights[i] - (peak - 0.25), 0.0);
    if (w <= 0.0) return;
    albedo += sampled[i] * w;
    metallic += uLayerPbr[i].x * w;
    gloss += uLayerPbr[i].y * w;
    total += w;
}

void main() {
    vec4 w0 = texture(uSplat0, vUV0);
    vec4 w1 = uLayerCount > 4 ? texture(uSplat1, vUV0) : vec4(0.0);
    Sample(0, uLayer0, w0.r);
    Sample(1, uLayer1, w0.g);
    Sample(2, uLayer2, w0.b);
    Sample(3, uLayer3, w0.a);
    Sample(4, uLayer4, w1.r);
    Sample(5, uLayer5, w1.g);
    Sample(6, uLayer6, w1.b);
    Sample(7, uLayer7, w1.a);
    for (int i = 0; i < 8; ++i) Layer(i);
    if (total > 0.0) {
        albedo /= total;
        gloss /= total;
        metallic /= total;
    } else {
        albedo = vec3(0.5);
    }
    fragColor = vec4(Fog(Shade(albedo, gloss, metallic, normalize(vNormal))), 1.0);
}
)";

// Vertex stage for drawing depth alone; GlShadowPass pairs it with kDepthFragment and sets
// uViewProj to the sun's matrix instead of the camera's. It reads only locations 0 and 2, which
// mean the same here as in kLitVertex, so a mesh's vertex array can be used for both. The matrices
// are multiplied together before the position, whereas kLitVertex transforms the point in two
// steps, so the two can differ in the last bits of depth. That is harmless for a biased shadow
// map, but a pass that tests for equal depth would need the same expression in both.
inline const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

// Cuts holes into the shadow of alpha-tested materials. With uCutoff 0.5 a texel of alpha 0.3 is
// discarded and lets the sun through, while one of exactly 0.5 still casts. A negative uCutoff, or
// no texture, makes the whole triangle cast. Uniforms keep their value between draws, so a caster
// that leaves uCutoff or uHasMainTex alone inherits what the previous one set. The colour written
// here goes nowhere in the shadow map, whose framebuffer has no draw buffer; the depth that counts
// is written by the rasterizer for the fragments that were not discarded.
inline const char* kDepthFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uMainTex;
uniform int uHasMainTex;
uniform float uCutoff;
out vec4 fragColor;
void main() {
    if (uCutoff >= 0.0 && uHasMainTex != 0 && texture(uMainTex, vUV).a < uCutoff) discard;
    fragColor = vec4(1.0);
}
)";

// The sky: a full-screen triangle at the far plane, coloured by the view direction.
inline const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform sampler2D uClouds;
uniform float uCloudCover;
uniform float uTime;
out vec4 fragColor;
// Clouds on a plane high above: the cloud picture twice, at two sizes, drifting with the wind; thicker
// parts darker underneath, the edges lit where they face the sun.
vec3 Clouds(vec3 c, vec3 d, float s) {
    if (d.y <= 0.0 || uCloudCover <= 0.0) return c;
    vec2 uv = d.xz / (d.y + 0.1) * 0.18 + vec2(uTime * 0.002, uTime * 0.0008);
    float n = texture(uClouds, uv).r * 0.7 + texture(uClouds, uv * 3.1 + vec2(0.37, 0.71)).r * 0.3;
    float edge = 1.0 - uCloudCover;
    float cover = smoothstep(edge, edge + 0.22, n) * smoothstep(0.0, 0.15, d.y);
    vec3 lit = mix(vec3(0.97, 0.97, 0.98), vec3(1.0, 0.95, 0.85), pow(max(s, 0.0), 8.0));
    vec3 cloud = mix(lit, vec3(0.66, 0.69, 0.74), smoothstep(edge + 0.1, edge + 0.45, n));
    return mix(c, cloud, cover * 0.92);
}
void main() {
    vec3 d = normalize(vDir);
    vec3 c = d.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(d.y, 0.6)) : mix(uSkyHorizon, uSkyGround, clamp(-d.y * 4.0, 0.0, 1.0));
    float s = dot(d, -uSunDir);
    float angle = acos(clamp(s, -1.0, 1.0));
    c += uSunColor * (smoothstep(uSunSize * 1.1, uSunSize * 0.9, angle) + 0.25 * pow(max(s, 0.0), 64.0));
    c = Clouds(c, d, s);
    fragColor = vec4(c, 1.0);
}
)";

// Widgets: coloured, textured or glyph-coverage quads, already in world space.
inline const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Mode 1 reads only the red channel as coverage, so text needs no more than a one-channel atlas: a
// vertex alpha of 0.8 over coverage 0.5 gives 0.4, with the colour itself unchanged. Mode 2 is the
// plain vertex colour and does not sample uTex. Any other value multiplies picture and colour, and
// that includes 0, which a uniform holds until it is set. The colour is not multiplied by alpha
// here, so the blend function has to do that. Because uMode is one value for a whole draw call,
// glyphs and pictures cannot share a batch.
inline const char* kUiFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;
out vec4 fragColor;
void main() {
    if (uMode == 1) fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUV).r);
    else if (uMode == 2) fragColor = vColor;
    else fragColor = vColor * texture(uTex, vUV);
}
)";

// Lens flares: additive glows in screen space, shaped in the fragment shader.
inline const char* kFlareVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos.xy, 0.0, 1.0);
}
)";

// Works in p, which runs from -1 to 1 across the quad with the lamp's centre at 0. The glow is a
// wide bell plus a narrow core, and the streak is thin in y and long in x. At the centre they add
// up to 1 + 0.35 + 0.5 = 1.85; halfway out along x the bell gives about 0.22 and the streak 0.14.
// By r = 1 the bell is down to about 0.0025, so it leaves no visible square. Vertex alpha scales
// the colour directly and the output alpha stays 1, so strength must be set through the vertices.
inline const char* kFlareFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 p = vUV * 2.0 - 1.0;
    float r = length(p);
    float glow = exp(-r * r * 6.0) + 0.35 * exp(-r * 24.0);
    float streak = exp(-abs(p.y) * 40.0) * exp(-abs(p.x) * 2.5) * 0.5;
    float ring = smoothstep(0.06, 0.0, abs(r - 0.75)) * 0.12;
    fragColor = vec4(vColor.rgb * (glow + streak + ring) * vColor.a, 1.0);
}
)";

// Projectors: the material's picture thrown along the projector's view onto what lies in front of it.
inline const char* kProjectorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uProjector;
out vec4 vProj;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vProj = uProjector * w;
    gl_Position = uViewProj * w;
}
)";

// Takes the projector's clip-space position and divides by w here rather than in the vertex stage,
// because only the undivided value interpolates correctly across a triangle. The w test has to
// come before the division: points behind a perspective projector have negative w and would
// otherwise receive a mirrored picture. Next, whatever lies outside the -1 to 1 box is dropped,
// which cuts at the sides and also at the near and far planes through z. What remains maps to
// texture space, so p.x = -1 reads u = 0 and p.x = 0.5 reads u = 0.75. Without a picture the
// result is plain uColor.
inline const char* kProjectorFragment = R"(#version 330 core
in vec4 vProj;
uniform sampler2D uMainTex;
uniform int uHasMainTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    if (vProj.w <= 0.0) discard;
    vec3 p = vProj.xyz / vProj.w;
    if (any(greaterThan(abs(p), vec3(1.0)))) discard;
    vec2 uv = p.xy * 0.5 + 0.5;
    vec4 c = uColor * (uHasMainTex != 0 ? texture(uMainTex, uv) : vec4(1.0));
    fragColor = c;
}
)";

// The occlusion probe of a flare: one point at the lamp, depth tested against the scene.
inline const char* kProbeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    gl_PointSize = 2.0;
}
)";

// The colour is constant and carries no information; what a probe can tell is whether its
// fragments pass the depth test. There is no discard and no depth written from the shader, so
// nothing here changes that outcome. Drawn with colour writes on and no blending, it would leave a
// white dot at the lamp. The size of 2 pixels set in kProbeVertex applies only while
// GL_PROGRAM_POINT_SIZE is enabled; otherwise the size from glPointSize is used.
inline const char* kProbeFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

}  // namespace engine::glsl
