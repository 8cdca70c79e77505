#pragma once
// Renderers as scene data: what is drawn with which materials, and its shadow and probe flags.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
enum class LightProbeUsage { Off, BlendProbes, UseProxyVolume };
enum class ReflectionProbeUsage { Off, BlendProbes, BlendProbesAndSkybox, Simple };

class Renderer : public Component {
public:
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
    ReflectionProbeUsage reflectionProbeUsage = ReflectionProbeUsage::BlendProbes;
    int sortingOrder = 0;

    // The shared materials, one per sub-mesh.
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(MaterialPtr m);
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> m);

    // This renderer's own copy of its first material: made from the shared one on first use, so
    // changes to it reach this renderer alone. Null when there is no material.
    MaterialPtr material();
    void SetMaterial(MaterialPtr m);
    // Own copies of every slot.
    std::vector<MaterialPtr> materials();
    // Whether slot i holds this renderer's own copy.
    bool HasOwnCopy(std::size_t i) const { return i < own_.size() && own_[i]; }

    // World-space box of what is drawn.
    virtual Bounds bounds() const;

private:
    std::vector<MaterialPtr> materials_;
    std::vector<bool> own_;
};

class MeshFilter : public Component {
public:
    MeshPtr sharedMesh() const { return mesh_; }
    void SetSharedMesh(MeshPtr m) { mesh_ = std::move(m); own_ = false; }
    // This filter's own copy of its mesh, made on first use; an empty mesh when none was set.
    MeshPtr mesh();
    void SetMesh(MeshPtr m) {
        mesh_ = std::move(m);
        own_ = true;
    }

private:
    MeshPtr mesh_;
    bool own_ = false;
};

// Drawables are on their DrawList while enabled and active (see DrawList.h).
class MeshRenderer : public Renderer {
public:
    Bounds bounds() const override;
    void OnEnable() override;
    void OnDisable() override;
};

// A polyline drawn as a ribbon between its points (a winch cable).
class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::white(), endColor = Color::white();

    int positionCount() const { return int(points_.size()); }
    void SetPositionCount(int n);
    // Indices outside the list are ignored (read as zero).
    void SetPosition(int index, const Vector3& p);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> points) { points_ = std::move(points); }
    const std::vector<Vector3>& positions() const { return points_; }
    Bounds bounds() const override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Vector3> points_;
};

}  // namespace engine
