#pragma once
// A material: a shader name, the kind of drawing it needs, and its named properties (floats, colours,
// vectors, textures), as the game sets them ("_DirtIntensity", "_DirtColor", "_1DecalColor", "_2Decal",
// "_Speed", "Scale", ...). Materials are shared assets held by std::shared_ptr; a renderer's own copy is
// made with the copy constructor (see Renderer::material). `version` grows with every change.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {

// The drawing a material needs. Whoever makes the material says it; the renderer goes by this alone
// (the shader name is a name, nothing is read from it).
enum class MaterialKind {
    Opaque,       // lit, hides what is behind it
    Cutout,       // lit; texels of its main texture with alpha under "_Cutoff" (0.5 unless set) are holes
    Transparent,  // lit, blended over what is behind it, back to front
    Additive,     // unlit, added onto what is behind it (glows)
    Unlit,        // its colour and texture as they are, no light, no shadow
    Particle,     // unlit round sprites blended over what is behind them, both sides shown
    Water,        // a lit see-through surface with waves, rippled by "_RippleTex"
    Track,        // marks laid over the ground (skid marks), blended onto it
};

class Material {
public:
    explicit Material(std::string shaderName = "Standard", MaterialKind kind = MaterialKind::Opaque);
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    std::string name;
    std::string shader;
    // From 2500 up, drawn with the see-through things whatever the kind.
    int renderQueue = 2000;

    MaterialKind kind() const { return kind_; }
    void SetKind(MaterialKind kind);

    // A property that was never set reads as 0, clear, zero or null.
    void SetFloat(const std::string& property, float value);
    float GetFloat(const std::string& property) const;
    void SetInt(const std::string& property, int value) { SetFloat(property, float(value)); }
    int GetInt(const std::string& property) const { return int(GetFloat(property)); }
    void SetColor(const std::string& property, const Color& value);
    Color GetColor(const std::string& property) const;
    void SetVector(const std::string& property, const Vector4& value);
    Vector4 GetVector(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    void SetTextureScale(const std::string& property, float x, float y);
    bool HasProperty(const std::string& property) const;

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, Vector4>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }
    std::uint64_t version() const { return version_; }

private:
    MaterialKind kind_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
