/*
 * Reads driver figures from JSON and builds each as a jointed tree of GameObjects with box and
 * beam meshes. RegisterCharacters reads the file and registers one factory per figure; when a
 * factory runs, BuildFigure takes the meshes and material from Look, which makes them once per
 * name, and hangs one object per bone under its parent. FindCharacter keeps a list of its own,
 * read on its first call, so it does not need RegisterCharacters to have run.
 */
#include "content/characters/Characters.h"

#include <functional>
#include <map>
#include <memory>

#include "content/Content.h"
#include "content/cars/CarMeshes.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/CarDriverIk.h"
#include "game/vehicle/CarDriverIkManager.h"

namespace content {

namespace {

using namespace engine;
using Bone = HumanBodyBones;

Color32 Shade(const Color& c) { return Color32(Color(c.r, c.g, c.b, 1)); }

// The measures in CharacterFigures have no defaults, so a new one must be assigned here or it
// holds an indeterminate value.
CharacterFigures ReadFigure(const std::string& name, const DataValue& v) {
    CharacterFigures f;
    f.name = name;
    const DataValue b = v.Object("body");
    f.spine = b.Number("spine", 0.02f, 0.5f);
    f.chest = b.Number("chest", 0.05f, 0.6f);
    f.neck = b.Number("neck", 0.1f, 0.6f);
    f.head = b.Number("head", 0.02f, 0.3f);
    f.eyes = b.Number("eyes", 0.02f, 0.3f);
    f.shoulders = b.Number("shoulders", 0.2f, 0.8f);
    f.hips = b.Number("hips", 0.1f, 0.5f);
    f.upperArm = b.Number("upperArm", 0.1f, 0.6f);
    f.lowerArm = b.Number("lowerArm", 0.1f, 0.6f);
    f.upperLeg = b.Number("upperLeg", 0.15f, 0.7f);
    f.lowerLeg = b.Number("lowerLeg", 0.15f, 0.7f);
    f.skin = v.Get("skin").AsRgb();
    f.hair = v.Get("hair").AsRgb();
    f.shirt = v.Get("shirt").AsRgb();
    f.trousers = v.Get("trousers").AsRgb();
    f.shoes = v.Get("shoes").AsRgb();
    return f;
}

// Each bone's piece, in the bone's frame at rest: the arms hang, the thighs reach forward from the
// seat and the shins hang from the knees.
struct FigureLook {
    std::map<Bone, MeshPtr> pieces;
    MaterialPtr material;
};

MeshPtr Piece(const std::function<void(MeshParts&)>& make) {
    MeshParts parts;
    make(parts);
    return parts.Build();
}

// Sizes the pieces from the figure's own lengths, so that limbs span from their joint towards the
// next. The colours go into the meshes, which lets one material serve the whole figure.
FigureLook MakeLook(const CharacterFigures& f) {
    FigureLook look;
    look.material = std::make_shared<Material>("Standard");
    look.material->name = "Character_" + f.name;
    look.material->SetFloat("_Glossiness", 0.1f);
    auto& p = look.pieces;
    p[Bone::Hips] = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.trousers));
        m.Box({0, 0.02f, -0.02f}, {f.hips + 0.14f, 0.16f, 0.22f});
    });
    p[Bone::Spine] = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.shirt));
        m.Box({0, f.chest * 0.45f, -0.02f}, {f.shoulders * 0.76f, f.chest, 0.2f});
    });
    p[Bone::Chest] = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.shirt));
        m.Box({0, f.neck * 0.48f, -0.02f}, {f.shoulders - 0.02f, f.neck * 1.04f, 0.22f});
    });
    p[Bone::Neck] = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.skin));
        m.Beam({0, -0.02f, 0}, {0, f.head + 0.02f, 0}, 0.08f);
    });
    p[Bone::Head] = Piece([&](MeshParts& m) {
        // Head height follows the eyes: with eyes at 0.1 the head is 0.26 high and the hair on top
        // is placed at 0.247.
        const float h = f.eyes * 2.6f;
        m.Shade(Shade(f.skin));
        m.Box({0, h * 0.45f, 0.01f}, {0.17f, h, 0.2f});
        m.Box({0, f.eyes - 0.02f, 0.115f}, {0.03f, 0.045f, 0.03f});  // nose
        m.Shade(Shade(f.hair));
        m.Box({0, h * 0.95f, -0.01f}, {0.18f, 0.05f, 0.21f});
        m.Box({0, h * 0.6f, -0.09f}, {0.18f, h * 0.7f, 0.04f});
    });
    MeshPtr upperArm = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.shirt));
        m.Beam({0, 0.03f, 0}, {0, -f.upperArm, 0}, 0.095f);
    });
    MeshPtr lowerArm = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.skin));
        m.Beam({0, 0, 0}, {0, -f.lowerArm + 0.04f, 0}, 0.07f);
    });
    MeshPtr hand = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.skin));
        m.Box({0, 0, 0}, {0.085f, 0.1f, 0.045f});
    });
    MeshPtr upperLeg = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.trousers));
        // The far end must match the knee that BuildFigure sets at upperLeg along z, or thigh and
        // shin come apart.
        m.Beam({0, 0, -0.03f}, {0, 0, f.upperLeg}, 0.14f);
    });
    MeshPtr lowerLeg = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.trousers));
        m.Beam({0, 0.03f, 0}, {0, -f.lowerLeg + 0.03f, 0}, 0.11f);
    });
    MeshPtr foot = Piece([&](MeshParts& m) {
        m.Shade(Shade(f.shoes));
        m.Box({0, -0.03f, 0.07f}, {0.1f, 0.08f, 0.25f});
    });
    // Left and right share one mesh: the limb pieces are symmetrical about x = 0, so no mirrored
    // copy is needed.
    p[Bone::LeftUpperArm] = p[Bone::RightUpperArm] = upperArm;
    p[Bone::LeftLowerArm] = p[Bone::RightLowerArm] = lowerArm;
    p[Bone::LeftHand] = p[Bone::RightHand] = hand;
    p[Bone::LeftUpperLeg] = p[Bone::RightUpperLeg] = upperLeg;
    p[Bone::LeftLowerLeg] = p[Bone::RightLowerLeg] = lowerLeg;
    p[Bone::LeftFoot] = p[Bone::RightFoot] = foot;
    return look;
}

