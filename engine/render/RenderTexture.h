#pragma once
// Render targets as scene data, and updatable textures whose update passes we run on the CPU.
//
// An updatable texture keeps two buffers. Each update runs its zones in order: a zone's pass reads the
// current buffer and writes its rectangle into the other one (the rest is carried over), and a zone with
// `needSwap` then makes that buffer current. With no zones the whole texture runs pass 0. Realtime
// textures update once per frame (after LateUpdate), on-demand ones when Update() is called.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 0, TextureFormat format = TextureFormat::RGBAFloat);

    TextureFormat format() const { return format_; }
    int depth() const { return depth_; }
    bool IsCreated() const { return created_; }
    bool Create();
    void Release();

    Color GetPixel(int x, int y) const { return pixels()[Wrap(x, y)]; }
    void SetPixel(int x, int y, const Color& c);
    void Fill(const Color& c);
    virtual const std::vector<Color>& pixels() const { return buffer_; }

    // The target that ReadPixels copies from (the platform's "active" render texture).
    static RenderTexture* active();
    static void SetActive(RenderTexture* rt);

protected:
    std::vector<Color>& Writable() { return buffer_; }
    TextureFormat format_;
    int depth_;
    bool created_ = false;
    std::vector<Color> buffer_;
};

// One stamp of an update pass: centre and size in texture coordinates (0..1, z unused), rotation in
// degrees about the centre, the pass to run there, and whether to swap buffers after it.
struct UpdateZone {
    Vector3 updateZoneCenter{0.5f, 0.5f, 0};
    Vector3 updateZoneSize{1, 1, 0};
    float rotation = 0;
    int passIndex = 0;
    bool needSwap = false;

    // Whether texture coordinate (u, v) lies inside the rotated rectangle.
    bool Contains(float u, float v) const;
    // (u, v) in the zone's own frame: -0.5..0.5 across its width and height.
    void ToLocal(float u, float v, float& lx, float& ly) const;
};

// What a pass sees: the buffer to read, the buffer to write (already a copy of it), the zone. Passes
// write through Write, which keeps the rectangle they wrote.
struct UpdatePassContext {
    int width = 0, height = 0;
    const std::vector<Color>* source = nullptr;
    std::vector<Color>* target = nullptr;
    const UpdateZone* zone = nullptr;
    // The texels written so far: x0..x1, y0..y1 inclusive; empty while x0 > x1.
    int writtenX0 = 1, writtenY0 = 1, writtenX1 = 0, writtenY1 = 0;

    // Clamped reads of the source.
    const Color& Read(int x, int y) const;
    Color& Write(int x, int y) {
        if (writtenX0 > writtenX1) {
            writtenX0 = writtenX1 = x;
            writtenY0 = writtenY1 = y;
        } else {
            writtenX0 = std::min(writtenX0, x);
            writtenX1 = std::max(writtenX1, x);
            writtenY0 = std::min(writtenY0, y);
            writtenY1 = std::max(writtenY1, y);
        }
        return (*target)[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    // Calls fn(x, y, lx, ly) for every texel whose centre lies in the zone, with its zone-local position.
    void ForEachTexel(const std::function<void(int, int, float, float)>& fn) const;
};

// The update material of an updatable texture: a set of passes by index.
class UpdateShader {
public:
    virtual ~UpdateShader() = default;
    // Unknown passes leave the zone unchanged.
    virtual void RunPass(int pass, UpdatePassContext& ctx) = 0;
};

enum class UpdateMode { OnDemand, Realtime };

class UpdatableTexture : public RenderTexture, public std::enable_shared_from_this<UpdatableTexture> {
public:
    UpdatableTexture(int width, int height, TextureFormat format = TextureFormat::RGBAFloat);

    std::shared_ptr<UpdateShader> shader;
    UpdateMode updateMode = UpdateMode::Realtime;
    Color initializationColor{0, 0, 0, 0};

    // Fills both buffers with the initialisation colour; a realtime texture joins the current engine's
    // per-frame updates.
    void Initialize();
    void SetUpdateZones(std::vector<UpdateZone> zones) { zones_ = std::move(zones); }
    void ClearUpdateZones() { zones_.clear(); }
    const std::vector<UpdateZone>& GetUpdateZones() const { return zones_; }
    // Runs the zones count times (each run as one frame's update).
    void Update(int count = 1);
    std::int64_t updateCount() const { return updates_; }

    const std::vector<Color>& pixels() const override { return buffers_[current_]; }

private:
    void RunZone(const UpdateZone& z);
    std::vector<Color> buffers_[2];
    int current_ = 0;
    // Where the two buffers may differ (the last zone's writes); everywhere else the other buffer is
    // already the copy a zone starts from. Empty while x0 > x1.
    int differX0_ = 1, differY0_ = 1, differX1_ = 0, differY1_ = 0;
    std::vector<UpdateZone> zones_;
    std::int64_t updates_ = 0;
};

// The water ripples. Channel r is the surface height, g the height one step before.
//   pass 0: one step of the wave equation inside the zone, damped
//   pass 1: front-wheel brush, pass 2: back-wheel brush, pass 3: front-body brush (pushes the surface
//   down to a smooth bump, no deeper; the body pushes hardest)
// Once the waves have died down the idle step does nothing until a brush stirs the water again, so a
// river of many surfaces costs nothing where the car is not; one shader per texture, for that reason.
class RippleUpdateShader : public UpdateShader {
public:
    float damping = 0.985f;
    float wheelStrength = 0.5f;
    float bodyStrength = 1.0f;
    // Heights below this count as flat water.
    float calmBelow = 1e-4f;
    void RunPass(int pass, UpdatePassContext& ctx) override;
    bool calm() const { return calm_; }

private:
    bool calm_ = true;
};

// Tyre prints in mud. Channel r is the print depth, 0 (untouched) .. 1 (pressed).
//   pass 0: nothing changes (the prints stay)
//   pass 1: a tyre print, deepest along the middle of the zone, with tread ribs across it
class TrackUpdateShader : public UpdateShader {
public:
    float depth = 1.0f;
    int ribs = 6;
    void RunPass(int pass, UpdatePassContext& ctx) override;
};

}  // namespace engine
