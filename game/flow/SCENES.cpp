#include "game/flow/SCENES.h"
