#pragma once
// The game's shared enumerations and small value structures. Every enumeration is 32-bit; some are
// stored (inside GameSetting) and some name save keys (UpgradeType), so their values never change.
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Vardo {

enum class GearStyle : int32_t { LO = 0, HI = 1 };
enum class DifferantialType : int32_t { LOCK = 0, OPEN = 1 };
enum class DriveType : int32_t { FWD = 0, RWD = 1, ALL = 2 };
enum class InteriorSelect : int32_t { LEFT = 0, RIGHT = 1 };
// A rating of 0 is outside the enumeration: a run earns one star at least.
enum class Star : int32_t { ONE = 1, TWO = 2, THREE = 3 };
enum class LabelStyle : int32_t { Norm = 0, Header = 1, Info = 2, ButtonText = 3, CarListPrice = 4 };
enum class ControlType : int32_t { STEERINGWHEEL = 0, ACCELERATION = 1, BUTTONS = 2 };
enum class ControlStyle : int32_t { LEFT = 0, RIGHT = 1 };
enum class PopupResult : int32_t { YES = 0, NO = 1, CONFIRM = 2, CANCEL = 3 };
enum class MainGuiPageIndex : int32_t {
    MAINGUI = 0,
    CARPAINTPANEL = 1,
    SETTINGPANEL = 2,
    CARSELECT = 3,
    TUNING = 4,
    WHEELSELECT = 5,
    LIGHTSELECT = 6,
    CARDECALS = 7,
    MAPSELECT = 10,
    UPGRADE = 11,
    CARPARTS = 12,
};
enum class Buttontype : int32_t { ACSLIDE = 0, CONTROLSTYLE = 1 };
enum class GameMode : int32_t { ROCKCLIMBING = 0, RACING = 1, HILLCLIMBING = 2 };
enum class DecalButtonType : int32_t {
    BASIC = 0,
    DECAL1 = 1,
    DECAL2 = 2,
    FLAGS = 3,
    ANIMALS = 4,
    ALPHABET = 5
};
enum class LightType : int32_t { FrontLight = 0, BackLight = 1, DecoreLight = 2 };
enum class Sfx : int32_t {
    BUTTON = 0,
    BUTTON2 = 1,
    BUTTON3 = 2,
    CHANGE_WHEEL = 3,
    CHANGE_RIM = 4,
    CHANGE_LIGHT = 5,
    SAVE = 6,
    ERROR = 7,
    CAR_SELECT = 8,
    TIME_OUT = 9,
    COIN = 10,
    MECHANIC_CHANGE = 11,
    TRAILER_ATTACH = 12,
    PO_HIT = 13,
};
enum class SoundVolumeDirection : int32_t { UP = 0, DOWN = 1 };
enum class GAME_TYPE : int32_t { MAP = 0, ARCADE = 1, DEFORM_MAP = 2, GARAGE = 3 };
enum class CarPart : int32_t { FrontKit = 0, BackKit = 1, SnorkelKit = 2, LightKit = 3 };
enum class UpgradeType : int32_t { ENGINE = 0, GEARBOX = 1, DAMAGE = 2 };

// The member's name, as an upgrade's save key spells it ("ENGINE"); the number for a value outside
// the enumeration.
std::string ToString(UpgradeType type);
// The member's name ("HILLCLIMBING"), as the telemetry reports a finished event; the number for a
// value outside the enumeration.
std::string ToString(GameMode mode);

// The underside parts the mechanic view moves.
struct MechanicWheels {
    engine::Ref<engine::Transform> FrontLeft;
    engine::Ref<engine::Transform> FrontRight;
    engine::Ref<engine::Transform> RearLeft;
    engine::Ref<engine::Transform> RearRight;
};

struct levelprice {
    Star star{};
    float succesPrice = 0;
    float bonusPrice = 0;
    float damagePrice = 0;
    float defaultPrice = 0;
    float total = 0;
    float succesTime = 0;
};

struct MechanicDisk {
    engine::Ref<engine::Transform> FrontLeft_Disk;
    engine::Ref<engine::Transform> FrontRight_Disk;
};

// A stored pose: position, rotation as Euler angles in degrees, scale.
struct Position {
    engine::Vector3 pos;
    engine::Vector3 rot;
    engine::Vector3 scale;
};

// The wheel objects of a car and where the car template put them, so that track and wheel-base
// offsets are always applied to the built positions, never to already moved ones.
struct CarBuilder_Wheels {
    engine::Ref<engine::GameObject> FrontLeft, FrontRight, RearLeft, RearRight;
    engine::Ref<engine::GameObject> FrontLeftDisc, FrontRightDisc, RearLeftDisc, RearRightDisc;
    engine::Ref<engine::GameObject> FrontLeftDiscPoint, FrontRightDiscPoint, RearLeftDiscPoint,
        RearRightDiscPoint;
    engine::Vector3 FrontLeft_Opos, FrontRight_Opos, RearLeft_Opos, RearRight_Opos;
    engine::Vector3 FrontLeftDisc_Opos, FrontRightDisc_Opos, RearLeftDisc_Opos, RearRightDisc_Opos;
    engine::Vector3 FrontLeftDiscPoint_Opos, FrontRightDiscPoint_Opos, RearLeftDiscPoint_Opos,
        RearRightDiscPoint_Opos;
    float widthDis = 0;
    float longDis = 0;

    // Records the current local positions of the twelve objects as the built ones.
    void BackUpPos();
    // Moves the wheels sideways by widthVal and lengthwise by longVal from their built positions,
    // the discs and disc points sideways only. An object that is not set (or is gone) is skipped.
    void SetPos(float widthVal, float longVal);
};

// One tyre or rim choice: what to show, and the material for it (the soft one when soft tyres are on;
// rims never use it).
struct MeshMatObj {
    engine::MeshPtr mesh;
    engine::MaterialPtr material;
    engine::MaterialPtr softMaterial;
};

}  // namespace Vardo
