/*
 * Builds one coil mesh of unit height and hangs a copy beside each wheel. The mesh is shared, and
 * each spring's length lives in its transform, which the component resets every frame from the
 * hub's position. Fitting walks the vehicle's axles, so they must already hold their wheels and
 * visuals.
 */
#include "content/cars/CarSprings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"

namespace content {

using namespace engine;

MeshPtr CoilSpringMesh(float radius, float wire, int turns) {
    // A square-section wire along a helix: cheap, and at a spring's size it reads as round.
    constexpr int kPerTurn = 6;
    // Six turns give 36 steps, hence 37 rings of four vertices. Turns must be at least 1, since
    // the height below divides by the step count.
    const int steps = turns * kPerTurn;
    std::vector<Vector3> v, n;
    std::vector<int> t;
    const Vector3 up(0, 1, 0);
    for (int i = 0; i <= steps; ++i) {
        const float a = float(i) / kPerTurn * 2 * Mathf::PI, y = float(i) / float(steps);
        const Vector3 out(std::cos(a), 0, std::sin(a));
        const Vector3 centre = out * radius + up * y;
        // The four edges of the wire's section: out, up, in, down.
        const Vector3 corners[4] = {out, up, out * -1.0f, up * -1.0f};
        for (const Vector3& c : corners) {
            v.push_back(centre + c * (wire / 2));
            // The normal points from the wire's centre to its corner, so shading blends around the
            // section and hides the square edges.
            n.push_back(c);
        }
    }
    for (int i = 0; i < steps; ++i)
        for (int k = 0; k < 4; ++k) {
            // Joins edge k of one ring to the next ring; the modulo closes the section, so k = 3
            // on the first ring gives a = 3, b = 0, c = 7, d = 4.
            const int a = i * 4 + k, b = i * 4 + (k + 1) % 4, c = a + 4, d = b + 4;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetTriangles(std::move(t));
    m->RecalculateBounds();
    return m;
}

void SuspensionSpring::LateUpdate() {
    Transform* h = hub.get();
    // Without a hub the spring keeps its last place and length.
    if (!h) return;
    // The hub's drop below the mount, along the mount's down axis.
    const float drop = std::max(-h->localPosition().y, 0.02f);
    Transform* t = transform();
    // Hub and spring share the wheel mount as parent, so their local heights compare directly. A
    // hub at y = -0.25 puts the coil's base there and scales it to 0.25, ending at the mount. The
    // 0.02 floor keeps the scale positive when the hub reaches the mount.
    t->SetLocalPosition({t->localPosition().x, -drop, 0});
    t->SetLocalScale({1, drop, 1});
}

void FitSprings(GameObject* root, const CarFigures& f) {
    auto* vc = root->GetComponent<VehicleController>();
    if (!vc) return;
    // A wheel radius of 0.35 gives a coil radius of 0.07; the limits take over below 0.25 and
    // above 0.6.
    const float coil = std::clamp(f.wheelRadius * 0.2f, 0.05f, 0.12f);
    auto mesh = CoilSpringMesh(coil, coil * 0.28f, 6);
    auto steel = std::make_shared<Material>("Standard");
    steel->name = "Spring";
    steel->SetColor(Color(0.55f, 0.12f, 0.1f, 1));
    steel->SetFloat("_Metallic", 0.4f);
    steel->SetFloat("_Glossiness", 0.5f);
    for (const Axle& axle : vc->axles)
        for (WheelController* w : {axle.leftWheel, axle.rightWheel}) {
            if (!w || !w->visual) continue;
            GameObject* spring = GameObject::Create("Spring");
            spring->transform()->SetParent(w->transform(), false);
            // Inboard of the tyre, towards the car's middle.
            const float inboard = w->transform()->localPosition().x > 0 ? -1.0f : 1.0f;
            // Clears half the tyre, then the coil's radius, then a small gap: 0.1 + 0.07 + 0.04 =
            // 0.21 for a wheel 0.2 wide. The per-frame update keeps this x.
            spring->transform()->SetLocalPosition({inboard * (f.wheelWidth / 2 + coil + 0.04f), 0, 0});
            spring->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
            auto* r = spring->AddComponent<MeshRenderer>();
            r->SetSharedMaterial(steel);
            r->shadowCastingMode = ShadowCastingMode::Off;
            spring->AddComponent<SuspensionSpring>()->hub = w->visual->transform();
        }
}

}  // namespace content
