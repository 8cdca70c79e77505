#pragma once
// The garage pages do not follow the player car; this edge is in no row.
#include "game/flow/CarPlayer.h"
