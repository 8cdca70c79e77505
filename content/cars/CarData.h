#pragma once
// The figures of the game's cars, read from cars.json beside this file: identity and price, body and
// wheel sizes, suspension, engine, gears and brakes of each real vehicle.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace content {

struct CarFigures {
    std::string name;
    std::string key;
    int price = 0;
    int bonus = 0;
    float damageTolerance = 8;  // m/s
    float mass = 1500;
    float length = 4, width = 1.8f, height = 1.8f, groundClearance = 0.2f;
    float wheelbase = 2.5f, track = 1.5f;
    float wheelRadius = 0.36f, wheelWidth = 0.22f, wheelMass = 22;
    float suspensionLength = 0.28f;
    float spring = 40000;   // N/m
    float damper = 4400;    // N·s/m
    float maxPower = 90;    // kW
    float maxTorque = 250;  // N·m
    float idleRPM = 800, peakTorqueRPM = 2500, peakPowerRPM = 4500, maxRPM = 5000;
    std::vector<float> gears{3.5f, 2.1f, 1.4f, 1.0f};
    float reverse = 3.5f, finalDrive = 4.1f;
    float maxSteerAngle = 33, brakeTorque = 3000, dragCoefficient = 0.5f, frontalArea = 2.7f;
    float fuelTank = 60;
    engine::Color bodyColor = engine::Color::white();
    float cabinLength = 0.55f, cabinOffset = -0.08f, cabinHeight = 0.42f;
};

struct CarCatalogue {
    std::string defaultCar;
    std::map<std::string, CarFigures> cars;
};

// Reads the catalogue. A file that cannot be read, or a car whose figures are missing or out of range,
// is reported in errors (naming the file and the car) and left out; the others are kept.
CarCatalogue ReadCarCatalogue(const std::string& path, std::vector<std::string>& errors);
CarCatalogue ParseCarCatalogue(const std::string& json, const std::string& source,
                               std::vector<std::string>& errors);

// The catalogue of the content folder, read once.
const CarCatalogue& Cars();
std::string CarsFile();

}  // namespace content
