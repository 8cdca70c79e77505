#pragma once
// The render side's part of the frame: realtime updatable textures run their zones once per frame.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class UpdatableTexture;

class RenderSystem : public EngineSystem {
public:
    // The current engine's render system, created on first use.
    static RenderSystem& Current();

    void Register(const std::shared_ptr<UpdatableTexture>& t);
    void Render() override;
    std::size_t textureCount() const { return textures_.size(); }

private:
    std::vector<std::weak_ptr<UpdatableTexture>> textures_;
};

}  // namespace engine
