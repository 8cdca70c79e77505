// rutmark sim KIND [ARGS...]: dispatches to the simulation kinds registered through app/Sim.h.
#include "app/Sim.h"

#include <cstdio>

namespace app {

std::map<std::string, ToolFn>& SimCommands() {
    static std::map<std::string, ToolFn> commands;
    return commands;
}

namespace {

int SimTool(const std::vector<std::string>& args) {
    auto& commands = SimCommands();
    if (!args.empty())
        if (auto it = commands.find(args[0]); it != commands.end())
            return it->second(std::vector<std::string>(args.begin() + 1, args.end()));
    std::string kinds;
    for (const auto& [name, fn] : commands) kinds += (kinds.empty() ? "" : " | ") + name;
    std::fprintf(stderr, "usage: rutmark sim %s ...\n", kinds.empty() ? "KIND" : kinds.c_str());
    return 2;
}

ToolRegistrar reg("sim", &SimTool);

}  // namespace
}  // namespace app
