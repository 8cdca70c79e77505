#pragma once
// Static batching: the meshes under an object that never move again, merged into one mesh per
// material (and shadow settings and layer), so each kind draws in one call. The merged meshes hang
// under the root in its frame; the renderers they replace are switched off.
namespace engine {

class GameObject;

class StaticBatchingUtility {
public:
    // Merges the enabled mesh renderers under root (root's own included); returns the merged meshes made.
    static int Combine(GameObject* root);
};

}  // namespace engine
