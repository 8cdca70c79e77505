/*
 * Converts stored HSV paint back to RGB, the reverse of DB::CarColorFrom.
 */
#include "game/data/Data.h"

engine::Color Data::CarColor::color() const {
    return engine::Color::HSVToRGB(HValue, SValue, VValue);
}
