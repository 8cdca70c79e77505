/*
 * Turns the cars file into a catalogue of range-checked cars, engine profiles and a default car,
 * then adds cars from a mods folder. ParseCarCatalogue hands each entry to ReadCar, which merges
 * the body shape through ReadShape; a bad figure throws, and the enclosing CollectDataErrors puts
 * it in an error list so that reading goes on with the next car. TheCatalogue does all this once,
 * on first use, and Cars, CarsErrors and ModErrors return references into its single result.
 * SetModsFolder therefore has to be called before any of those three.
 */
#include "content/cars/CarData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"

namespace content {

namespace {

using engine::DataValue;

// AsChoice gives an index into this list, and ReadCar turns it back into the name it stores.
const std::vector<std::string> kLampShapes = {"stock", "round", "square", "twin", "bar"};

// The body's shape: the car's own "shape" entries over the file's "shapeDefaults", which must give
// every entry.
BodyShape ReadShape(const DataValue& car, const DataValue& defaults) {
    using S = BodyShape;
    auto own = car.Find("shape");
    if (own && !own->IsObject()) own->Expected("an object of body-shape entries");
    // The choice is made entry by entry, so a car may override a single figure. The merged values
    // are then checked together: a car that sets only windscreenTop to 0.6 is refused if the
    // default roofEnd is 0.5.
    auto at = [&](const char* key) { return own && own->Has(key) ? own->Get(key) : defaults.Get(key); };
    auto number = [&](const char* key, float lo, float hi) { return at(key).AsNumber(lo, hi); };
    auto choice = [&](const char* key, const std::vector<std::string>& names) { return at(key).AsChoice(names); };
    S s;
    s.bonnetDrop = number("bonnetDrop", 0, 0.6f);
    s.noseRake = number("noseRake", 0, 0.6f);
    s.windscreenBase = number("windscreenBase", 0.02f, 0.7f);
    // From here the bounds chain along the body, each taken from the figure before it. A
    // windscreenTop of 0.35 needs a roofEnd of at least 0.40, and rearWindowBase cannot come
    // before roofEnd, so these must be read in this order.
    s.windscreenTop = number("windscreenTop", s.windscreenBase, 0.8f);
    s.roofEnd = number("roofEnd", s.windscreenTop + 0.05f, 1);
    s.rearWindowBase = number("rearWindowBase", s.roofEnd, 1);
    s.tumblehome = number("tumblehome", 0, 0.3f);
    s.sideWindows = at("sideWindows").AsInteger(1, 4);
    s.pillar = number("pillar", 0.02f, 0.3f);
    // The index in the list is cast straight to the enum, here and for the other choices below, so
    // the order of the names must match the enumerators in BodyShape.
    s.roof = S::Roof(choice("roof", {"metal", "canvas"}));
    s.roofRails = at("roofRails").AsFlag();
    s.rear = S::Rear(choice("rear", {"wagon", "cargo"}));
    s.cargoHeight = number("cargoHeight", 0.3f, 1);
    s.arches = S::Arches(choice("arches", {"cut", "flared"}));
    s.archGap = number("archGap", 0.02f, 0.6f);
    s.flare = number("flare", 0, 0.15f);
    s.bumper = S::Bumper(choice("bumper", {"bar", "chrome", "moulded"}));
    s.lamps = S::Lamps(choice("lamps", {"round", "square"}));
    s.grilleSlots = at("grilleSlots").AsInteger(0, 16);
    s.spare = S::Spare(choice("spare", {"none", "rear", "cab"}));
    s.spareSide = number("spareSide", -0.6f, 0.6f);
    s.chamfer = number("chamfer", 0, 0.1f);
    return s;
}

// Figures read early serve as limits for later ones, such as length for wheelbase and width for
// track, so the order of reading is part of the checking. The first bad figure throws and the
// whole car is dropped.
CarFigures ReadCar(const std::string& name, const DataValue& j, const DataValue& shapeDefaults) {
    if (!j.IsObject()) j.Expected("an object of the car's figures");
    CarFigures c;
    c.name = name;
    // Mixing in the shape defaults makes an edit to them show in a car's fingerprint even when the
    // car's own entry is unchanged.
    c.fingerprint = j.Fingerprint() ^ (shapeDefaults.Fingerprint() * 31);
    c.key = j.Text("key");
    c.price = j.Integer("price", 0, 1000000000);
    c.bonus = j.Integer("bonus", 0, 1000000);
    c.damageTolerance = j.Number("damageTolerance", 0.5f, 100);
    c.mass = j.Number("mass", 300, 40000);
    c.length = j.Number("length", 2, 15);
    c.width = j.Number("width", 1, 3.5f);
    c.height = j.Number("height", 1, 4.5f);
    c.groundClearance = j.Number("groundClearance", 0.05f, 1);
    c.wheelbase = j.Number("wheelbase", 1, c.length);
    c.track = j.Number("track", 0.8f, c.width);
    const DataValue w = j.Object("wheel");
    c.wheelRadius = w.Number("radius", 0.15f, 1.2f);
    c.wheelWidth = w.Number("width", 0.08f, 0.8f);
    c.wheelMass = w.Number("mass", 3, 400);
    const DataValue s = j.Object("suspension");
    // Length and spring feed the load check below. For a mass of 1600 their product must reach 1.3
    // * 1600 * 9.81 / 4, about 5101: a spring of 30000 passes with a length of 0.2 (6000) and
    // fails with 0.15 (4500).
    c.suspensionLength = s.Number("length", 0.05f, 1);
    c.spring = s.Number("spring", 1000, 1e7f);
    c.damper = s.Number("damper", 100, 1e6f);
    // Each spring carries a quarter of the weight with travel to spare.
    if (c.spring * c.suspensionLength < 1.3f * c.mass * 9.81f / 4)
        s.Fail("the suspension is too soft to carry the mass");
    const DataValue e = j.Object("engine");
    c.maxPower = e.Number("maxPower", 10, 2000);
    c.maxTorque = e.Number("maxTorque", 20, 10000);
    // Idle, peak torque, peak power and maximum speed must not descend, as each is the lower bound
    // of the next; equal values pass.
    c.idleRPM = e.Number("idleRPM", 300, 3000);
    c.peakTorqueRPM = e.Number("peakTorqueRPM", c.idleRPM, 20000);
    c.peakPowerRPM = e.Number("peakPowerRPM", c.peakTorqueRPM, 20000);
    c.maxRPM = e.Number("maxRPM", c.peakPowerRPM, 20000);
    const DataValue t = j.Object("transmission");
    float previous = 1e9f;
    for (const DataValue& g : t.Get("gears").Items(1, 10)) {
        // The range lets zero through so that the test below can report it with the same message
        // as a wrong order. Ratios must fall strictly: 4.2, 2.5, 2.5 is refused at the third.
        const float ratio = g.AsNumber(0, 1e9f);
        if (ratio <= 0 || ratio >= previous) g.Expected("a positive ratio, each below the one before");
        previous = ratio;
        c.gears.push_back(ratio);
    }
    c.reverse = t.Number("reverse", 0.5f, 20);
    c.finalDrive = t.Number("final", 1, 15);
    c.lowRange = t.Number("lowRange", 1, 5);
    c.maxSteerAngle = j.Number("maxSteerAngle", 10, 60);
    c.brakeTorque = j.Number("brakeTorque", 200, 50000);
    c.dragCoefficient = j.Number("dragCoefficient", 0.1f, 2);
    c.frontalArea = j.Number("frontalArea", 0.5f, 20);
    c.fuelTank = j.Number("fuelTank", 5, 1000);
    c.fuelBurn = j.Number("fuelBurn", 0, 1000);
    c.winch = j.Get("winch").AsFlag();
    c.bodyColor = j.Get("bodyColor").AsRgb();
    const DataValue cab = j.Object("cabin");
    c.cabinLength = cab.Number("length", 0.1f, 1);
    c.cabinOffset = cab.Number("offset", -0.5f, 0.5f);
    c.cabinHeight = cab.Number("height", 0.1f, 0.8f);
    const DataValue points = j.Object("cameraPoints");
    auto point = [&](const char* key) {
        const DataValue v = points.Get(key);
        auto xyz = v.AsNumbers(3, -20, 20);
        engine::Vector3 p{xyz[0], xyz[1], xyz[2]};
        // Bounds x and y by the car's own size, with x measured from the middle. The z is held
        // only to the general 20 either way, so the gaze point may lie well ahead of the car; the
        // eye gets a closer test below.
        if (std::fabs(p.x) > c.width / 2 || p.y < c.groundClearance || p.y > c.height)
            v.Expected("a point inside the car's width and height");
        return p;
    };
    c.eye = point("eye");
    c.lookAt = point("lookAt");
    // The eyes are in the cab: above the lower body, within the cab's length.
    const float belt = c.groundClearance + (c.height - c.groundClearance) * (1 - c.cabinHeight);
    // With height 1.8, clearance 0.2 and cabin height 0.4, the belt is at 0.2 + 1.6 * 0.6 = 1.16,
    // and the eye must be above it. With length 4, offset -0.1 and cabin length 0.5, the eye's z
    // must lie between -1.4 and 0.6.
    const float cabCentre = c.length * c.cabinOffset, cabHalf = c.length * c.cabinLength / 2;
    if (c.eye.y <= belt || std::fabs(c.eye.z - cabCentre) > cabHalf) points.Get("eye").Expected("a point inside the cab");
    c.shape = ReadShape(j, shapeDefaults);
    // Without lamp choices a car offers its own lamps only; without kits, no kit parts.
    c.frontLamps = c.backLamps = {"stock"};
    if (j.Has("lamps")) {
        const DataValue lamps = j.Object("lamps");
        // A "lamps" object has to give both ends. Its lists replace the preset one, so "stock"
        // must be named again if the car is still to offer it.
        for (auto [key, list] : {std::pair{"front", &c.frontLamps}, std::pair{"back", &c.backLamps}}) {
            list->clear();
            for (const DataValue& v : lamps.Get(key).Items(1, 5)) list->push_back(kLampShapes[v.AsChoice(kLampShapes)]);
        }
    }
    if (j.Has("kits")) {
        const DataValue kits = j.Object("kits");
        // The position in this list is the index into kitPrices, so the order is fixed. A group
        // that is present needs exactly three prices; an absent one leaves its list empty.
        const char* groups[] = {"front", "back", "snorkel", "light"};
        for (std::size_t g = 0; g < 4; ++g)
            if (kits.Has(groups[g]))
                for (const DataValue& v : kits.Get(groups[g]).Items(3, 3))
                    c.kitPrices[g].push_back(v.AsInteger(0, 10000000));
    }
    const DataValue upgrades = j.Object("upgrades");
    const char* lines[] = {"ENGINE", "GEARBOX", "DAMAGE"};
    for (int type = 0; type < 3; ++type) {
        const DataValue u = upgrades.Object(lines[type]);
        UpgradeLine line;
        line.type = type;
        line.steps = u.Integer("steps", 1, 20);
        // An engine step may add up to the car's full maxPower, while the other two lines are
        // capped at 5. The loop index is stored as the line's type, so the order of the names
        // above counts here too.
        line.stepValue = u.Number("stepValue", 0, type == 0 ? c.maxPower : 5);
        line.stepPrice = u.Integer("stepPrice", 0, 10000000);
        c.upgrades.push_back(line);
    }
    return c;
}

}  // namespace

// Errors are appended and whatever was good is returned, so callers must look at the list and not
// expect an exception for bad data. The outer collector catches faults of the file as a whole, the
// inner ones those of a single car or of the profiles.
CarCatalogue ParseCarCatalogue(const std::string& text, const std::string& source,
                               std::vector<std::string>& errors) {
    CarCatalogue cat;
    engine::CollectDataErrors(errors, [&] {
        const engine::DataFile file = engine::DataFile::Parse(text, source);
        const DataValue root = file.root();
        const DataValue cars = root.Object("cars");
        const DataValue shapeDefaults = root.Object("shapeDefaults");
        // A car with a bad figure is reported and left out; the others are kept.
        for (const auto& car : cars.Members())
            engine::CollectDataErrors(errors,
                                      [&] { cat.cars.emplace(car.first, ReadCar(car.first, car.second, shapeDefaults)); });
        // The profiles share one collector, so a bad one ends the loop: if the third fails, the
        // first two stay in the list.
        engine::CollectDataErrors(errors, [&] {
            for (const DataValue& p : root.Get("engineProfiles").Items(5, 5)) {
                EngineProfile e;
                e.minRPM = p.Integer("minRPM", 300, 3000);
                e.maxRPM = p.Integer("maxRPM", e.minRPM + 500, 20000);
                e.enginePower = p.Integer("enginePower", 10, 2000);
                e.gearMultiplier = p.Number("gearMultiplier", 0.3f, 3);
                for (const DataValue& k : p.Get("curve").Items(2, 16)) {
                    auto xy = k.AsNumbers(2, 0, 1);
                    e.curve.emplace_back(xy[0], xy[1]);
                }
                cat.profiles.push_back(e);
            }
        });
        // Without a good default the first car stands in.
        cat.defaultCar = cat.cars.empty() ? "" : cat.cars.begin()->first;
        const std::string name = root.Text("defaultCar");
        if (!cat.cars.count(name)) root.Get("defaultCar").Expected("the name of one of the cars");
        cat.defaultCar = name;
    });
    return cat;
}

CarCatalogue ReadCarCatalogue(const std::string& path, std::vector<std::string>& errors) {
    auto text = engine::ReadTextFile(path);
    if (!text) {
        errors.push_back(engine::DataError(path, "", "cannot be read").what());
        return {};
    }
    return ParseCarCatalogue(*text, path, errors);
}

std::string CarsFile() {
    return ContentDir() + "/cars/cars.json";
}

// Expects the game's cars to be in the catalogue already, since names and keys are checked against
// them. A missing folder, or one without .json files, means no added cars and is not an error.
void AddModCars(CarCatalogue& catalogue, const std::string& modsFolder, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(modsFolder) / "cars";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified, so sorting settles which file wins a clash: if a.json and
    // b.json give the same name, a.json is added and b.json reported.
    std::sort(files.begin(), files.end());
    if (files.empty()) return;
    // The added cars stand on the game's shape defaults.
    const auto own = engine::ReadTextFile(CarsFile());
    if (!own) return;
    // This parse is outside any collector, so a broken file would throw to the caller.
    // TheCatalogue calls in only after the same file has been read without errors.
    const engine::DataFile defaults = engine::DataFile::Parse(*own, CarsFile());
    const DataValue shapeDefaults = defaults.root().Object("shapeDefaults");
    // Holds the keys in use and grows with each car added, so two added cars cannot share a key
    // either.
    std::set<std::string> keys;
    for (const auto& [name, car] : catalogue.cars) keys.insert(car.key);
    for (const fs::path& file : files) {
        engine::CollectDataErrors(errors, [&] {
            const std::string path = file.string();
            const auto text = engine::ReadTextFile(path);
            if (!text) throw engine::DataError(path, "", "cannot be read");
            const engine::DataFile data = engine::DataFile::Parse(*text, path);
            const DataValue root = data.root();
            if (!root.IsObject()) root.Expected("an object with the car's name, title and figures");
            const std::string name = root.Text("name");
            const bool plain = name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
                // The cast is needed because isalnum is undefined for negative values, which a
                // plain char can hold for bytes beyond ASCII.
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
            });
            if (!plain) root.Get("name").Expected("a name of letters, digits, '_' and '-', at most 64");
            if (catalogue.cars.count(name))
                root.Get("name").Fail(catalogue.added.count(name)
                                          ? "a car of this name was added already (" + catalogue.added.at(name).file + ")"
                                          : "the game has a car of this name; an added car cannot replace it");
            CarFigures car = ReadCar(name, root.Get("car"), shapeDefaults);
            if (keys.count(car.key)) root.Get("car").Get("key").Fail("another car has this key");
            // Title, info and level limit are read before anything is inserted, so a bad one
            // leaves neither a car without its AddedCar entry nor a key taken for nothing.
            AddedCar added{path, root.Text("title"), root.Text("info", ""), root.Integer("levelLimit", 1, 1000, 1)};
            keys.insert(car.key);
            catalogue.cars.emplace(name, std::move(car));
            catalogue.added.emplace(name, std::move(added));
        });
    }
}

