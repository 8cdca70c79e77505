#pragma once
// Small builders for the props the maps stand in their scenes (event gates and markers, fuel stations,
// trailers, anchor points): shared materials by name, a cut cone, and meshes placed under a parent.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/DataFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace content::props {

// One material per name, made on first use.
engine::MaterialPtr Paint(const std::string& name, const engine::Color& c,
                          engine::MaterialKind kind = engine::MaterialKind::Opaque);
// A cut cone about the y axis from y 0 to height.
engine::MeshPtr Frustum(float bottom, float top, float height, int segments);
engine::GameObject* Child(engine::GameObject* parent, const std::string& name);
engine::GameObject* Shape(engine::GameObject* parent, const std::string& name, engine::MeshPtr mesh,
                          const engine::MaterialPtr& mat, const engine::Vector3& at, const engine::Vector3& scale,
                          const engine::Vector3& euler = {});
// A box of the given size.
engine::GameObject* Block(engine::GameObject* parent, const std::string& name, const engine::MaterialPtr& mat,
                          const engine::Vector3& at, const engine::Vector3& size, const engine::Vector3& euler = {});

// A per-map content file under the content folder, read once: its errors are logged and the maps it
// could read are kept.
template <class Figures>
std::map<std::string, Figures> ReadMapFile(
    const std::string& path,
    std::map<std::string, Figures> (*parse)(const std::string&, const std::string&, std::vector<std::string>&)) {
    std::vector<std::string> errors;
    std::map<std::string, Figures> m;
    if (auto text = engine::ReadTextFile(path))
        m = parse(*text, path, errors);
    else
        errors.push_back(engine::DataError(path, "", "cannot be read").what());
    for (auto& e : errors) engine::Debug::LogError(e);
    return m;
}

}  // namespace content::props