// Keyed by name alone, so a second figure of the same name gets the first one's meshes, whatever
// its measures. The returned reference stays valid as looks grows, because std::map does not move
// its nodes.
const FigureLook& Look(const CharacterFigures& f) {
    static std::map<std::string, FigureLook> looks;
    auto it = looks.find(f.name);
    if (it == looks.end()) it = looks.emplace(f.name, MakeLook(f)).first;
    return it->second;
}

GameObject* BuildFigure(const CharacterFigures& f) {
    const FigureLook& look = Look(f);
    GameObject* root = GameObject::Create(f.name);
    auto* animator = root->AddComponent<Animator>();
    // Adds one joint. The offset is local to the parent, which therefore has to be made first. A
    // bone with no entry in pieces makes at() throw, so a new bone needs a piece in MakeLook as
    // well.
    auto bone = [&](Bone b, const char* name, Transform* parent, const Vector3& at) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetParent(parent, false);
        g->transform()->SetLocalPosition(at);
        g->AddComponent<MeshFilter>()->SetSharedMesh(look.pieces.at(b));
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(look.material);
        animator->SetBone(b, g->transform());
        return g->transform();
    };
    Transform* hips = bone(Bone::Hips, "Hips", root->transform(), Vector3::zero());
    Transform* spine = bone(Bone::Spine, "Spine", hips, {0, f.spine, 0});
    Transform* chest = bone(Bone::Chest, "Chest", spine, {0, f.chest, 0});
    Transform* neck = bone(Bone::Neck, "Neck", chest, {0, f.neck, 0});
    bone(Bone::Head, "Head", neck, {0, f.head, 0});
    // Side is the sign of x: with shoulders of 0.4 the left arm hangs at -0.2 and the right at
    // 0.2.
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0;
        Transform* upper = bone(left ? Bone::LeftUpperArm : Bone::RightUpperArm, left ? "LeftUpperArm" : "RightUpperArm",
                                chest, {side * f.shoulders / 2, f.neck * 0.82f, -0.02f});
        Transform* lower = bone(left ? Bone::LeftLowerArm : Bone::RightLowerArm, left ? "LeftLowerArm" : "RightLowerArm",
                                upper, {0, -f.upperArm, 0});
        bone(left ? Bone::LeftHand : Bone::RightHand, left ? "LeftHand" : "RightHand", lower, {0, -f.lowerArm, 0});
        Transform* thigh = bone(left ? Bone::LeftUpperLeg : Bone::RightUpperLeg, left ? "LeftUpperLeg" : "RightUpperLeg",
                                hips, {side * f.hips / 2, -0.02f, 0});
        Transform* shin = bone(left ? Bone::LeftLowerLeg : Bone::RightLowerLeg, left ? "LeftLowerLeg" : "RightLowerLeg",
                               thigh, {0, 0, f.upperLeg});
        bone(left ? Bone::LeftFoot : Bone::RightFoot, left ? "LeftFoot" : "RightFoot", shin, {0, -f.lowerLeg, 0});
    }
    root->AddComponent<CarDriverIk>();
    return root;
}

}  // namespace

std::vector<CharacterFigures> ReadCharacters(std::vector<std::string>* errors) {
    std::vector<CharacterFigures> out;
    std::vector<std::string> faults;
    // The outer call collects a fault of the file itself, the inner one a fault within one figure.
    // ReadFigure finishes before push_back, so a figure that fails halfway leaves nothing in the
    // list.
    CollectDataErrors(faults, [&] {
        const DataFile file = DataFile::Read(ContentDir() + "/characters/characters.json");
        for (const auto& [name, v] : file.root().Members()) {
            if (name.empty() || name[0] == '_') continue;
            // Init-captures make copies here, since C++17 does not let a lambda capture structured
            // bindings by name.
            CollectDataErrors(faults, [&, n = name, val = v] { out.push_back(ReadFigure(n, val)); });
        }
    });
    if (errors) errors->insert(errors->end(), faults.begin(), faults.end());
    return out;
}

// Passes no errors vector, so faults go unreported here; RegisterCharacters logs them from its own
// reading. The list does not change after the first call, so the pointer stays good. Of two
// figures with one name the first is found.
const CharacterFigures* FindCharacter(const std::string& name) {
    static const std::vector<CharacterFigures> figures = ReadCharacters();
    for (const CharacterFigures& f : figures)
        if (f.name == name) return &f;
    return nullptr;
}

void RegisterCharacters() {
    std::vector<std::string> errors;
    for (const CharacterFigures& f : ReadCharacters(&errors)) {
        // The factory outlives this loop and its temporary list, so it holds a shared copy of the
        // figure rather than a reference.
        auto figures = std::make_shared<CharacterFigures>(f);
        Templates::Register(CarDriverIkManager::kTemplatePrefix + f.name, [figures] { return BuildFigure(*figures); });
    }
    for (const std::string& e : errors) Debug::LogError(e);
}

}  // namespace content
