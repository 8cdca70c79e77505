#pragma once
// The figures of the game's cars, read from cars.json beside this file: identity and price, body and
// wheel sizes, suspension, engine, gears and brakes of each real vehicle.
#include <cstdint>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace content {

// How the body is shaped beyond its sizes: what makes a Niva look like a Niva and a ZIL like a truck.
// Shares of the length count from the front bumper; lengths are in metres.
struct BodyShape {
    enum class Roof { Metal, Canvas };
    enum class Rear { Wagon, Cargo };
    enum class Arches { Cut, Flared };
    enum class Bumper { Bar, Chrome, Moulded };
    enum class Lamps { Round, Square };
    enum class Spare { None, Rear, Cab };
    float bonnetDrop = 0;       // the nose's top below the beltline
    float noseRake = 0;         // the nose's top set back from its foot
    float windscreenBase = 0;   // share of the length
    float windscreenTop = 0;    // share of the length
    float roofEnd = 0;          // share of the length: where the roof meets the rear window
    float rearWindowBase = 0;   // share of the length
    float tumblehome = 0;       // the cab's sides drawn in towards the roof, each side
    int sideWindows = 0;        // windows along each side
    float pillar = 0;           // width of the window frames
    Roof roof = Roof::Metal;
    bool roofRails = false;
    Rear rear = Rear::Wagon;
    float cargoHeight = 0;      // share of the height: the top of the cargo cover
    Arches arches = Arches::Cut;
    float archGap = 0;          // share of the wheel radius between tyre and arch
    float flare = 0;            // how far flared arches stand out of the body's side
    Bumper bumper = Bumper::Bar;
    Lamps lamps = Lamps::Round;
    int grilleSlots = 0;
    Spare spare = Spare::None;
    float spareSide = 0;        // a rear spare's offset from the middle, share of the half width
    float chamfer = 0;          // the bevel along the body's edges
};

// One upgrade line of a car: its steps, the increment per step and the price unit.
struct UpgradeLine {
    int type = 0;  // Vardo::UpgradeType: ENGINE, GEARBOX, DAMAGE
    int steps = 0;
    float stepValue = 0;
    int stepPrice = 0;
};

// Every figure comes from the file; none has a default here.
struct CarFigures {
    std::string name;
    std::string key;
    int price = 0;
    int bonus = 0;
    float damageTolerance = 0;  // m/s
    float mass = 0;
    float length = 0, width = 0, height = 0, groundClearance = 0;
    float wheelbase = 0, track = 0;
    float wheelRadius = 0, wheelWidth = 0, wheelMass = 0;
    float suspensionLength = 0;
    float spring = 0;     // N/m
    float damper = 0;     // N·s/m
    float maxPower = 0;   // kW
    float maxTorque = 0;  // N·m
    float idleRPM = 0, peakTorqueRPM = 0, peakPowerRPM = 0, maxRPM = 0;
    std::vector<float> gears;
    float reverse = 0, finalDrive = 0;
    // The transfer case's low range: every ratio this many times higher.
    float lowRange = 0;
    float maxSteerAngle = 0, brakeTorque = 0, dragCoefficient = 0, frontalArea = 0;
    float fuelTank = 0;
    // The fuel system's burn factor, and whether the car carries a winch.
    float fuelBurn = 0;
    bool winch = false;
    engine::Color bodyColor = engine::Color::white();
    float cabinLength = 0, cabinOffset = 0, cabinHeight = 0;
    // The driver's eyes and the point they look at, from the car's origin.
    engine::Vector3 eye, lookAt;
    BodyShape shape;
    std::vector<UpgradeLine> upgrades;  // in the order ENGINE, GEARBOX, DAMAGE
    // Of the car's entry as written (and the shape defaults it stands on): a replay made with other
    // figures says so.
    std::uint64_t fingerprint = 0;
    // The lamp shapes offered, in the lights page's order: stock, round, square, twin, bar.
    std::vector<std::string> frontLamps, backLamps;
    // Prices of the three parts of each kit group (front, back, snorkel, lamp bar); empty: no group.
    std::array<std::vector<int>, 4> kitPrices;
};

// An engine and gearing profile of the power classes: engine speeds, power, the gearing's multiplier and
// its power curve (normalised power over normalised engine speed).
struct EngineProfile {
    int minRPM = 0, maxRPM = 0, enginePower = 0;
    float gearMultiplier = 1;
    std::vector<std::pair<float, float>> curve;
};

// A car a player added in the data folder's mods/cars/: how the garage lists it.
struct AddedCar {
    std::string file;  // where it was read from
    std::string title, info;
    int levelLimit = 1;
};

struct CarCatalogue {
    std::string defaultCar;
    std::vector<EngineProfile> profiles;  // one per power class, weakest first
    std::map<std::string, CarFigures> cars;
    // The cars among them that players added, by name.
    std::map<std::string, AddedCar> added;
};

// Reads the catalogue. A file that cannot be read, or a car whose figures are missing or out of range,
// is reported in errors (naming the file and the figure's path, "cars.<car>.engine.maxPower") and left
// out; the others are kept.
CarCatalogue ReadCarCatalogue(const std::string& path, std::vector<std::string>& errors);
CarCatalogue ParseCarCatalogue(const std::string& json, const std::string& source,
                               std::vector<std::string>& errors);

// Reads the cars added in a mods folder's cars/ (one JSON file each: "name", "title", "info",
// "levelLimit" and "car", the figures as a car of cars.json has them, over the catalogue's shape
// defaults) into the catalogue, in file name order. A file that cannot be read, a figure missing or out
// of range, a name that is not letters, digits, '_' or '-', and a name or key the catalogue already has
// (the game's own cars cannot be replaced) is reported in errors (the file and the figure's path) and
// that car is left out.
void AddModCars(CarCatalogue& catalogue, const std::string& modsFolder, std::vector<std::string>& errors);

// Where the game looks for added content (the data folder's mods/); set before the cars are first read.
void SetModsFolder(const std::string& folder);

// The catalogue of the content folder and the mods folder, read once, and what was wrong with each:
// the game cannot start without its own cars, and goes on without a broken added one.
const CarCatalogue& Cars();
const std::vector<std::string>& CarsErrors();
const std::vector<std::string>& ModErrors();
std::string CarsFile();

}  // namespace content
