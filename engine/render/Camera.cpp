/*
 * Keeps a static list of enabled cameras and converts points between world, viewport (0 to 1
 * across the camera's rect) and screen pixels. World and screen convert by way of the viewport in
 * both directions, and z stays the distance along the camera's forward axis throughout. Rays are
 * built on ViewportToWorldPoint. The matrices and the point conversions compute the projection
 * separately, so a change to one has to be matched in the other.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
// Non-owning, in order of enabling: that order picks main() among several tagged cameras and
// breaks depth ties in allCameras().
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

void Camera::OnEnable() { Enabled().push_back(this); }
void Camera::OnDisable() { std::erase(Enabled(), this); }

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->CompareTag("MainCamera") && c->gameObject()->activeInHierarchy()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Enabled())
        if (c->gameObject()->activeInHierarchy()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::pixelWidth() const {
    int w = targetTexture ? targetTexture->width() : Screen::width();
    // At least 1, so aspect() and ScreenToViewportPoint never divide by zero.
    return std::max(1, int(std::lround(float(w) * rect.width)));
}

int Camera::pixelHeight() const {
    int h = targetTexture ? targetTexture->height() : Screen::height();
    return std::max(1, int(std::lround(float(h) * rect.height)));
}

float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Leaves out the object's scale, so scaling a camera does not stretch its view.
    Matrix4x4 camToWorld = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
    // Flips z: a point 5 ahead of the camera gets z = -5 in view space.
    return Matrix4x4::Scale({1, 1, -1}) * camToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        // orthographicSize is half the view's height: size 5 at aspect 2 spans -10 to 10 across
        // and -5 to 5 up.
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
    // In the camera's own z-forward frame.
    Vector3 local = transform()->InverseTransformDirection(p - transform()->position());
    float vx, vy;
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        vx = local.x / w;
        vy = local.y / h;
    } else {
        // fieldOfView is the vertical angle. At 90 degrees t is 1, so a point 4 ahead and 2 up
        // gives vy = 0.5 and viewport y = 0.75.
        float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        float z = local.z;
        // Points behind the camera mirror through the centre, as the projection does.
        if (std::fabs(z) < 1e-20f) z = z < 0 ? -1e-20f : 1e-20f;
        vx = local.x / (z * t * aspect());
        vy = local.y / (z * t);
    }
    return {(vx + 1) * 0.5f, (vy + 1) * 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        local = {nx * w, ny * h, v.z};
    } else {
        float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        // The inverse of the division by z: offsets grow with v.z, and at v.z = 0 every viewport
        // point lands on the camera's position.
        local = {nx * v.z * t * aspect(), ny * v.z * t, v.z};
    }
    return transform()->position() + transform()->TransformDirection(local);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    // Screen pixels count from the target's corner, so the rect's offset comes off first: on a
    // 1920 wide target with rect.x and rect.width 0.5, s.x = 1440 gives (1440 - 960) / 960 = 0.5.
    float px = rect.x * float(targetTexture ? targetTexture->width() : Screen::width());
    float py = rect.y * float(targetTexture ? targetTexture->height() : Screen::height());
    return {(s.x - px) / float(pixelWidth()), (s.y - py) / float(pixelHeight()), s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    float px = rect.x * float(targetTexture ? targetTexture->width() : Screen::width());
    float py = rect.y * float(targetTexture ? targetTexture->height() : Screen::height());
    return {px + v.x * float(pixelWidth()), py + v.y * float(pixelHeight()), v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    if (orthographic) {
        // Orthographic rays are parallel: the origin varies, the direction does not.
        Vector3 o = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
        return Ray(o, transform()->forward());
    }
    Vector3 far = ViewportToWorldPoint({v.x, v.y, 1});
    Vector3 origin = transform()->position();
    Ray r(origin, far - origin);
    // Rays start on the near plane, as the platform's do.
    float cosA = Vector3::Dot(r.direction, transform()->forward());
    // A slanted ray needs more than nearClipPlane to reach the plane: 0.3 at cosA 0.6 takes 0.5. A
    // ray nearly square to forward starts at the camera.
    r.origin = origin + r.direction * (cosA > 1e-6f ? nearClipPlane / cosA : 0);
    return r;
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

}  // namespace engine
