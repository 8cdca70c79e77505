#pragma once
// "rutmark sim <kind> ..." runs a headless simulation and prints its figures. Each kind registers itself
// from its own file:  static app::SimRegistrar reg("vehicle", &SimVehicle);
// The function gets the arguments after the kind.
#include <map>
#include <string>

#include "app/Tools.h"

namespace app {

std::map<std::string, ToolFn>& SimCommands();

struct SimRegistrar {
    SimRegistrar(const char* name, ToolFn fn) { SimCommands()[name] = fn; }
};

}  // namespace app
