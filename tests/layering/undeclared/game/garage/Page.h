#pragma once
// The garage pages know nothing of the ground; this edge is in no row.
#include "game/terrain/GroundDetected.h"
