/*
 * Gives the text of two enumerations and shifts a car's wheel objects by track and wheel-base
 * offsets. BackUpPos has to run before SetPos, while the objects still stand where they were
 * built, because SetPos starts from the saved positions.
 */
#include "game/data/Vardo.h"

namespace Vardo {

std::string ToString(UpgradeType type) {
    switch (type) {
        case UpgradeType::ENGINE:
            return "ENGINE";
        case UpgradeType::GEARBOX:
            return "GEARBOX";
        case UpgradeType::DAMAGE:
            return "DAMAGE";
    }
    // Reached only by a value with no case above: UpgradeType(7) gives "7".
    return std::to_string(int32_t(type));
}

std::string ToString(GameMode mode) {
    switch (mode) {
        case GameMode::ROCKCLIMBING:
            return "ROCKCLIMBING";
        case GameMode::RACING:
            return "RACING";
        case GameMode::HILLCLIMBING:
            return "HILLCLIMBING";
    }
    return std::to_string(int32_t(mode));
}

namespace {
// A missing object saves a default vector; if it is set after BackUpPos, SetPos would place it
// from that default.
engine::Vector3 LocalOf(const engine::Ref<engine::GameObject>& o) {
    return o ? o->transform()->localPosition() : engine::Vector3();
}
void Place(const engine::Ref<engine::GameObject>& o, const engine::Vector3& p) {
    if (o) o->transform()->SetLocalPosition(p);
}
// Sideways only: y and z stay where they are now.
void PlaceX(const engine::Ref<engine::GameObject>& o, float x) {
    if (!o) return;
    engine::Vector3 p = o->transform()->localPosition();
    p.x = x;
    o->transform()->SetLocalPosition(p);
}
}  // namespace

void CarBuilder_Wheels::BackUpPos() {
    FrontLeft_Opos = LocalOf(FrontLeft);
    FrontRight_Opos = LocalOf(FrontRight);
    RearLeft_Opos = LocalOf(RearLeft);
    RearRight_Opos = LocalOf(RearRight);
    FrontLeftDisc_Opos = LocalOf(FrontLeftDisc);
    FrontRightDisc_Opos = LocalOf(FrontRightDisc);
    RearLeftDisc_Opos = LocalOf(RearLeftDisc);
    RearRightDisc_Opos = LocalOf(RearRightDisc);
    FrontLeftDiscPoint_Opos = LocalOf(FrontLeftDiscPoint);
    FrontRightDiscPoint_Opos = LocalOf(FrontRightDiscPoint);
    RearLeftDiscPoint_Opos = LocalOf(RearLeftDiscPoint);
    RearRightDiscPoint_Opos = LocalOf(RearRightDiscPoint);
}

// Opposite signs move both ends of an axle or wheel base, so the distance changes by twice the
// offset: with front z 1.2, rear z -1.3 and l 0.1 they go to 1.3 and -1.4, from 2.5 apart to 2.7.
// SetPos(0, 0) restores the built wheel positions.
void CarBuilder_Wheels::SetPos(float w, float l) {
    widthDis = w;
    longDis = l;
    Place(FrontLeft, {FrontLeft_Opos.x + w, FrontLeft_Opos.y, FrontLeft_Opos.z + l});
    Place(FrontRight, {FrontRight_Opos.x - w, FrontRight_Opos.y, FrontRight_Opos.z + l});
    Place(RearLeft, {RearLeft_Opos.x + w, RearLeft_Opos.y, RearLeft_Opos.z - l});
    Place(RearRight, {RearRight_Opos.x - w, RearRight_Opos.y, RearRight_Opos.z - l});
    // Discs and disc points take the opposite sign to the wheel on their side. The discs keep
    // their current y and z, while the disc points go back to their saved ones.
    PlaceX(FrontLeftDisc, FrontLeftDisc_Opos.x - w);
    PlaceX(RearLeftDisc, RearLeftDisc_Opos.x - w);
    PlaceX(FrontRightDisc, FrontRightDisc_Opos.x + w);
    PlaceX(RearRightDisc, RearRightDisc_Opos.x + w);
    Place(FrontLeftDiscPoint,
          {FrontLeftDiscPoint_Opos.x - w, FrontLeftDiscPoint_Opos.y, FrontLeftDiscPoint_Opos.z});
    Place(RearLeftDiscPoint,
          {RearLeftDiscPoint_Opos.x - w, RearLeftDiscPoint_Opos.y, RearLeftDiscPoint_Opos.z});
    Place(FrontRightDiscPoint,
          {FrontRightDiscPoint_Opos.x + w, FrontRightDiscPoint_Opos.y, FrontRightDiscPoint_Opos.z});
    Place(RearRightDiscPoint,
          {RearRightDiscPoint_Opos.x + w, RearRightDiscPoint_Opos.y, RearRightDiscPoint_Opos.z});
}

}  // namespace Vardo
