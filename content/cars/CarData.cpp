#include "content/cars/CarData.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/Content.h"
#include "engine/core/Log.h"

namespace content {

namespace {

using nlohmann::json;

struct CarError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float Num(const json& j, const char* key, float lo, float hi) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) throw CarError(std::string("'") + key + "' must be a number");
    float v = it->get<float>();
    if (!std::isfinite(v) || v < lo || v > hi)
        throw CarError(std::string("'") + key + "' is " + std::to_string(v) + ", outside " +
                       std::to_string(lo) + " .. " + std::to_string(hi));
    return v;
}

const json& Obj(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) throw CarError(std::string("'") + key + "' must be an object");
    return *it;
}

CarFigures ReadCar(const std::string& name, const json& j) {
    if (!j.is_object()) throw CarError("not an object");
    CarFigures c;
    c.name = name;
    if (!j.contains("key") || !j["key"].is_string() || j["key"].get<std::string>().empty())
        throw CarError("'key' must be a text");
    c.key = j["key"].get<std::string>();
    c.price = int(Num(j, "price", 0, 1e9f));
    c.bonus = int(Num(j, "bonus", 0, 1e6f));
    c.damageTolerance = Num(j, "damageTolerance", 0.5f, 100);
    c.mass = Num(j, "mass", 300, 40000);
    c.length = Num(j, "length", 2, 15);
    c.width = Num(j, "width", 1, 3.5f);
    c.height = Num(j, "height", 1, 4.5f);
    c.groundClearance = Num(j, "groundClearance", 0.05f, 1);
    c.wheelbase = Num(j, "wheelbase", 1, c.length);
    c.track = Num(j, "track", 0.8f, c.width);
    const json& w = Obj(j, "wheel");
    c.wheelRadius = Num(w, "radius", 0.15f, 1.2f);
    c.wheelWidth = Num(w, "width", 0.08f, 0.8f);
    c.wheelMass = Num(w, "mass", 3, 400);
    const json& s = Obj(j, "suspension");
    c.suspensionLength = Num(s, "length", 0.05f, 1);
    c.spring = Num(s, "spring", 1000, 1e7f);
    c.damper = Num(s, "damper", 100, 1e6f);
    // Each spring carries a quarter of the weight with travel to spare.
    if (c.spring * c.suspensionLength < 1.3f * c.mass * 9.81f / 4)
        throw CarError("the suspension is too soft to carry the mass");
    const json& e = Obj(j, "engine");
    c.maxPower = Num(e, "maxPower", 10, 2000);
    c.maxTorque = Num(e, "maxTorque", 20, 10000);
    c.idleRPM = Num(e, "idleRPM", 300, 3000);
    c.peakTorqueRPM = Num(e, "peakTorqueRPM", c.idleRPM, 20000);
    c.peakPowerRPM = Num(e, "peakPowerRPM", c.peakTorqueRPM, 20000);
    c.maxRPM = Num(e, "maxRPM", c.peakPowerRPM, 20000);
    const json& t = Obj(j, "transmission");
    if (!t.contains("gears") || !t["gears"].is_array() || t["gears"].empty() || t["gears"].size() > 10)
        throw CarError("'gears' must list 1 to 10 ratios");
    c.gears.clear();
    float previous = 1e9f;
    for (const json& g : t["gears"]) {
        if (!g.is_number() || g.get<float>() <= 0 || g.get<float>() >= previous)
            throw CarError("'gears' must be positive ratios, each below the one before");
        previous = g.get<float>();
        c.gears.push_back(previous);
    }
    c.reverse = Num(t, "reverse", 0.5f, 20);
    c.finalDrive = Num(t, "final", 1, 15);
    c.maxSteerAngle = Num(j, "maxSteerAngle", 10, 60);
    c.brakeTorque = Num(j, "brakeTorque", 200, 50000);
    c.dragCoefficient = Num(j, "dragCoefficient", 0.1f, 2);
    c.frontalArea = Num(j, "frontalArea", 0.5f, 20);
    c.fuelTank = Num(j, "fuelTank", 5, 1000);
    if (!j.contains("bodyColor") || !j["bodyColor"].is_array() || j["bodyColor"].size() != 3)
        throw CarError("'bodyColor' must be three numbers");
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        const json& v = j["bodyColor"][i];
        if (!v.is_number() || v.get<float>() < 0 || v.get<float>() > 1)
            throw CarError("'bodyColor' must be three numbers in 0 .. 1");
        rgb[i] = v.get<float>();
    }
    c.bodyColor = engine::Color(rgb[0], rgb[1], rgb[2], 1);
    const json& cab = Obj(j, "cabin");
    c.cabinLength = Num(cab, "length", 0.1f, 1);
    c.cabinOffset = Num(cab, "offset", -0.5f, 0.5f);
    c.cabinHeight = Num(cab, "height", 0.1f, 0.8f);
    return c;
}

}  // namespace

CarCatalogue ParseCarCatalogue(const std::string& text, const std::string& source,
                               std::vector<std::string>& errors) {
    CarCatalogue cat;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back(source + ": not a JSON object");
        return cat;
    }
    auto cars = doc.find("cars");
    if (cars == doc.end() || !cars->is_object()) {
        errors.push_back(source + ": 'cars' must be an object of cars by name");
        return cat;
    }
    for (auto& [name, figures] : cars->items()) {
        try {
            cat.cars.emplace(name, ReadCar(name, figures));
        } catch (const std::exception& e) {
            errors.push_back(source + ": car " + name + ": " + e.what());
        }
    }
    if (doc.contains("defaultCar") && doc["defaultCar"].is_string()) cat.defaultCar = doc["defaultCar"];
    if (!cat.cars.count(cat.defaultCar)) {
        errors.push_back(source + ": 'defaultCar' must name one of the cars");
        cat.defaultCar = cat.cars.empty() ? "" : cat.cars.begin()->first;
    }
    return cat;
}

CarCatalogue ReadCarCatalogue(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": cannot be read");
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseCarCatalogue(ss.str(), path, errors);
}

std::string CarsFile() {
    return ContentDir() + "/cars/cars.json";
}

const CarCatalogue& Cars() {
    static const CarCatalogue cat = [] {
        std::vector<std::string> errors;
        CarCatalogue c = ReadCarCatalogue(CarsFile(), errors);
        for (auto& e : errors) engine::Debug::LogError(e);
        return c;
    }();
    return cat;
}

}  // namespace content
