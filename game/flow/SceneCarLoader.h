#pragma once
// The car spawner of a scene: creates the selected car from its "CARS/<name>" template at the
// creation point, tells it what kind of scene it runs in, and announces it on Event_OnReadyCar half a
// second later. In the garage it swaps the displayed car while the player browses.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/data/Vardo.h"

class SceneCarLoader : public engine::Component {
  public:
    static constexpr float kFirstLoadDelay = 1.0f;
    static constexpr float kAnnounceDelay = 0.5f;
    static inline const std::string kTemplatePrefix = "CARS/";

    using OnReadyCar = void(engine::GameObject* LoadedCar);
    // Subscribers are called in the order they subscribed.
    static inline engine::Event<OnReadyCar> Event_OnReadyCar;

    engine::Ref<engine::Transform> MasterCar_CreatePoint;
    engine::Ref<engine::GameObject> LOADED_CAR;
    std::string defaultCarName;
    bool isGarage = false;
    bool debugEn = false;
    engine::Ref<engine::GameObject> OnlCar;
    // The body-kit controller of the current car; it registers itself when it is enabled.
    engine::Ref<engine::Component> PartSystem;
    std::string currentSelect = "";
    Vardo::GAME_TYPE GAME_TYPE = Vardo::GAME_TYPE::MAP;
    static inline engine::Ref<SceneCarLoader> Instance;

    // The car key (ItemKey) of the current car; empty when there is none.
    static std::string GetCarKey();
    static engine::Component* _PartSystem();
    static void Set_PartSystem(engine::Component* partSystem);

    void Awake() override { Instance = this; }
    void Start() override;

    void SceneLoadWait();
    void LoadCar(const std::string& CarName);
    void InvokeCarOpen();
    // Leaves the car list without a choice: the stored selection comes back.
    void EscCarPreview();
    void SaveSelectionCar();
    void FakeReadyEvent();
    // Back to the creation point, moving again (arcade restart and next level).
    void ArcadeRestartPosition();
    // Unless this is the installation's first open, moves the spawner to "CarStartPoint".
    void SetTransform();
    std::string GetCarTextureName() const;
};
