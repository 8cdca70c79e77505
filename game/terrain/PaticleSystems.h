#pragma once
// Marks an object that holds particle systems; it has no behaviour of its own.
#include "engine/core/Component.h"

class PaticleSystems : public engine::Component {};
