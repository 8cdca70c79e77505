/*
 * Keeps render targets in memory and steps updatable textures through their zones. For each zone
 * RunZone brings the two buffers into agreement, hands them to the shader through an
 * UpdatePassContext, and remembers the rectangle that the pass reported as written. That rectangle
 * is all the next zone copies, so a pass that wrote to the target without Write would leave the
 * buffers out of step. RenderSystem holds weak references to the textures that Initialize
 * registered and steps the realtime ones on each Render.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
// Not owned; Release clears it only when the released texture is the active one.
RenderTexture* g_active = nullptr;
}

RenderTexture::RenderTexture(int width, int height, int depth, TextureFormat format)
    : Texture(width, height), format_(format), depth_(depth),
      buffer_(std::size_t(width_) * std::size_t(height_), Color(0, 0, 0, 0)) {}

// Only the flag changes: the constructor has already allocated the pixels, and Release keeps them.
bool RenderTexture::Create() {
    created_ = true;
    return true;
}

void RenderTexture::Release() {
    created_ = false;
    if (g_active == this) g_active = nullptr;
}

void RenderTexture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Writable()[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c;
    ++version_;
}

void RenderTexture::Fill(const Color& c) {
    std::fill(Writable().begin(), Writable().end(), c);
    ++version_;
}

RenderTexture* RenderTexture::active() { return g_active; }
void RenderTexture::SetActive(RenderTexture* rt) { g_active = rt; }

// ---------------------------------------------------------------- zones

void UpdateZone::ToLocal(float u, float v, float& lx, float& ly) const {
    float dx = u - updateZoneCenter.x, dy = v - updateZoneCenter.y;
    // Turning by the negative angle undoes the zone's rotation. In a zone of size (0.2, 0.4) at
    // (0.5, 0.5) turned by 90 degrees, the point (0.5, 0.55) gives rx 0.05 and so lx 0.25.
    float a = -rotation * Mathf::Deg2Rad;
    float rx = dx * std::cos(a) - dy * std::sin(a);
    float ry = dx * std::sin(a) + dy * std::cos(a);
    // A zone of no width would divide by zero. Points exactly on its middle line count as 0, and
    // the rest get a value far outside the -0.5..0.5 that Contains accepts.
    lx = updateZoneSize.x != 0 ? rx / updateZoneSize.x : (rx == 0 ? 0 : 1e9f);
    ly = updateZoneSize.y != 0 ? ry / updateZoneSize.y : (ry == 0 ? 0 : 1e9f);
}

bool UpdateZone::Contains(float u, float v) const {
    float lx, ly;
    ToLocal(u, v, lx, ly);
    return std::fabs(lx) <= 0.5f && std::fabs(ly) <= 0.5f;
}

const Color& UpdatePassContext::Read(int x, int y) const {
    // Beyond the border the edge texel repeats, so passes can read neighbours without checking for
    // the border.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return (*source)[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

void UpdatePassContext::ForEachTexel(const std::function<void(int, int, float, float)>& fn) const {
    // Only the texels under the zone's bounding box are tested.
    float hw = std::fabs(zone->updateZoneSize.x) * 0.5f, hh = std::fabs(zone->updateZoneSize.y) * 0.5f;
    float a = zone->rotation * Mathf::Deg2Rad;
    // Half extents of the upright box around the turned rectangle: unturned, ex is hw; at 90
    // degrees it is hh.
    float ex = hw * std::fabs(std::cos(a)) + hh * std::fabs(std::sin(a));
    float ey = hw * std::fabs(std::sin(a)) + hh * std::fabs(std::cos(a));
    // One spare texel on each side absorbs rounding; the exact test in the loop decides. Clamping
    // keeps x and y valid for Write even when the zone hangs over the edge.
    int x0 = std::max(0, int(std::floor((zone->updateZoneCenter.x - ex) * float(width))) - 1);
    int x1 = std::min(width - 1, int(std::ceil((zone->updateZoneCenter.x + ex) * float(width))) + 1);
    int y0 = std::max(0, int(std::floor((zone->updateZoneCenter.y - ey) * float(height))) - 1);
    int y1 = std::min(height - 1, int(std::ceil((zone->updateZoneCenter.y + ey) * float(height))) + 1);
    // The zone-local position of a texel centre, as UpdateZone::ToLocal gives, with the turn worked out once.
    float c = std::cos(-a), s = std::sin(-a);
    float sx = zone->updateZoneSize.x, sy = zone->updateZoneSize.y;
    // A zone without area visits no texels, and leaving here avoids dividing by zero below.
    if (sx == 0 || sy == 0) return;
    for (int y = y0; y <= y1; ++y) {
        float dy = (float(y) + 0.5f) / float(height) - zone->updateZoneCenter.y;
        for (int x = x0; x <= x1; ++x) {
            float dx = (float(x) + 0.5f) / float(width) - zone->updateZoneCenter.x;
            float lx = (dx * c - dy * s) / sx, ly = (dx * s + dy * c) / sy;
            if (std::fabs(lx) <= 0.5f && std::fabs(ly) <= 0.5f) fn(x, y, lx, ly);
        }
    }
}

// ---------------------------------------------------------------- updatable texture

UpdatableTexture::UpdatableTexture(int width, int height, TextureFormat format)
    : RenderTexture(width, height, 0, format) {
    buffers_[0].assign(std::size_t(width_) * std::size_t(height_), Color(0, 0, 0, 0));
    buffers_[1] = buffers_[0];
}

void UpdatableTexture::Initialize() {
    buffers_[0].assign(std::size_t(width_) * std::size_t(height_), initializationColor);
    buffers_[1] = buffers_[0];
    // Both buffers are equal again, so the rectangle is set to empty (x0 > x1) and the next zone
    // has nothing to copy.
    differX0_ = 1;
    differX1_ = 0;
    current_ = 0;
    created_ = true;
    ++version_;
    // The mode must be set before this call, since registration happens only here.
    // shared_from_this needs the texture to be owned by a shared_ptr already. With no engine
    // running, the texture still works through direct calls to Update.
    if (updateMode == UpdateMode::Realtime && Engine::TryCurrent()) RenderSystem::Current().Register(shared_from_this());
}

// The other buffer must start as a copy of the current one; it already is, but for where the last
// zone wrote, so only those rows are copied, not the whole texture every zone.
void UpdatableTexture::RunZone(const UpdateZone& z) {
    int other = 1 - current_;
    const std::vector<Color>& from = buffers_[current_];
    std::vector<Color>& to = buffers_[other];
    // This must come before the pass: brushes combine with what the target already holds and may
    // write only some channels, so stale texels would show through. Both ends are inclusive, hence
    // the + 1.
    for (int y = differY0_; differX0_ <= differX1_ && y <= differY1_; ++y) {
        std::size_t row = std::size_t(y) * std::size_t(width_);
        std::copy(from.begin() + long(row) + differX0_, from.begin() + long(row) + differX1_ + 1,
                  to.begin() + long(row) + differX0_);
    }
    UpdatePassContext ctx;
    ctx.width = width_;
    ctx.height = height_;
    ctx.source = &buffers_[current_];
    ctx.target = &buffers_[other];
    ctx.zone = &z;
    // Without a shader nothing is written, the rectangle stays empty and the buffers stay equal.
    if (shader) shader->RunPass(z.passIndex, ctx);
    differX0_ = ctx.writtenX0;
    differY0_ = ctx.writtenY0;
    differX1_ = ctx.writtenX1;
    differY1_ = ctx.writtenY1;
    if (z.needSwap) {
        current_ = other;
    } else {
        // Without a swap the result lands in the current buffer.
        buffers_[current_].swap(buffers_[other]);
    }
}

void UpdatableTexture::Update(int count) {
    for (int i = 0; i < count; ++i) {
        if (zones_.empty()) {
            UpdateZone whole;
            whole.needSwap = true;
            RunZone(whole);
        } else {
            for (const UpdateZone& z : zones_) RunZone(z);
        }
        // Counted once for a whole run of zones, not once for each zone.
        ++updates_;
        ++version_;
    }
}

// ---------------------------------------------------------------- passes

void RippleUpdateShader::RunPass(int pass, UpdatePassContext& ctx) {
    if (pass == 0) {
        if (calm_) return;
        float peak = 0;
        ctx.ForEachTexel([&](int x, int y, float, float) {
            const Color& c = ctx.Read(x, y);
            float sum = ctx.Read(x - 1, y).r + ctx.Read(x + 1, y).r + ctx.Read(x, y - 1).r + ctx.Read(x, y + 1).r;
            Color& o = ctx.Write(x, y);
            // New height is half the neighbours' sum minus the previous height, damped. A lone
            // dent of -0.5 in flat water becomes 0 at its centre and -0.24625 at its four
            // neighbours. Reading from the source matters, as some neighbours have already been
            // written in this step.
            o.r = (sum * 0.5f - c.g) * damping;
            o.g = c.r;
            // Both steps count, because a wave passing through height 0 is still moving.
            peak = std::max({peak, std::fabs(o.r), std::fabs(o.g)});
        });
        calm_ = peak < calmBelow;
        return;
    }
    // Unknown passes leave before calm_ is cleared, so they do not wake the water.
    if (pass < 1 || pass > 3) return;
    calm_ = false;
    float strength = pass == 3 ? bodyStrength : wheelStrength;
    ctx.ForEachTexel([&](int x, int y, float lx, float ly) {
        // A smooth dent: full strength at the centre, nothing at the zone's edge ellipse.
        float d = std::sqrt(lx * lx + ly * ly) * 2.0f;
        // The zone's corners lie inside the rectangle but outside the ellipse (d reaches about
        // 1.41 there), so they stay untouched. Halfway out, at d = 0.5, bump is 0.5, and a wheel
        // of strength 0.5 presses to -0.25.
        if (d >= 1) return;
        float bump = 0.5f + 0.5f * std::cos(d * Mathf::PI);
        // Down to the brush's depth, not deeper: a wheel that stays in the water every frame keeps its
        // dent instead of digging a pit that the surface shows as a dark hole.
        Color& o = ctx.Write(x, y);
        o.r = std::min(o.r, -strength * bump);
    });
}

void TrackUpdateShader::RunPass(int pass, UpdatePassContext& ctx) {
    if (pass != 1) return;
    ctx.ForEachTexel([&](int x, int y, float lx, float ly) {
        // Deepest along the middle of the tyre, ribs across the direction of travel (the zone's y).
        float across = 1.0f - std::fabs(lx) * 2.0f;
        // Swings between 0.5 and 1, one full wave for each rib along the zone's length.
        float rib = 0.75f + 0.25f * std::cos(ly * float(ribs) * 2.0f * Mathf::PI);
        // The factor 1.5 flattens the middle third to full depth before it falls off to the sides:
        // at lx 0.25, across is 0.5 and the factor 0.75.
        float value = depth * std::clamp(across * 1.5f, 0.0f, 1.0f) * rib;
        Color& o = ctx.Write(x, y);
        // The deeper print wins, so stamping the same spot again does not add up.
        o.r = std::max(o.r, value);
        o.a = std::max(o.a, value > 0 ? 1.0f : 0.0f);
    });
}

// ---------------------------------------------------------------- system

RenderSystem& RenderSystem::Current() { return Engine::Current().System<RenderSystem>(); }

void RenderSystem::Register(const std::shared_ptr<UpdatableTexture>& t) {
    // Initialize may run more than once, and a second entry would step the texture twice per
    // frame.
    for (auto& w : textures_)
        if (w.lock() == t) return;
    textures_.push_back(t);
}

void RenderSystem::Render() {
    std::erase_if(textures_, [](const std::weak_ptr<UpdatableTexture>& w) { return w.expired(); });
    // Walks a copy, because an update that registers another texture could reallocate the list;
    // the newcomer then waits for the next frame. The lock keeps each texture alive during its
    // update, and one switched to on-demand stays listed but is passed over.
    for (auto& w : std::vector<std::weak_ptr<UpdatableTexture>>(textures_))
        if (auto t = w.lock(); t && t->updateMode == UpdateMode::Realtime) t->Update(1);
}

}  // namespace engine
