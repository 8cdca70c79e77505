/*
 * Turns the garage's JSON list into checked rows and keeps the finished list for the rest of the
 * run. ParseShowroom holds the file's rows against Cars() in both directions; Showroom reads the
 * file on its first call, runs it through that check and appends the cars players added.
 */
#include "content/cars/Showroom.h"

#include <set>

#include "content/Content.h"
#include "content/cars/CarData.h"
#include "engine/core/DataFile.h"

namespace content {

std::vector<ShowroomCar> ParseShowroom(const std::string& text, const std::string& file) {
    const engine::DataFile data = engine::DataFile::Parse(text, file);
    const engine::DataValue list = data.root().Get("cars");
    std::vector<ShowroomCar> out;
    std::set<std::string> seen;
    for (const engine::DataValue& v : list.Items(1)) {
        if (!v.IsObject()) v.Expected("a car object");
        ShowroomCar c;
        c.car = v.Text("car");
        // A name that is also in Cars().added is refused even when cars holds it: Showroom appends
        // those itself, and a row here would show the car twice.
        if (!Cars().cars.count(c.car) || Cars().added.count(c.car))
            v.Get("car").Fail("no car of that name in cars.json");
        if (!seen.insert(c.car).second) v.Get("car").Fail("listed twice");
        c.title = v.Text("title");
        c.info = v.Text("info", "");
        c.levelLimit = v.Integer("levelLimit", 1, 1000);
        out.push_back(std::move(c));
    }
    for (const auto& [name, figures] : Cars().cars)
        if (!seen.count(name) && !Cars().added.count(name)) list.Fail("the car " + name + " is not listed");
    return out;
}

const std::vector<ShowroomCar>& Showroom() {
    // If the lambda throws, the static stays uninitialised and the next call tries again.
    static const std::vector<ShowroomCar> cars = [] {
        const std::string path = ContentDir() + "/cars/showroom.json";
        auto text = engine::ReadTextFile(path);
        if (!text) throw engine::DataError(path, "", "cannot be read");
        std::vector<ShowroomCar> list = ParseShowroom(*text, path);
        for (const auto& [name, added] : Cars().added)
            list.push_back({name, added.title + " (added)", added.info, added.levelLimit, true});
        return list;
    }();
    return cars;
}

}  // namespace content
