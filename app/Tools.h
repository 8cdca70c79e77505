#pragma once
// Command-line tools of the rutmark executable ("rutmark save ...", "rutmark sim ...").
// A tool registers itself from its own file:  static app::ToolRegistrar reg("save", &SaveTool);
#include <map>
#include <string>
#include <vector>

namespace app {

using ToolFn = int (*)(const std::vector<std::string>& args);

std::map<std::string, ToolFn>& Tools();

struct ToolRegistrar {
    ToolRegistrar(const char* name, ToolFn fn) { Tools()[name] = fn; }
};

}  // namespace app
