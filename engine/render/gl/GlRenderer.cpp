#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlTerrain.h"
#include "engine/render/gl/UiBatch.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/UICamera.h"

namespace engine {

namespace {

constexpr int kMaxLights = 8;
constexpr GLint kUnitMain = 0, kUnitDecal = 1, kUnitShadow = 2, kUnitTerrain = 3;

Vector3 Rgb(const Color& c, float k = 1) { return {c.r * k, c.g * k, c.b * k}; }

Color32 Bytes(const Color& c) {
    auto b = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Color32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// What the backend reads from a material, worked out once per material version.
struct MatParams {
    Color color = Color::white();
    Color body = Color::white();
    Color dirtColor{0.32f, 0.24f, 0.16f, 1};
    Vector4 st{1, 1, 0, 0};
    float metallic = 0, gloss = 0.3f, dirt = 0, mud = 0, cutoff = -1;
    Vector3 emission;
    std::shared_ptr<Texture> mainTex, decal;
    int cull = 2;  // 0 off, 1 front, 2 back
    bool unlit = false, transparent = false, additive = false, particle = false, water = false;
    std::shared_ptr<Texture> ripple;
    float speed = 0, scale = 1;
    int queue = 2000;
};

MatParams ReadMaterial(const Material& m) {
    MatParams p;
    MaterialKind kind = m.kind();
    p.particle = kind == MaterialKind::Particle;
    p.additive = kind == MaterialKind::Additive;
    p.unlit = kind == MaterialKind::Unlit || p.particle || p.additive;
    p.transparent = m.renderQueue >= 2500 || p.particle || p.additive || kind == MaterialKind::Transparent ||
                    kind == MaterialKind::Track;
    p.queue = p.transparent ? std::max(m.renderQueue, 3000) : m.renderQueue;
    if (kind == MaterialKind::Cutout) p.cutoff = m.HasProperty("_Cutoff") ? m.GetFloat("_Cutoff") : 0.5f;
    // A property the material never set has no say: colours that were never given draw white.
    if (m.HasProperty("_Color")) p.color = m.GetColor("_Color");
    else if (m.HasProperty("_TintColor")) p.color = m.GetColor("_TintColor");
    p.mainTex = m.GetTexture("_MainTex");
    if (m.HasProperty("_MainTex_ST")) p.st = m.GetVector("_MainTex_ST");
    if (m.HasProperty("_1DecalColor")) {
        p.body = m.GetColor("_1DecalColor");
        p.body.a = 1;
    }
    p.decal = m.GetTexture("_2Decal");
    p.metallic = std::clamp(m.GetFloat("_Metallic"), 0.0f, 1.0f);
    if (m.HasProperty("_Glossiness")) p.gloss = std::clamp(m.GetFloat("_Glossiness"), 0.0f, 1.0f);
    if (m.HasProperty("_DirtColor")) p.dirtColor = m.GetColor("_DirtColor");
    p.dirt = std::clamp(m.GetFloat("_DirtIntensity"), 0.0f, 1.0f);
    p.mud = std::clamp(m.GetFloat("_MudIntensity"), 0.0f, 1.0f);
    if (m.HasProperty("_EmissionColor")) p.emission = Rgb(m.GetColor("_EmissionColor"));
    if (m.HasProperty("_Cull")) p.cull = std::clamp(m.GetInt("_Cull"), 0, 2);
    else if (p.particle) p.cull = 0;
    if (kind == MaterialKind::Water) {
        // The ripple simulation is "_RippleTex", or the main texture when that is a render texture.
        p.water = true;
        p.transparent = true;
        p.queue = std::max(p.queue, 3000);
        p.cull = 0;
        p.ripple = m.GetTexture("_RippleTex");
        if (!p.ripple && dynamic_cast<RenderTexture*>(p.mainTex.get())) p.ripple = p.mainTex;
        p.speed = m.GetFloat("_Speed");
        if (m.HasProperty("Scale")) p.scale = m.GetFloat("Scale");
        if (!m.HasProperty("_Glossiness")) p.gloss = 0.9f;
    }
    return p;
}

// Drawn when a renderer has no material: impossible to miss.
const MatParams& MissingMaterial() {
    static MatParams p = [] {
        MatParams m;
        m.color = Color::magenta();
        m.unlit = true;
        return m;
    }();
    return p;
}

struct MeshItem {
    const GlMesh* mesh = nullptr;
    int submesh = 0;
    const MatParams* mat = nullptr;
    Matrix4x4 model, normal;
    Vector3 center;
    float radius = 0;
    int layer = 0;
    bool cast = true, receive = true, shadowOnly = false;
};

struct ParticleItem {
    ParticleSystem* ps;
    const MatParams* mat;
    int layer;
};

struct LineItem {
    LineRenderer* lr;
    const MatParams* mat;
    int layer;
};

struct FlareItem {
    LensFlare* flare;
    Vector3 pos;
    int layer;
};

struct ProjectorItem {
    Projector* projector;
    int layer;
};

struct LightItem {
    Light* light;
    Vector3 pos, dir;
    int layer;
};

struct WidgetItem {
    UIWidget* widget;
    int layer;
};

struct TerrainItem {
    Terrain* terrain;
    int layer;
    std::size_t first = 0, count = 0;  // its chunks in the camera's list
};

struct SceneLists {
    std::vector<MeshItem> meshes;
    std::vector<ParticleItem> particles;
    std::vector<LineItem> lines;
    std::vector<FlareItem> flares;
    std::vector<LightItem> lights;
    std::vector<WidgetItem> widgets;
    std::vector<TerrainItem> terrains;
    std::vector<ProjectorItem> projectors;
    void Clear() {
        terrains.clear();
        projectors.clear();
        meshes.clear();
        particles.clear();
        lines.clear();
        flares.clear();
        lights.clear();
        widgets.clear();
    }
};

struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = 0;
    }
    void Ensure(int w, int h, const char* what) {
        if (fbo && width == w && height == h) return;
        Release();
        width = w;
        height = h;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw GlError(std::string("cannot make the ") + what + " framebuffer (" + std::to_string(w) + "x" +
                          std::to_string(h) + ", status " + std::to_string(status) + ")");
    }
};

struct FlareState {
    GLuint query = 0;
    bool pending = false;
    bool visible = false;
    float fade = 0;
    bool seen = false;
};

struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        for (int i = 0; i < 3; ++i) {
            Vector4 r3 = m.GetRow(3), ri = m.GetRow(i);
            planes[i * 2] = r3 + ri;
            planes[i * 2 + 1] = r3 - ri;
        }
    }
    bool Sees(const Vector3& c, float r) const {
        for (const Vector4& p : planes) {
            float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r * len) return false;
        }
        return true;
    }
};

