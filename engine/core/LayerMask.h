#pragma once
// Layer names and masks. Layers 0..31; a mask has bit n set for layer n. The built-in names are
// "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4 and "UI" 5; scenes may name the others.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int value = 0;

    LayerMask() = default;
    LayerMask(int v) : value(v) {}  // NOLINT: masks and ints mix freely, as in scene data
    operator int() const { return value; }

    static constexpr int kEverything = -1;
    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer.
    static std::string LayerToName(int layer);
    static void SetLayerName(int layer, std::string name);
    // Unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    static bool Contains(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }
};

}  // namespace engine
