#pragma once
// Core is the bottom of the engine: it may not reach up into physics.
#include "engine/physics/Rigidbody.h"