float MaxScale(const Matrix4x4& m) {
    Vector3 s = m.lossyScale();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

}  // namespace

struct GlRenderer::Impl {
    GlResources res;
    GlStream stream;
    FontLibrary fonts;
    UiBuilder ui{fonts};
    std::unique_ptr<GlProgram> lit, terrainProg, depth, sky, uiProg, flare, probe, projectorProg;
    GlTerrains terrains{res};
    std::vector<TerrainChunkDraw> chunks;
    GLuint emptyVao = 0;
    Target frame;
    std::unordered_map<const RenderTexture*, std::pair<std::weak_ptr<RenderTexture>, Target>> rtTargets;
    GLuint shadowFbo = 0, shadowTex = 0, noShadow = 0;
    int shadowRes = 0;
    struct MatEntry {
        std::weak_ptr<Material> source;
        std::uint64_t version = 0;
        MatParams params;
    };
    std::unordered_map<const Material*, MatEntry> mats;
    std::unordered_map<const LensFlare*, FlareState> flareStates;
    SceneLists scene;
    UiGeometry uiGeo;
    std::vector<GlVertex> verts;
    std::vector<std::uint32_t> idx;
    RenderStats stats;
    std::int64_t frames = 0;

    // Per camera.
    Matrix4x4 view, proj, viewProj;
    Vector3 camPos, camRight, camUp, camForward;
    bool shadowOn = false, shadowSoft = false;
    Matrix4x4 shadowMatrix;
    float shadowStrength = 1;
    const LightItem* sun = nullptr;

    Impl() {
        lit = std::make_unique<GlProgram>("lit", glsl::kLitVertex,
                                          (std::string(glsl::kLightingCommon) + glsl::kLitMain).c_str());
        terrainProg = std::make_unique<GlProgram>("terrain", glsl::kLitVertex,
                                                  (std::string(glsl::kLightingCommon) + glsl::kTerrainMain).c_str());
        depth = std::make_unique<GlProgram>("shadow depth", glsl::kDepthVertex, glsl::kDepthFragment);
        sky = std::make_unique<GlProgram>("sky", glsl::kSkyVertex, glsl::kSkyFragment);
        uiProg = std::make_unique<GlProgram>("ui", glsl::kUiVertex, glsl::kUiFragment);
        flare = std::make_unique<GlProgram>("lens flare", glsl::kFlareVertex, glsl::kFlareFragment);
        probe = std::make_unique<GlProgram>("flare probe", glsl::kProbeVertex, glsl::kProbeFragment);
        projectorProg = std::make_unique<GlProgram>("projector", glsl::kProjectorVertex, glsl::kProjectorFragment);
        glGenVertexArrays(1, &emptyVao);
        glGenTextures(1, &noShadow);
        glBindTexture(GL_TEXTURE_2D, noShadow);
        const float far = 1;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        lit->Use();
        lit->Set("uMainTex", kUnitMain);
        lit->Set("uDecalTex", kUnitDecal);
        lit->Set("uShadowMap", kUnitShadow);
        terrainProg->Use();
        terrainProg->Set("uShadowMap", kUnitShadow);
        depth->Use();
        depth->Set("uMainTex", kUnitMain);
        uiProg->Use();
        uiProg->Set("uTex", kUnitMain);
        projectorProg->Use();
        projectorProg->Set("uMainTex", kUnitMain);
        glUseProgram(0);
    }

    ~Impl() {
        frame.Release();
        for (auto& [k, t] : rtTargets) t.second.Release();
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        glDeleteTextures(1, &noShadow);
        for (auto& [k, s] : flareStates)
            if (s.query) glDeleteQueries(1, &s.query);
        glDeleteVertexArrays(1, &emptyVao);
    }

    const MatParams& Params(const MaterialPtr& m) {
        if (!m) return MissingMaterial();
        MatEntry& e = mats[m.get()];
        if (e.source.expired() || e.version != m->version()) {
            e.source = m;
            e.version = m->version();
            e.params = ReadMaterial(*m);
        }
        return e.params;
    }

    // ------------------------------------------------------------ gathering

    // What is on, from the draw lists.
    void Gather() {
        for (MeshRenderer* mr : DrawList<MeshRenderer>::members()) CollectMesh(*mr, mr->gameObject()->layer);
        for (LineRenderer* lr : DrawList<LineRenderer>::members())
            if (lr->positionCount() >= 2) scene.lines.push_back({lr, &Params(lr->sharedMaterial()), lr->gameObject()->layer});
        for (ParticleSystem* ps : DrawList<ParticleSystem>::members())
            if (ps->particleCount() > 0) scene.particles.push_back({ps, &Params(ps->material), ps->gameObject()->layer});
        for (Light* l : DrawList<Light>::members()) {
            Transform* t = l->transform();
            scene.lights.push_back({l, t->position(), t->forward(), l->gameObject()->layer});
        }
        for (LensFlare* f : DrawList<LensFlare>::members())
            scene.flares.push_back({f, f->transform()->position(), f->gameObject()->layer});
        for (UIWidget* w : DrawList<UIWidget>::members()) scene.widgets.push_back({w, w->gameObject()->layer});
        for (Projector* pr : DrawList<Projector>::members())
            if (pr->material) scene.projectors.push_back({pr, pr->gameObject()->layer});
        for (Terrain* t : Terrain::activeTerrains())
            if (t->terrainData()) scene.terrains.push_back({t, t->gameObject()->layer});
    }

