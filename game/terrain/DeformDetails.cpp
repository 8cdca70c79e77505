/*
 * Looks up a terrain layer's digging settings by scanning the list in order, so the order of
 * entries matters.
 */
#include "game/terrain/DeformDetails.h"

#include <stdexcept>

const DeformInfo& DeformDetails::GetGroundData(int groundIndex) const {
    for (const DeformInfo& info : GroundList)
        if (info.GroundLayer == groundIndex) return info;
    if (GroundList.empty()) throw std::out_of_range("DeformDetails: no ground list");
    return GroundList.front();
}
