// Tyre and rim choices, soft tyres, mud on the tyre material in use, and the hidden blur mesh.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "game/controls/CustomInput.h"
#include "game/data/DB.h"
#include "game/garage/MainSetting.h"
#include "game/vehicle/TuningRig.h"
#include "game/vehicle/WheelBlur.h"
#include "game/vehicle/WheelSetSystem.h"

namespace tuningtest {
namespace {

// Puts a wheel set on the rig. A test must write its stored settings and choices before calling
// Fit, because the system reads them when the car starts.
class WheelSetTest : public CarRig {
  protected:
    // Three tyre and three rim choices on the rig; each wheel mesh shows a tyre, with a rim beside it.
    WheelSetSystem* Fit(bool garage, int defaultWheel = 1, int defaultRim = 2) {
        // The car is built switched off, so the system added here does not start until its lists
        // and defaults are filled in. BuildCar has closed its own construction bracket, so a
        // second one is opened.
        BuildCar(false);
        e.BeginConstruction();
        // Decides whether the car reacts to the settings event: with true it follows it, with
        // false it ignores it.
        car->AddComponent<CustomInput>()->isGarage = garage;
        set = car->AddComponent<WheelSetSystem>();
        // Each choice gets its own new mesh and materials, so comparing pointers is enough to tell
        // which one is shown. Rims carry no soft material.
        for (int i = 0; i < 3; ++i) {
            Vardo::MeshMatObj tyre{std::make_shared<Mesh>(), Mat("Tyre", i), Mat("SoftTyre", i)};
            Vardo::MeshMatObj rim{std::make_shared<Mesh>(), Mat("Rim", i), nullptr};
            set->WheelList.push_back(tyre);
            set->RimList.push_back(rim);
        }
        for (RigWheel& w : wheels) {
            w.mesh->AddComponent<MeshFilter>();
            w.mesh->AddComponent<MeshRenderer>();
            set->WheelMain.emplace_back(w.mesh);
            GameObject* rim = GameObject::Create("Rim");
            rim->transform()->SetParent(w.mesh->transform(), false);
            rim->AddComponent<MeshFilter>();
            rim->AddComponent<MeshRenderer>();
            set->RimMain.emplace_back(rim);
        }
        set->DefaultWheelIndex = defaultWheel;
        set->DefaultRimIndex = defaultRim;
        // Switching on comes last, when the system has all it needs; the frame below then lets it
        // apply the stored or default choice.
        car->SetActive(true);
        e.EndConstruction();
        Frames(1);
        return set;
    }
    // Every material starts out muddy, so a value of 0 later proves that the system cleaned it.
    static MaterialPtr Mat(const std::string& name, int i) {
        auto m = std::make_shared<Material>();
        m->name = name + std::to_string(i);
        m->SetFloat("_MudIntensity", 0.9f);  // left by an earlier car of this model
        return m;
    }
    // Reads the settings first and changes only the one flag, so the others are saved back
    // unchanged.
    void SoftBody(bool on) {
        Data::GameSetting s = DB::Read_Setting();
        s.softBody = on;
        DB::Save_Setting(s);
    }
    // What every tyre and rim object shows: all four must agree.
    MaterialPtr TyreShown() {
        // The first wheel serves as the reference and the others are compared with it by pointer.
        // A difference is reported, yet the first wheel's material is still returned.
        MaterialPtr m = set->WheelMain[0]->GetComponent<MeshRenderer>()->sharedMaterial();
        for (auto& t : set->WheelMain) EXPECT_EQ(t->GetComponent<MeshRenderer>()->sharedMaterial(), m);
        return m;
    }
    MaterialPtr RimShown() {
        MaterialPtr m = set->RimMain[0]->GetComponent<MeshRenderer>()->sharedMaterial();
        for (auto& r : set->RimMain) EXPECT_EQ(r->GetComponent<MeshRenderer>()->sharedMaterial(), m);
        return m;
    }