    void CollectMesh(MeshRenderer& mr, int layer) {
        auto* filter = mr.GetComponent<MeshFilter>();
        if (!filter) return;
        MeshPtr mesh = filter->sharedMesh();
        const GlMesh* gm = res.Mesh(mesh);
        if (!gm) return;
        Matrix4x4 model = mr.transform()->localToWorldMatrix();
        Bounds b = mesh->bounds();
        MeshItem base;
        base.mesh = gm;
        base.model = model;
        base.normal = model.inverse().transpose();
        base.center = model.MultiplyPoint3x4(b.center);
        base.radius = b.extents.magnitude() * MaxScale(model);
        base.layer = layer;
        base.cast = mr.shadowCastingMode != ShadowCastingMode::Off;
        base.shadowOnly = mr.shadowCastingMode == ShadowCastingMode::ShadowsOnly;
        base.receive = mr.receiveShadows;
        const auto& mats = mr.sharedMaterials();
        for (std::size_t s = 0; s < gm->submeshes.size(); ++s) {
            if (gm->submeshes[s].count == 0) continue;
            MeshItem item = base;
            item.submesh = int(s);
            // Sub-meshes past the material list take the last material, as the platform does.
            MaterialPtr m = mats.empty() ? nullptr : mats[std::min(s, mats.size() - 1)];
            item.mat = &Params(m);
            scene.meshes.push_back(item);
        }
    }

    const LightItem* FindSun() const {
        const LightItem* best = nullptr;
        Light* chosen = RenderSettings::sun.get();
        for (const LightItem& l : scene.lights) {
            if (l.light->type != LightType::Directional) continue;
            if (chosen && l.light == chosen) return &l;
            if (!best || l.light->intensity > best->light->intensity) best = &l;
        }
        return best;
    }

    // ------------------------------------------------------------ frame