namespace {
std::string& ModsFolder() {
    static std::string folder;
    return folder;
}
// The game's own errors and those of added cars are kept apart, because only the former decide
// whether the mods folder is read at all.
struct ReadCatalogue {
    CarCatalogue cars;
    std::vector<std::string> errors, modErrors;
};
const ReadCatalogue& TheCatalogue() {
    static const ReadCatalogue read = [] {
        ReadCatalogue r;
        r.cars = ReadCarCatalogue(CarsFile(), r.errors);
        for (auto& e : r.errors) engine::Debug::LogError(e);
        // A single error in the game's file, even one bad car, keeps all added cars out.
        if (r.errors.empty() && !ModsFolder().empty()) {
            AddModCars(r.cars, ModsFolder(), r.modErrors);
            for (auto& e : r.modErrors) engine::Debug::LogError("added car left out: " + e);
        }
        return r;
    }();
    return read;
}
}  // namespace

// Takes effect only before the catalogue's first use; a later call changes the stored path but
// nothing is read again. An empty path means no added cars.
void SetModsFolder(const std::string& folder) { ModsFolder() = folder; }

// Like the two accessors below, this triggers the reading if it comes first. The texts lack the
// "added car left out" prefix, which goes to the log alone.
const std::vector<std::string>& ModErrors() {
    return TheCatalogue().modErrors;
}

const CarCatalogue& Cars() {
    return TheCatalogue().cars;
}

const std::vector<std::string>& CarsErrors() {
    return TheCatalogue().errors;
}

}  // namespace content
