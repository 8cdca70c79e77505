#pragma once
// Going up by a relative path is going up all the same.
#include "../physics/Body.h"