    void Draw(int width, int height) {
        stats = RenderStats{};
        width = std::max(1, width);
        height = std::max(1, height);
        frame.Ensure(width, height, "frame");
        scene.Clear();
        Engine* e = Engine::TryCurrent();
        if (e) Gather();
        sun = FindSun();

        std::vector<Camera*> cams = e ? Camera::allCameras() : std::vector<Camera*>{};
        // Cameras that draw into textures go first, so the frame's cameras can show their pictures.
        res.ClearGpuTextures();
        std::stable_partition(cams.begin(), cams.end(), [](Camera* c) { return bool(c->targetTexture); });
        bool drewToFrame = false;
        for (Camera* cam : cams) {
            if (!cam->enabled()) continue;
            Target* target = &frame;
            if (cam->targetTexture) {
                auto& entry = rtTargets[cam->targetTexture.get()];
                if (entry.first.expired()) entry.second.Release();
                entry.first = cam->targetTexture;
                entry.second.Ensure(cam->targetTexture->width(), cam->targetTexture->height(), "render texture");
                target = &entry.second;
                res.SetGpuTexture(cam->targetTexture.get(), target->color);
            } else if (!drewToFrame) {
                // The frame starts black, as a screen with no camera would.
                glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
                glDisable(GL_SCISSOR_TEST);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                drewToFrame = true;
            }
            DrawCamera(*cam, *target);
            stats.cameras++;
        }
        if (!drewToFrame) {
            glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // Flares not seen this frame lose their state; assets that are gone lose their GPU copies.
        for (auto it = flareStates.begin(); it != flareStates.end();) {
            if (!it->second.seen) {
                if (it->second.query) glDeleteQueries(1, &it->second.query);
                it = flareStates.erase(it);
            } else {
                it->second.seen = false;
                ++it;
            }
        }
        if (++frames % 120 == 0) {
            res.Collect();
            terrains.Collect();
            for (auto it = mats.begin(); it != mats.end();) it = it->second.source.expired() ? mats.erase(it) : std::next(it);
            for (auto it = rtTargets.begin(); it != rtTargets.end();) {
                if (it->second.first.expired()) {
                    it->second.second.Release();
                    it = rtTargets.erase(it);
                } else {
                    ++it;
                }
            }
            std::vector<UIWidget*> live;
            for (auto& w : scene.widgets) live.push_back(w.widget);
            ui.Forget(live);
        }
        stats.terrainRebuilds = terrains.TakeRebuilt();
        UploadCounts u = res.TakeUploads();
        stats.meshUploads = u.meshes;
        stats.textureUploads = u.textures;
    }

    void DrawCamera(Camera& cam, const Target& target) {
        int vx = int(std::lround(cam.rect.x * float(target.width)));
        int vy = int(std::lround(cam.rect.y * float(target.height)));
        int vw = std::max(1, int(std::lround(cam.rect.width * float(target.width))));
        int vh = std::max(1, int(std::lround(cam.rect.height * float(target.height))));
        float aspect = float(vw) / float(vh);
        Transform* ct = cam.transform();
        view = cam.worldToCameraMatrix();
        if (cam.orthographic) {
            float h = cam.orthographicSize, w = h * aspect;
            proj = Matrix4x4::Ortho(-w, w, -h, h, cam.nearClipPlane, cam.farClipPlane);
        } else {
            proj = Matrix4x4::Perspective(cam.fieldOfView, aspect, cam.nearClipPlane, cam.farClipPlane);
        }
        viewProj = proj * view;
        camPos = ct->position();
        camRight = ct->right();
        camUp = ct->up();
        camForward = ct->forward();
        bool uiCamera = cam.GetComponent<UICamera>() != nullptr;

        chunks.clear();
        if (!uiCamera)
            for (TerrainItem& t : scene.terrains) {
                t.first = chunks.size();
                if (LayerMask::Contains(cam.cullingMask, t.layer)) terrains.Prepare(*t.terrain, camPos, chunks);
                t.count = chunks.size() - t.first;
            }
        if (!uiCamera) RenderShadowMap(cam, aspect);

        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        switch (cam.clearFlags) {
            case CameraClearFlags::Skybox:
                glClear(GL_DEPTH_BUFFER_BIT);
                DrawSky();
                break;
            case CameraClearFlags::SolidColor: {
                Color bg = cam.backgroundColor;
                glClearColor(bg.r, bg.g, bg.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
        }
        glDisable(GL_SCISSOR_TEST);

        if (uiCamera) {
            DrawWidgets(cam, vw, vh);
        } else {
            DrawWorld(cam);
        }
    }

    // ------------------------------------------------------------ shadows

    void RenderShadowMap(Camera& cam, float aspect) {
        shadowOn = false;
        ShadowQuality q = QualitySettings::shadows();
        float distance = std::min(QualitySettings::shadowDistance(), cam.farClipPlane);
        if (!sun || q == ShadowQuality::Disable || sun->light->shadows == LightShadows::None || distance <= 0 ||
            cam.orthographic)
            return;
        shadowSoft = sun->light->shadows == LightShadows::Soft && q == ShadowQuality::All;
        shadowStrength = std::clamp(sun->light->shadowStrength, 0.0f, 1.0f);
        static const int kRes[] = {512, 1024, 2048, 4096};
        int size = kRes[std::clamp(int(QualitySettings::shadowResolution()), 0, 3)];
        EnsureShadowMap(size);

        // A sphere around the part of the view that gets shadows keeps the map steady as the camera turns.
        float n = std::max(0.01f, cam.nearClipPlane);
        float tanY = std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f);
        std::array<Vector3, 8> corners;
        int k = 0;
        for (float d : {n, distance}) {
            float hy = tanY * d, hx = hy * aspect;
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) corners[std::size_t(k++)] = camPos + camForward * d + camRight * (sx * hx) + camUp * (sy * hy);
        }
        Vector3 center = Vector3::zero();
        for (auto& c : corners) center = center + c;
        center = center * (1.0f / 8.0f);
        float radius = 0;
        for (auto& c : corners) radius = std::max(radius, (c - center).magnitude());
        radius = std::ceil(radius);

        Quaternion rot = Quaternion::LookRotation(sun->dir, std::fabs(sun->dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
        Matrix4x4 lightView = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(rot).inverse();
        Vector3 lc = lightView.MultiplyPoint3x4(center);
        float texel = 2 * radius / float(size);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        // Casters up to 200 m towards the sun still throw their shadow into the sphere.
        float zNear = -lc.z - radius - 200.0f, zFar = -lc.z + radius;
        Matrix4x4 lightProj = Matrix4x4::Ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, zNear, zFar);
        Matrix4x4 lightViewProj = lightProj * lightView;
        Matrix4x4 bias = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        shadowMatrix = bias * lightViewProj;

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, size, size);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        depth->Use();
        depth->Set("uViewProj", lightViewProj);
        Frustum lightBox(lightViewProj);
        int mask = sun->light->cullingMask;
        const MatParams* last = nullptr;
        for (const MeshItem& m : scene.meshes) {
            if (!m.cast || m.mat->transparent || !LayerMask::Contains(mask, m.layer)) continue;
            if (!lightBox.Sees(m.center, m.radius)) continue;
            if (m.mat != last) {
                last = m.mat;
                bool cut = m.mat->cutoff >= 0 && m.mat->mainTex;
                depth->Set("uCutoff", cut ? m.mat->cutoff : -1.0f);
                depth->Set("uHasMainTex", cut ? 1 : 0);
                if (cut) {
                    glActiveTexture(GL_TEXTURE0 + kUnitMain);
                    glBindTexture(GL_TEXTURE_2D, res.Texture(m.mat->mainTex));
                }
            }
            depth->Set("uModel", m.model);
            const auto& r = m.mesh->submeshes[std::size_t(m.submesh)];
            glBindVertexArray(m.mesh->vao);
            glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(std::size_t(r.first) * 4));
            stats.drawCalls++;
            stats.shadowCasters++;
        }
        depth->Set("uCutoff", -1.0f);
        depth->Set("uHasMainTex", 0);
        for (const TerrainItem& t : scene.terrains) {
            if (!LayerMask::Contains(mask, t.layer)) continue;
            depth->Set("uModel", Matrix4x4::Translate(t.terrain->GetPosition()));
            for (std::size_t i = t.first; i < t.first + t.count; ++i) {
                const TerrainChunkDraw& c = chunks[i];
                if (!lightBox.Sees(c.center, c.radius)) continue;
                glBindVertexArray(c.vao);
                glDrawElements(GL_TRIANGLES, c.indexCount, GL_UNSIGNED_INT, nullptr);
                stats.drawCalls++;
                stats.shadowCasters++;
            }
        }
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        shadowOn = true;
    }

    void EnsureShadowMap(int size) {
        if (shadowTex && shadowRes == size) return;
        if (!shadowTex) glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw GlError("cannot make the shadow map framebuffer (" + std::to_string(size) + ", status " +
                          std::to_string(status) + ")");
        shadowRes = size;
    }

    // ------------------------------------------------------------ sky

    void SunUniforms(GlProgram& p, float scale = 1) {
        Vector3 dir = sun ? sun->dir : Vector3(0.3f, -0.8f, 0.5f).normalized();
        Vector3 col = sun ? Rgb(sun->light->color, sun->light->intensity * scale) : Vector3::zero();
        p.Set("uSunDir", dir);
        p.Set("uSunColor", col);
    }

