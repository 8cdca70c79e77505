/*
 * Keeps a material's properties in four maps, one for each value type, so the same name can hold a
 * float and a colour side by side. The property setters and SetKind raise the version even when
 * the value is unchanged; name, shader and renderQueue are plain fields whose changes it does not
 * show.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(std::string shaderName, MaterialKind kind) : shader(std::move(shaderName)), kind_(kind) {}

// Textures are shared with the original, and version_ is left out, so a copy counts from 1 again.
Material::Material(const Material& o)
    : name(o.name.empty() ? std::string() : o.name + " (Instance)"), shader(o.shader), renderQueue(o.renderQueue),
      kind_(o.kind_), floats_(o.floats_), colors_(o.colors_), vectors_(o.vectors_), textures_(o.textures_) {}

void Material::SetKind(MaterialKind kind) {
    kind_ = kind;
    ++version_;
}

void Material::SetFloat(const std::string& p, float v) {
    floats_[p] = v;
    ++version_;
}

float Material::GetFloat(const std::string& p) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetColor(const std::string& p, const Color& v) {
    colors_[p] = v;
    ++version_;
}

Color Material::GetColor(const std::string& p) const {
    auto it = colors_.find(p);
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::SetVector(const std::string& p, const Vector4& v) {
    vectors_[p] = v;
    ++version_;
}

Vector4 Material::GetVector(const std::string& p) const {
    auto it = vectors_.find(p);
    return it == vectors_.end() ? Vector4() : it->second;
}

void Material::SetTexture(const std::string& p, std::shared_ptr<Texture> t) {
    textures_[p] = std::move(t);
    ++version_;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& p) const {
    auto it = textures_.find(p);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTextureScale(const std::string& p, float x, float y) {
    // The scale shares its vector with z and w, which are read back so that they survive.
    vectors_[p + "_ST"] = Vector4(x, y, GetVector(p + "_ST").z, GetVector(p + "_ST").w);
    ++version_;
}

// A texture set to null still counts, since its entry exists.
bool Material::HasProperty(const std::string& p) const {
    return floats_.count(p) || colors_.count(p) || vectors_.count(p) || textures_.count(p);
}

}  // namespace engine
