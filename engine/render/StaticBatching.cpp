/*
 * Merges meshes in two passes. The first appends each sub-mesh under the root, in the root's
 * space, to a batch keyed by material, shadow mode, shadow receiving and layer. The second turns
 * each batch into a child object with its own mesh and renderer. The source renderers are switched
 * off last, once the merged objects exist.
 */
#include "engine/render/StaticBatching.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// One merged mesh in the making: the four vertex lists grow in step, and the triangles index into
// them.
struct Batch {
    MaterialPtr material;
    ShadowCastingMode shadows;
    bool receive;
    int layer;
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color32> colors;
    std::vector<int> triangles;
    std::vector<MeshRenderer*> sources;
};

}  // namespace

int StaticBatchingUtility::Combine(GameObject* root) {
    if (!root) return 0;
    using Key = std::tuple<Material*, int, bool, int>;
    std::map<Key, Batch> batches;
    // The map sorts by material address, which can differ from run to run; this list keeps the
    // order of first appearance for creating the objects.
    std::vector<Key> order;
    const Matrix4x4 toRoot = root->transform()->worldToLocalMatrix();
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
        if (!r->enabled()) continue;
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        const MeshPtr mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh || mesh->vertexCount() == 0) continue;
        const Matrix4x4 m = toRoot * r->transform()->localToWorldMatrix();
        // Normals go by the inverse transpose, so scaled pieces keep their shading.
        const Matrix4x4 n = m.inverse().transpose();
        const auto& mats = r->sharedMaterials();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            // When sub-meshes outnumber materials the last material serves the rest: with 2
            // materials, sub-mesh 3 takes slot 1.
            const MaterialPtr mat = mats.empty() ? nullptr : mats[std::min<std::size_t>(std::size_t(s), mats.size() - 1)];
            const Key key{mat.get(), int(r->shadowCastingMode), r->receiveShadows, r->gameObject()->layer};
            auto [it, fresh] = batches.try_emplace(key);
            Batch& b = it->second;
            if (fresh) {
                b.material = mat;
                b.shadows = r->shadowCastingMode;
                b.receive = r->receiveShadows;
                b.layer = r->gameObject()->layer;
                order.push_back(key);
            }
            // Indices count from the start of their own mesh, so they are shifted by what the
            // batch already holds: after 24 vertices, triangle 0 1 2 becomes 24 25 26.
            const int base = int(b.vertices.size());
            const auto& v = mesh->vertices();
            for (std::size_t i = 0; i < v.size(); ++i) {
                b.vertices.push_back(m.MultiplyPoint3x4(v[i]));
                // Missing normals, UVs and colours get a default, so the lists stay equally long.
                b.normals.push_back(i < mesh->normals().size() ? n.MultiplyVector(mesh->normals()[i]).normalized()
                                                                : Vector3::up());
                b.uv.push_back(i < mesh->uv().size() ? mesh->uv()[i] : Vector2());
                b.colors.push_back(i < mesh->colors32().size() ? mesh->colors32()[i] : Color32(255, 255, 255, 255));
            }
            for (int t : mesh->GetTriangles(s)) b.triangles.push_back(base + t);
            // A renderer's sub-meshes come in a row, so checking the last entry is enough to list
            // it once per batch.
            if (b.sources.empty() || b.sources.back() != r) b.sources.push_back(r);
        }
    }
    int made = 0;
    for (const Key& key : order) {
        Batch& b = batches.at(key);
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "Combined Mesh (root: " + root->name + ")";
        mesh->SetVertices(std::move(b.vertices));
        mesh->SetNormals(std::move(b.normals));
        mesh->SetUVs(std::move(b.uv));
        mesh->SetColors(std::move(b.colors));
        mesh->SetTriangles(std::move(b.triangles));
        mesh->RecalculateBounds();
        GameObject* g = GameObject::Create(mesh->name);
        g->layer = b.layer;
        // The vertices are already in the root's space, so the object must add no offset of its
        // own.
        g->transform()->SetParent(root->transform(), false);
        g->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        auto* r = g->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(b.material);
        r->shadowCastingMode = b.shadows;
        r->receiveShadows = b.receive;
        ++made;
    }
    for (auto& [key, b] : batches)
        for (MeshRenderer* r : b.sources) r->SetEnabled(false);
    return made;
}

}  // namespace engine