    void DrawSky() {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        sky->Use();
        sky->Set("uInvViewProj", viewProj.inverse());
        sky->Set("uSkyTop", Rgb(RenderSettings::skyTopColor));
        sky->Set("uSkyHorizon", Rgb(RenderSettings::skyHorizonColor));
        sky->Set("uSkyGround", Rgb(RenderSettings::skyGroundColor));
        sky->Set("uSunSize", RenderSettings::sunSize);
        SunUniforms(*sky, 0.9f);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        stats.drawCalls++;
    }

    // ------------------------------------------------------------ world

    void LitFrameUniforms(Camera& cam, GlProgram& p) {
        p.Use();
        p.Set("uViewProj", viewProj);
        p.Set("uCameraPos", camPos);
        p.Set("uTime", Time::time());
        SunUniforms(p);
        float amb = RenderSettings::ambientIntensity;
        p.Set("uAmbientSky", Rgb(RenderSettings::ambientSkyColor, amb));
        p.Set("uAmbientEquator", Rgb(RenderSettings::ambientEquatorColor, amb));
        p.Set("uAmbientGround", Rgb(RenderSettings::ambientGroundColor, amb));
        p.Set("uSkyTop", Rgb(RenderSettings::skyTopColor));
        p.Set("uSkyHorizon", Rgb(RenderSettings::skyHorizonColor));
        p.Set("uFogColor", Rgb(RenderSettings::fogColor));
        p.Set("uFogDensity", RenderSettings::fog ? std::max(0.0f, RenderSettings::fogDensity) : 0.0f);
        p.Set("uShadowOn", shadowOn ? 1 : 0);
        p.Set("uShadowSoft", shadowSoft ? 1 : 0);
        p.Set("uShadowStrength", shadowStrength);
        p.Set("uShadowDistance", std::min(QualitySettings::shadowDistance(), cam.farClipPlane));
        p.Set("uShadowTexel", shadowOn ? 2.0f * std::max(1.0f, QualitySettings::shadowDistance()) / float(shadowRes) : 0.0f);
        p.Set("uShadowMatrix", shadowMatrix);
        glActiveTexture(GL_TEXTURE0 + kUnitShadow);
        // Always a depth texture with comparison: the driver keeps one variant of each shader.
        glBindTexture(GL_TEXTURE_2D, shadowOn ? shadowTex : noShadow);

        // The point and spot lights nearest the camera that reach into view.
        std::vector<const LightItem*> near;
        for (const LightItem& l : scene.lights) {
            if (l.light->type == LightType::Directional || l.light->intensity <= 0) continue;
            if (!LayerMask::Contains(cam.cullingMask, l.layer) && l.layer != 0) continue;
            near.push_back(&l);
        }
        std::sort(near.begin(), near.end(), [&](const LightItem* a, const LightItem* b) {
            return (a->pos - camPos).magnitude() - a->light->range < (b->pos - camPos).magnitude() - b->light->range;
        });
        int count = std::min(int(near.size()), kMaxLights);
        Vector4 pos[kMaxLights], spot[kMaxLights];
        Vector3 col[kMaxLights];
        for (int i = 0; i < count; ++i) {
            const LightItem& l = *near[std::size_t(i)];
            pos[i] = Vector4(l.pos.x, l.pos.y, l.pos.z, std::max(0.01f, l.light->range));
            col[i] = Rgb(l.light->color, l.light->intensity);
            float cosOuter = l.light->type == LightType::Spot
                                 ? std::cos(std::clamp(l.light->spotAngle, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f)
                                 : -2.0f;
            spot[i] = Vector4(l.dir.x, l.dir.y, l.dir.z, cosOuter);
        }
        p.Set("uLightCount", count);
        if (count > 0) {
            glUniform4fv(p.Uniform("uLightPos"), count, &pos[0].x);
            glUniform3fv(p.Uniform("uLightColor"), count, &col[0].x);
            glUniform4fv(p.Uniform("uLightSpot"), count, &spot[0].x);
        }
    }

    void ApplyMaterial(const MatParams& m) {
        GlProgram& p = *lit;
        // Flares and projections may have had their own programs on since.
        p.Use();
        p.Set("uUnlit", m.unlit ? 1 : 0);
        p.Set("uRound", m.particle ? 1 : 0);
        p.Set("uColor", m.color);
        p.Set("uBodyColor", m.body);
        p.Set("uMainTexST", m.st);
        p.Set("uMetallic", m.metallic);
        p.Set("uGloss", m.gloss);
        p.Set("uDirtColor", m.dirtColor);
        p.Set("uDirt", m.dirt);
        p.Set("uMud", m.mud);
        p.Set("uEmission", m.emission);
        p.Set("uCutoff", m.cutoff);
        p.Set("uWater", m.water ? 1 : 0);
        if (m.water) {
            p.Set("uSpeed", m.speed);
            p.Set("uScale", m.scale);
            // The ripples take the decal's unit: water has no decal layer.
            GLuint ripple = res.Texture(m.ripple);
            p.Set("uHasRipple", ripple ? 1 : 0);
            p.Set("uHasMainTex", 0);
            p.Set("uHasDecal", 0);
            glActiveTexture(GL_TEXTURE0 + kUnitMain);
            glBindTexture(GL_TEXTURE_2D, res.White());
            glActiveTexture(GL_TEXTURE0 + kUnitDecal);
            glBindTexture(GL_TEXTURE_2D, ripple ? ripple : res.White());
            p.Set("uRipple", kUnitDecal);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            return;
        }
        GLuint main = res.Texture(m.mainTex), decal = res.Texture(m.decal);
        p.Set("uHasMainTex", main ? 1 : 0);
        p.Set("uHasDecal", decal ? 1 : 0);
        glActiveTexture(GL_TEXTURE0 + kUnitMain);
        glBindTexture(GL_TEXTURE_2D, main ? main : res.White());
        glActiveTexture(GL_TEXTURE0 + kUnitDecal);
        glBindTexture(GL_TEXTURE_2D, decal ? decal : res.White());
        if (m.cull == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(m.cull == 1 ? GL_FRONT : GL_BACK);
        }
        if (m.transparent) {
            glEnable(GL_BLEND);
            if (m.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }

    void DrawMesh(const MeshItem& m) {
        GlProgram& p = *lit;
        p.Set("uModel", m.model);
        p.Set("uNormalMat", m.normal);
        p.Set("uReceiveShadows", m.receive ? 1 : 0);
        const auto& r = m.mesh->submeshes[std::size_t(m.submesh)];
        glBindVertexArray(m.mesh->vao);
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(std::size_t(r.first) * 4));
        stats.drawCalls++;
        stats.triangles += r.count / 3;
        stats.meshes++;
    }

    void DrawWorld(Camera& cam) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The engine's front faces wind clockwise on screen.
        glFrontFace(GL_CW);
        Frustum frustum(viewProj);
        DrawTerrains(cam, frustum);
        LitFrameUniforms(cam, *lit);

        std::vector<const MeshItem*> opaque, transparent;
        for (const MeshItem& m : scene.meshes) {
            if (m.shadowOnly || !LayerMask::Contains(cam.cullingMask, m.layer)) continue;
            if (!frustum.Sees(m.center, m.radius)) {
                stats.culled++;
                continue;
            }
            (m.mat->transparent ? transparent : opaque).push_back(&m);
        }
        std::stable_sort(opaque.begin(), opaque.end(), [](const MeshItem* a, const MeshItem* b) {
            if (a->mat->queue != b->mat->queue) return a->mat->queue < b->mat->queue;
            return a->mat < b->mat;
        });
        const MatParams* last = nullptr;
        for (const MeshItem* m : opaque) {
            if (m->mat != last) {
                ApplyMaterial(*m->mat);
                last = m->mat;
            }
            DrawMesh(*m);
        }

        DrawProjections(cam, opaque);
        // Flares look at the depth of the opaque world.
        ProbeFlares(cam);

        // Everything see-through, back to front: meshes, particle systems and lines.
        struct Blended {
            float distance;
            int queue;
            int kind;
            std::size_t index;
        };
        std::vector<Blended> blended;
        for (std::size_t i = 0; i < transparent.size(); ++i)
            blended.push_back({(transparent[i]->center - camPos).sqrMagnitude(), transparent[i]->mat->queue, 0, i});
        for (std::size_t i = 0; i < scene.particles.size(); ++i) {
            const auto& it = scene.particles[i];
            if (!LayerMask::Contains(cam.cullingMask, it.layer)) continue;
            blended.push_back({(it.ps->transform()->position() - camPos).sqrMagnitude(), it.mat->queue, 1, i});
        }
        for (std::size_t i = 0; i < scene.lines.size(); ++i) {
            const auto& it = scene.lines[i];
            if (!LayerMask::Contains(cam.cullingMask, it.layer)) continue;
            blended.push_back({(it.lr->bounds().center - camPos).sqrMagnitude(), it.mat->queue, 2, i});
        }
        std::stable_sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            return a.distance > b.distance;
        });
        last = nullptr;
        for (const Blended& b : blended) {
            if (b.kind == 0) {
                const MeshItem* m = transparent[b.index];
                if (m->mat != last) {
                    ApplyMaterial(*m->mat);
                    last = m->mat;
                }
                DrawMesh(*m);
            } else {
                last = nullptr;
                if (b.kind == 1) DrawParticles(scene.particles[b.index]);
                else DrawLine(scene.lines[b.index]);
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);

        DrawFlares(cam);
    }