    // Belongs to the car and is replaced on each Fit. After the car is destroyed it must not be
    // used until the next Fit.
    WheelSetSystem* set = nullptr;
};

TEST_F(WheelSetTest, ACarNeverCustomisedShowsItsDefaultsAndAStoredChoiceWins) {
    // The defaults are tyre 1 and rim 2, so a system that simply showed the first entry would
    // fail.
    Fit(false);
    EXPECT_EQ(TyreShown(), set->WheelList[1].material);
    EXPECT_EQ(RimShown(), set->RimList[2].material);
    EXPECT_EQ(set->WheelMain[2]->GetComponent<MeshFilter>()->sharedMesh(), set->WheelList[1].mesh);
    EXPECT_EQ(set->RimMain[3]->GetComponent<MeshFilter>()->sharedMesh(), set->RimList[2].mesh);

    set->SetWheelIndex(2);
    set->SetRimIndex(0);
    set->SaveData();
    // The stored 2 and 0 differ from the -1 passed here, so the result must come from what
    // SaveData wrote.
    Data::WheelSetData stored = DB::Read_WheelData("RIG", -1, -1);
    EXPECT_EQ(stored.WheelIndex, 2);
    EXPECT_EQ(stored.RimIndex, 0);
}

TEST_F(WheelSetTest, AStoredChoiceTheCarDoesNotOfferShowsTheDefaults) {
    Data::WheelSetData broken;
    // The lists hold indices 0 to 2, so 7 lies past the end and -3 before the start; both must
    // fall back to the defaults.
    broken.WheelIndex = 7;
    broken.RimIndex = -3;
    DB::SaveWheelSelect("RIG", broken);
    Fit(false);
    EXPECT_EQ(TyreShown(), set->WheelList[1].material);
    EXPECT_EQ(RimShown(), set->RimList[2].material);
    set->SetWheelIndex(3);  // not offered: nothing changes
    EXPECT_EQ(set->DefaultWheelIndex, 1);
    EXPECT_EQ(TyreShown(), set->WheelList[1].material);
}

TEST_F(WheelSetTest, SoftTyresFollowTheGarageSettingsWithoutANewChoice) {
    SoftBody(true);
    Fit(true);
    set->SetWheelIndex(2);
    EXPECT_EQ(TyreShown(), set->WheelList[2].softMaterial);
    EXPECT_EQ(RimShown(), set->RimList[2].material);  // rims have no soft variant

    // The stored choice is what ReadSet shows again, so store it first as the wheels page does.
    set->SaveData();
    Data::GameSetting s = DB::Read_Setting();
    s.softBody = false;
    // The changed settings travel only in the event and are not saved: the store still says soft.
    // The tyres must therefore follow the event's value.
    MainSetting::OnChangeMainSetting.Raise(s);
    EXPECT_FALSE(set->SoftBody);
    EXPECT_EQ(TyreShown(), set->WheelList[2].material);
}

TEST_F(WheelSetTest, InAMapTheSettingsEventLeavesTheTyresAlone) {
    Fit(false);
    Data::GameSetting s;
    s.softBody = true;
    // This car was fitted with isGarage false, so the event must change neither the flag nor the
    // material.
    MainSetting::OnChangeMainSetting.Raise(s);
    EXPECT_FALSE(set->SoftBody);
    EXPECT_EQ(TyreShown(), set->WheelList[1].material);
}

TEST_F(WheelSetTest, MudGoesOnTheTyreInUseAndEveryTyreStartsClean) {
    // The first pass uses hard tyres and the second soft ones, so the material in use and the one
    // that must stay untouched swap places.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        if (i == 1) SoftBody(true);
        Fit(false);
        // Mud that an earlier car left on the shared materials is gone at start.
        for (auto& c : set->WheelList) {
            EXPECT_FLOAT_EQ(c.material->GetFloat("_MudIntensity"), 0);
            EXPECT_FLOAT_EQ(c.softMaterial->GetFloat("_MudIntensity"), 0);
        }
        // The mud must reach only the material now on the wheels, as the materials are shared and
        // the unused variant has to stay at 0.
        set->_SetMudVal(0.7f);
        set->SetColor(Color(0.4f, 0.3f, 0.2f, 1));
        MaterialPtr inUse = i == 1 ? set->WheelList[1].softMaterial : set->WheelList[1].material;
        MaterialPtr other = i == 1 ? set->WheelList[1].material : set->WheelList[1].softMaterial;
        EXPECT_FLOAT_EQ(inUse->GetFloat("_MudIntensity"), 0.7f);
        EXPECT_EQ(inUse->GetColor("_DirtColor"), Color(0.4f, 0.3f, 0.2f, 1));
        EXPECT_FLOAT_EQ(other->GetFloat("_MudIntensity"), 0);
        // Another tyre shows clean until the dirt system writes again.
        set->SetWheelIndex(0);
        // Tyre 0 was cleaned at the start and has not been written to since, so the 0.7 given to
        // tyre 1 must not follow the change.
        EXPECT_FLOAT_EQ(TyreShown()->GetFloat("_MudIntensity"), 0);
        // The old car must be gone before the next pass builds another one, and the frame lets the
        // destruction finish.
        Destroy(car);
        Frames(1);
    }
}

TEST_F(WheelSetTest, TheBlurMeshStaysHidden) {
    e.BeginConstruction();
    GameObject* g = GameObject::Create("Blur");
    auto* r = g->AddComponent<MeshRenderer>();
    auto* blur = g->AddComponent<WheelBlur>();
    e.EndConstruction();
    // No frame has run yet, so the renderer must already be off when construction ends and can
    // never be seen.
    EXPECT_FALSE(r->enabled());
    EXPECT_EQ(r->lightProbeUsage, LightProbeUsage::Off);
    EXPECT_EQ(r->reflectionProbeUsage, ReflectionProbeUsage::Off);
    EXPECT_FLOAT_EQ(blur->MaxBlur, 5.5f);
    EXPECT_FLOAT_EQ(blur->RpmMultiplier, 0.035f);
}

}  // namespace
}  // namespace tuningtest
