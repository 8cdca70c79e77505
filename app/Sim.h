#pragma once
// "rutmark sim <kind> ..." runs a headless simulation and prints its figures. Each kind registers itself
// from its own file:  static app::SimRegistrar reg("vehicle", &SimVehicle);
// The function gets the arguments after the kind.
#include <filesystem>
#include <map>
#include <string>

#include "app/Tools.h"

namespace app {

std::map<std::string, ToolFn>& SimCommands();

struct SimRegistrar {
    SimRegistrar(const char* name, ToolFn fn) { SimCommands()[name] = fn; }
};

// A fresh preferences store in a folder of its own for one run, so the car has its default tuning and
// the player's store is not touched; the folder goes when the run ends. Open() is false, with the
// reason on stderr after `tool`, when the store cannot be made.
class ScratchPrefs {
  public:
    ScratchPrefs();
    ~ScratchPrefs();
    ScratchPrefs(const ScratchPrefs&) = delete;
    ScratchPrefs& operator=(const ScratchPrefs&) = delete;
    bool Open(const char* tool);
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Turns the log's echo off and sends its warnings and errors to stderr, so stdout holds only the
// tool's figures; returns the sink for Debug::RemoveSink.
int ProblemsToStderr();

// Empty when car is empty or a car the game has; else the message naming the cars there are.
std::string UnknownCar(const std::string& car);

}  // namespace app