    void DrawTerrains(Camera& cam, const Frustum& frustum) {
        if (chunks.empty()) return;
        LitFrameUniforms(cam, *terrainProg);
        GlProgram& p = *terrainProg;
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // Skirts hang both ways: draw both sides.
        glDisable(GL_CULL_FACE);
        p.Set("uNormalMat", Matrix4x4::identity());
        p.Set("uMainTexST", Vector4(1, 1, 0, 0));
        p.Set("uReceiveShadows", 1);
        for (const TerrainItem& t : scene.terrains) {
            if (t.count == 0) continue;
            terrains.BindMaterial(*t.terrain, p, kUnitTerrain);
            p.Set("uModel", Matrix4x4::Translate(t.terrain->GetPosition()));
            for (std::size_t i = t.first; i < t.first + t.count; ++i) {
                const TerrainChunkDraw& c = chunks[i];
                if (!frustum.Sees(c.center, c.radius)) {
                    stats.culled++;
                    continue;
                }
                glBindVertexArray(c.vao);
                glDrawElements(GL_TRIANGLES, c.indexCount, GL_UNSIGNED_INT, nullptr);
                stats.drawCalls++;
                stats.triangles += c.indexCount / 3;
                stats.terrainChunks++;
            }
        }
        glBindVertexArray(0);
    }

