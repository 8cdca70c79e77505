#pragma once
// A diagnostic label: the kind of ground under the player, from the map's surface map, every frame.
// The first custom kind is the map's water and reads "WATER".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "game/terrain/SurfaceMap.h"

class IndicateSurfaceMap : public engine::Component {
  public:
    engine::Ref<engine::UILabel> outText;
    engine::Ref<engine::Transform> player;
    engine::Ref<SurfaceMap> surfaceMap;

    // The label's text for a kind.
    static std::string Label(SurfaceType type);

    // Follows the scene's car once it is ready.
    void OnEnable() override;
    // Finds the scene's surface map.
    void Start() override;
    void Update() override;
};
