#pragma once
// The garage's car list (showroom.json beside this file): the cars in the order the garage shows them,
// with the name shown, the level needed to buy each and a line about it.
#include <string>
#include <vector>

namespace content {

struct ShowroomCar {
    std::string car;  // the template name under "CARS/"
    std::string title, info;
    int levelLimit = 1;
    bool added = false;  // a player's own car, from the mods folder; its title says so
};

// Reads and checks the list: every car of the game's own once, nothing else (the cars players added
// come after them, Showroom). Throws DataError.
std::vector<ShowroomCar> ParseShowroom(const std::string& text, const std::string& file);
const std::vector<ShowroomCar>& Showroom();

}  // namespace content