    // What each projector throws, drawn again over the opaque meshes it reaches.
    void DrawProjections(Camera& cam, const std::vector<const MeshItem*>& opaque) {
        if (scene.projectors.empty()) return;
        GlProgram& p = *projectorProg;
        p.Use();
        p.Set("uViewProj", viewProj);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -2);
        glDisable(GL_CULL_FACE);
        for (const ProjectorItem& it : scene.projectors) {
            Projector& pr = *it.projector;
            if (!LayerMask::Contains(cam.cullingMask, it.layer)) continue;
            Transform* t = pr.transform();
            Matrix4x4 pv = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
            float nearZ = std::max(0.001f, pr.nearClipPlane), farZ = std::max(nearZ + 0.001f, pr.farClipPlane);
            Matrix4x4 pp = pr.orthographic ? Matrix4x4::Ortho(-pr.orthographicSize * pr.aspectRatio, pr.orthographicSize * pr.aspectRatio,
                                                              -pr.orthographicSize, pr.orthographicSize, nearZ, farZ)
                                           : Matrix4x4::Perspective(pr.fieldOfView, std::max(0.01f, pr.aspectRatio), nearZ, farZ);
            Matrix4x4 projector = pp * pv;
            Frustum reach(projector);
            const MatParams& m = Params(pr.material);
            p.Set("uProjector", projector);
            p.Set("uColor", m.color);
            GLuint tex = res.Texture(m.mainTex);
            p.Set("uHasMainTex", tex ? 1 : 0);
            glActiveTexture(GL_TEXTURE0 + kUnitMain);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : res.White());
            for (const MeshItem* mi : opaque) {
                if (LayerMask::Contains(pr.ignoreLayers, mi->layer) || !reach.Sees(mi->center, mi->radius)) continue;
                p.Set("uModel", mi->model);
                const auto& r = mi->mesh->submeshes[std::size_t(mi->submesh)];
                glBindVertexArray(mi->mesh->vao);
                glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(std::size_t(r.first) * 4));
                stats.drawCalls++;
            }
        }
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void DrawStreamed(const MatParams& mat) {
        ApplyMaterial(mat);
        // Camera-facing geometry: both sides, no model transform.
        glDisable(GL_CULL_FACE);
        lit->Set("uModel", Matrix4x4::identity());
        lit->Set("uNormalMat", Matrix4x4::identity());
        lit->Set("uReceiveShadows", 0);
        stream.Draw(verts, idx);
        stats.drawCalls++;
        stats.triangles += int(idx.size() / 3);
    }

    void DrawParticles(const ParticleItem& it) {
        ParticleSystem& ps = *it.ps;
        verts.clear();
        idx.clear();
        bool world = ps.main().worldSpace;
        Transform* t = ps.transform();
        Matrix4x4 local = t->localToWorldMatrix();
        std::vector<std::pair<float, const Particle*>> order;
        order.reserve(std::size_t(ps.particleCount()));
        for (const Particle& p : ps.particles()) {
            Vector3 w = world ? p.position : local.MultiplyPoint3x4(p.position);
            order.emplace_back((w - camPos).sqrMagnitude(), &p);
        }
        if (!it.mat->additive)
            std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [d, pp] : order) {
            const Particle& p = *pp;
            Vector3 c = world ? p.position : local.MultiplyPoint3x4(p.position);
            float h = p.size * 0.5f;
            // Particles fade out over the last fifth of their life rather than vanish.
            float life = p.startLifetime > 0 ? std::clamp(p.remainingLifetime / (p.startLifetime * 0.2f), 0.0f, 1.0f) : 1.0f;
            Color col = p.color;
            col.a *= life;
            Color32 c32 = Bytes(col);
            Vector3 r = camRight * h, u = camUp * h;
            auto base = std::uint32_t(verts.size());
            Vector3 n = -camForward;
            Vector3 q[4] = {c - r - u, c - r + u, c + r + u, c + r - u};
            float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k)
                verts.push_back({q[k].x, q[k].y, q[k].z, n.x, n.y, n.z, uv[k][0], uv[k][1], c32.r, c32.g, c32.b, c32.a});
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
        }
        stats.particles += ps.particleCount();
        MatParams m = *it.mat;
        if (!ps.material) {
            m = MatParams{};
            m.particle = true;
        }
        m.particle = true;
        m.unlit = true;
        m.transparent = true;
        m.cull = 0;
        DrawStreamed(m);
    }

    void DrawLine(const LineItem& it) {
        LineRenderer& lr = *it.lr;
        verts.clear();
        idx.clear();
        const auto& pts = lr.positions();
        std::size_t n = pts.size();
        Matrix4x4 local = lr.transform()->localToWorldMatrix();
        std::vector<Vector3> w(n);
        for (std::size_t i = 0; i < n; ++i) w[i] = lr.useWorldSpace ? pts[i] : local.MultiplyPoint3x4(pts[i]);
        for (std::size_t i = 0; i < n; ++i) {
            float f = n > 1 ? float(i) / float(n - 1) : 0;
            Vector3 tangent = (w[std::min(i + 1, n - 1)] - w[i == 0 ? 0 : i - 1]).normalized();
            Vector3 toCam = (camPos - w[i]).normalized();
            Vector3 side = Vector3::Cross(tangent, toCam).normalized();
            if (side.sqrMagnitude() < 1e-8f) side = camRight;
            float half = (lr.startWidth + (lr.endWidth - lr.startWidth) * f) * 0.5f;
            Color col = Color::Lerp(lr.startColor, lr.endColor, f);
            Color32 c = Bytes(col);
            Vector3 a = w[i] - side * half, b = w[i] + side * half;
            verts.push_back({a.x, a.y, a.z, toCam.x, toCam.y, toCam.z, f, 0, c.r, c.g, c.b, c.a});
            verts.push_back({b.x, b.y, b.z, toCam.x, toCam.y, toCam.z, f, 1, c.r, c.g, c.b, c.a});
            if (i + 1 < n) {
                auto k = std::uint32_t(i * 2);
                for (std::uint32_t j : {k, k + 1, k + 3, k, k + 3, k + 2}) idx.push_back(j);
            }
        }
        MatParams m = *it.mat;
        if (!lr.sharedMaterial()) m = MatParams{};
        m.unlit = true;
        m.transparent = true;
        m.cull = 0;
        DrawStreamed(m);
    }

    // ------------------------------------------------------------ flares

    void ProbeFlares(Camera& cam) {
        if (scene.flares.empty()) return;
        probe->Use();
        probe->Set("uViewProj", viewProj);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        for (const FlareItem& f : scene.flares) {
            if (!LayerMask::Contains(cam.cullingMask, f.layer)) continue;
            FlareState& s = flareStates[f.flare];
            if (s.seen) continue;  // one probe a frame, from the first camera that sees it
            s.seen = true;
            if (!s.query) glGenQueries(1, &s.query);
            if (s.pending) {
                GLint ready = 0;
                glGetQueryObjectiv(s.query, GL_QUERY_RESULT_AVAILABLE, &ready);
                if (ready) {
                    GLuint passed = 0;
                    glGetQueryObjectuiv(s.query, GL_QUERY_RESULT, &passed);
                    s.visible = passed != 0;
                    s.pending = false;
                }
            }
            Vector4 clip = viewProj * Vector4(f.pos.x, f.pos.y, f.pos.z, 1);
            bool inView = clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w;
            if (!inView) {
                s.visible = false;
                continue;
            }
            if (!s.pending) {
                GlVertex v{f.pos.x, f.pos.y, f.pos.z, 0, 0, 0, 0, 0, 255, 255, 255, 255};
                std::uint32_t i0 = 0;
                glBeginQuery(GL_ANY_SAMPLES_PASSED, s.query);
                stream.Upload(&v, 1, &i0, 1);
                stream.DrawIndexed(0, 1, GL_POINTS);
                glEndQuery(GL_ANY_SAMPLES_PASSED);
                s.pending = true;
                stats.drawCalls++;
            }
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glDisable(GL_PROGRAM_POINT_SIZE);
    }

    void DrawFlares(Camera& cam) {
        if (scene.flares.empty()) return;
        verts.clear();
        idx.clear();
        float dt = Time::unscaledDeltaTime();
        float aspect = float(std::max(1, frame.width)) / float(std::max(1, frame.height));
        for (const FlareItem& f : scene.flares) {
            if (!LayerMask::Contains(cam.cullingMask, f.layer)) continue;
            auto it = flareStates.find(f.flare);
            if (it == flareStates.end()) continue;
            FlareState& s = it->second;
            float goal = s.visible ? 1.0f : 0.0f;
            float step = std::max(0.0f, f.flare->fadeSpeed) * dt;
            s.fade = f.flare->fadeSpeed <= 0 ? goal : s.fade + std::clamp(goal - s.fade, -step, step);
            if (s.fade <= 0.001f || f.flare->brightness <= 0) continue;
            Vector4 clip = viewProj * Vector4(f.pos.x, f.pos.y, f.pos.z, 1);
            if (clip.w <= 0) continue;
            float x = clip.x / clip.w, y = clip.y / clip.w;
            float size = 0.12f * std::min(f.flare->brightness, 4.0f);
            float sx = size / aspect, sy = size;
            Color col = f.flare->color;
            col.a = std::clamp(s.fade * std::min(f.flare->brightness, 1.0f), 0.0f, 1.0f);
            Color32 c = Bytes(col);
            auto base = std::uint32_t(verts.size());
            float q[4][4] = {{x - sx, y - sy, 0, 0}, {x - sx, y + sy, 0, 1}, {x + sx, y + sy, 1, 1}, {x + sx, y - sy, 1, 0}};
            for (auto& v : q) verts.push_back({v[0], v[1], 0, 0, 0, 0, v[2], v[3], c.r, c.g, c.b, c.a});
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
            stats.flares++;
        }
        if (idx.empty()) return;
        flare->Use();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
        stream.Draw(verts, idx);
        stats.drawCalls++;
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // ------------------------------------------------------------ widgets

    void DrawWidgets(Camera& cam, int vw, int vh) {
        std::vector<UIWidget*> mine;
        for (const WidgetItem& w : scene.widgets)
            if (LayerMask::Contains(cam.cullingMask, w.layer)) mine.push_back(w.widget);
        if (mine.empty()) return;
        uiGeo.Clear();
        ui.Build(std::move(mine), viewProj, vw, vh, uiGeo);
        stats.widgets += uiGeo.widgets;
        stats.glyphs += uiGeo.glyphs;
        if (uiGeo.indices.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        uiProg->Use();
        uiProg->Set("uViewProj", viewProj);
        stream.Upload(uiGeo.vertices.data(), uiGeo.vertices.size(), uiGeo.indices.data(), uiGeo.indices.size());
        glActiveTexture(GL_TEXTURE0 + kUnitMain);
        for (const UiDrawBatch& b : uiGeo.batches) {
            if (b.indexCount == 0) continue;
            int mode = 2;
            if (b.kind == UiDrawBatch::Kind::Glyphs) {
                glBindTexture(GL_TEXTURE_2D, res.Glyphs(fonts.atlas()));
                mode = 1;
            } else if (b.kind == UiDrawBatch::Kind::Texture) {
                GLuint t = res.Texture(b.texture);
                glBindTexture(GL_TEXTURE_2D, t ? t : res.White());
                mode = 0;
            }
            uiProg->Set("uMode", mode);
            stream.DrawIndexed(b.firstIndex, b.indexCount);
            stats.drawCalls++;
            stats.triangles += int(b.indexCount / 3);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::DrawFrame(int width, int height) { impl_->Draw(width, height); }

void GlRenderer::Present(int windowWidth, int windowHeight) {
    if (!impl_->frame.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frame.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, impl_->frame.width, impl_->frame.height, 0, 0, windowWidth, windowHeight,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::shared_ptr<Texture2D> GlRenderer::ReadFrame() {
    const Target& f = impl_->frame;
    if (!f.fbo) return nullptr;
    std::vector<Color32> px(std::size_t(f.width) * std::size_t(f.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (auto& c : px) c.a = 255;
    auto tex = std::make_shared<Texture2D>(f.width, f.height);
    tex->SetPixels32(px);
    return tex;
}

int GlRenderer::frameWidth() const { return impl_->frame.width; }
int GlRenderer::frameHeight() const { return impl_->frame.height; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }

}  // namespace engine
