/*
 * Builds simple props out of cached materials and meshes and hangs them under a parent object.
 * Block goes through Shape, and Shape through Child, so placement and components are set in one
 * place. Materials and cones are shared between callers, so changing one changes each prop that
 * uses it.
 */
#include "content/maps/MapProps.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace content::props {

using namespace engine;

MaterialPtr Paint(const std::string& name, const Color& c, MaterialKind kind) {
    static std::map<std::string, MaterialPtr> made;
    // The name alone is the key: a later call with another colour or kind gets the material made
    // first.
    auto& m = made[name];
    if (!m) {
        m = std::make_shared<Material>(kind == MaterialKind::Opaque ? "Standard" : "Unlit", kind);
        m->name = name;
        m->SetColor(c);
        m->SetFloat("_Glossiness", 0.35f);
    }
    return m;
}

MeshPtr Frustum(float bottom, float top, float height, int segments) {
    static std::map<std::tuple<float, float, float, int>, MeshPtr> made;
    auto& mesh = made[{bottom, top, height, segments}];
    if (mesh) return mesh;
    std::vector<Vector3> v;
    std::vector<int> tri;
    // The last step repeats the first angle to close the ring: 8 segments give 9 pairs, 18
    // vertices. The even index is the bottom vertex, the odd one the top.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * Mathf::PI * float(i) / float(segments);
        v.push_back({std::cos(a) * bottom, 0, std::sin(a) * bottom});
        v.push_back({std::cos(a) * top, height, std::sin(a) * top});
    }
    for (int i = 0; i < segments; ++i) {
        int b = 2 * i;
        tri.insert(tri.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
    // The top has its own ring, so its edge stays sharp.
    const int centre = int(v.size());
    v.push_back({0, height, 0});
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * Mathf::PI * float(i) / float(segments);
        v.push_back({std::cos(a) * top, height, std::sin(a) * top});
    }
    // The ring starts at centre + 1, so segment 0 joins the centre with ring vertices 2 and 1.
    // There is no matching cap for the bottom.
    for (int i = 0; i < segments; ++i) tri.insert(tri.end(), {centre, centre + i + 2, centre + i + 1});
    mesh = std::make_shared<Mesh>();
    mesh->name = "Frustum";
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(tri));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    return g;
}

GameObject* Shape(GameObject* parent, const std::string& name, MeshPtr mesh, const MaterialPtr& mat,
                  const Vector3& at, const Vector3& scale, const Vector3& euler) {
    GameObject* g = Child(parent, name);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    g->transform()->SetLocalScale(scale);
    g->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return g;
}

GameObject* Block(GameObject* parent, const std::string& name, const MaterialPtr& mat, const Vector3& at,
                  const Vector3& size, const Vector3& euler) {
    // The size goes in as the scale of the shared cube mesh, so a block needs no mesh of its own.
    return Shape(parent, name, Mesh::Cube(), mat, at, size, euler);
}

}  // namespace content::props
