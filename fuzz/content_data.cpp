// The game's data files (cars, wheels, maps, the map list, surface areas, surfaces, the showroom) come
// with the game but are text anyone can edit: every reader, through the one data reader, must give
// figures or lines naming the fault, and never crash, hang or throw anything else.
// The first byte picks the reader, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/cars/CarData.h"
#include "content/cars/GroundParts.h"
#include "content/cars/Showroom.h"
#include "content/maps/MapData.h"
#include "content/maps/MapList.h"
#include "content/maps/MapSurfaces.h"
#include "content/maps/SurfaceAreas.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A fault is reported as a line naming the file.
void Named(const std::vector<std::string>& errors, const char* file) {
    for (const std::string& e : errors) Check(e.rfind(file, 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const bool quiet = (engine::Debug::SetEcho(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> errors;
    switch (data[0] % 7) {
        case 0: {
            content::CarCatalogue cat = content::ParseCarCatalogue(text, "cars.json", errors);
            Named(errors, "cars.json");
            // A catalogue it keeps has its default among its cars.
            Check(cat.cars.empty() || cat.defaultCar.empty() || cat.cars.count(cat.defaultCar));
            break;
        }
        case 1:
            content::ParseGroundParts(text, "Lada_Niva_1990", "wheels.json", errors);
            Named(errors, "wheels.json");
            break;
        case 2:
            content::ParseMaps(text, "maps.json", errors);
            Named(errors, "maps.json");
            break;
        case 3:
            content::ParseSurfaceAreas(text, "maps.json", "Map_02", errors);
            Named(errors, "maps.json");
            break;
        case 4:
            Named(content::CheckSurfaceFile(text, "surfaces.json").errors, "surfaces.json");
            break;
        case 5:
            try {
                content::ParseMapList(text, "map_list.json");
            } catch (const engine::DataError& e) {
                Check(e.file() == "map_list.json");
            }
            break;
        case 6:
            try {
                content::ParseShowroom(text, "showroom.json");
            } catch (const engine::DataError& e) {
                Check(e.file() == "showroom.json");
            }
            break;
    }
    return 0;
}
