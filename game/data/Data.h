#pragma once
// The save records and the preference keys that name them. The field names, their order and their
// types are the stored format (see RecordCodec.h), so they are spelled as the saves spell them.
// A string or list that may be missing (null in the stream) is an optional.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "game/data/Vardo.h"

struct Data {
    Data() = delete;

    static inline const std::string SETTING_KEY = "SETTINGKY";
    static inline const std::string BODYCOLOR_KEY = "BODYCOLORKY";
    static inline const std::string CARLIGHT_KEY = "CARLIGHTKY";
    static inline const std::string TUNING_KEY = "TUNINGKY";
    static inline const std::string CARDBNAME_KEY = "CARDBNAME";
    static inline const std::string MONEYCASE = "MCASE";
    static inline const std::string MONEYCASE2 = "MXCHEC";
    static inline const std::string WHEELSET = "WHEELSETKY";
    static inline const std::string DAILYGIF_KEY = "DAILYGIF";
    static inline const std::string FIRSTOPEN = "FIRSTOPENv2";
    static inline const std::string SESSIONCOUNTER = "SESSIONCOUNTER";
    static inline const std::string PURCHASECARLIST = "PURCHASECARLIST";
    static inline const std::string FUELSTORAGE = "FUELDEPO";
    static inline const std::string CURRENTLEVEL = "CURLEVEL";
    static inline const std::string CURRENTLEVEL2 = "XLMNOSMN";
    static inline const std::string PARTKITDATA = "HH44AF28FFD";
    static inline const std::string UPGRADEKEY = "HHFF48A577";
    static inline const std::string PARTS = "HHFFA8";
    static inline const std::string RESOLUTION = "FF48H84v2";

    // Body-kit variants bought for one car; index = variant - 1.
    struct PartsData {
        std::vector<bool> pFront = std::vector<bool>(3);
        std::vector<bool> pBack = std::vector<bool>(3);
        std::vector<bool> pLights = std::vector<bool>(3);
        std::vector<bool> pSnorkels = std::vector<bool>(3);
    };

    struct UpgradeStep {
        int32_t CurrentStep = 0;
    };

    struct MyLevel {
        int32_t CurrentLevel = 1;
        float UpValue = 0;
        std::optional<std::string> LastUpGuidID = "";
    };

    struct MyLevelV2 {
        int32_t CurrentLevel = 1;
        float UpValue = 0;
        std::optional<std::string> LastUpGuidID = "";
    };

    struct FuelStorage {
        int32_t Fuel = 0;
        int32_t currentFuel = 0;
    };

    // Body paint in HSV, each 0..1.
    struct CarColor {
        float HValue = 0;
        float SValue = 0;
        float VValue = 0;
        float SmoothnessValue = 0;
        float MetallicValue = 0;
        // The paint as an opaque RGB colour.
        engine::Color color() const;
    };

    struct GameSetting {
        Vardo::ControlStyle ControlStyle = Vardo::ControlStyle::LEFT;
        Vardo::ControlType ControlType = Vardo::ControlType::STEERINGWHEEL;
        bool EnSlideAccelerator = false;
        float sfxSound = 0.5f;
        float carSound = 0.5f;
        float atmosphericSound = 0.5f;
        float graphicsQuality = 0.8f;
        float shadowQuality = 0.3f;
        bool showFps = false;
        bool softBody = false;
    };

    struct CarLightData {
        int32_t frontIndex = 0;
        int32_t backIndex = 0;
        uint8_t fR = 0, fG = 0, fB = 0;
        uint8_t bR = 0, bG = 0, bB = 0;
        // Reading gives alpha 255; writing keeps red, green and blue and drops alpha.
        engine::Color32 FrontColor() const { return {fR, fG, fB, 255}; }
        void SetFrontColor(const engine::Color32& c) {
            fR = c.r;
            fG = c.g;
            fB = c.b;
        }
        engine::Color32 BackColor() const { return {bR, bG, bB, 255}; }
        void SetBackColor(const engine::Color32& c) {
            bR = c.r;
            bG = c.g;
            bB = c.b;
        }
    };

    struct TuningData {
        float WheelSize = 0;
        float WheelOffset = 0;
        float SuspansionLength = 0;
        float SuspansionForce = 0;
        float WheelFrontPressure = 0;
        float WHeelRearPressure = 0;
    };

    struct MoneyCase {
        int32_t Coin = 50000;
    };

    struct MoneyCaseV2 {
        int32_t Coin = 50000;
    };

    struct WheelSetData {
        int32_t WheelIndex = 0;
        int32_t RimIndex = 0;
    };

    struct DailyGif {
        int32_t GifIndex = 0;
        std::optional<std::string> DateStr;
    };

    // Names of the cars owned. Whoever creates the record creates the list.
    struct CarPurchaseList {
        std::optional<std::vector<std::string>> purchaseKeyList;
    };

    // Kits fitted to one car; -1 is none.
    struct KitPartData {
        int32_t FrontKit = -1;
        int32_t BackKit = -1;
        int32_t Snorkel = -1;
        int32_t LightKit = -1;
    };
};
