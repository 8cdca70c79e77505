// The game's seven cars on the test track, driven through the controls as a player drives them
// ("rutmark sim vehicle"): each meets what a real vehicle of its kind does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "support/RunGame.h"

namespace {

// What a vehicle of a kind does on dry tarmac.
struct Kind {
    double topMin, topMax;  // km/h, full throttle in high range
    // 0-100 km/h in seconds; a lorry does not get there within the minute (0-50 instead).
    double to100Min, to100Max;
    double to50Min, to50Max;
    double stopMin, stopMax;  // metres from 50 km/h
};

const Kind kSmall4x4{115, 160, 11, 30, 3, 9, 9, 16};
const Kind kLarge4x4{150, 200, 7, 16, 2.5, 7, 9, 16};
const Kind kLorry{70, 110, 0, 0, 6, 25, 14, 30};

struct CarCase {
    const char* car;
    const Kind* kind;
};

void PrintTo(const CarCase& c, std::ostream* os) {
    *os << c.car;
}

nlohmann::json Figures(const std::string& car, const std::string& test) {
    testsupport::GameRun r = testsupport::RunRutmark("sim vehicle --car " + car + " --test " + test);
    EXPECT_EQ(r.status, 0) << test << ": " << r.out;
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.out;
    return j.is_object() ? j : nlohmann::json::object();
}

double Number(const nlohmann::json& j, const char* key) {
    return j.contains(key) && j[key].is_number() ? j[key].get<double>() : -1;
}

class CarTrackTest : public ::testing::TestWithParam<CarCase> {};

TEST_P(CarTrackTest, DrivesBrakesParksAndClimbsAsItsKindDoes) {
    const std::string car = GetParam().car;
    const Kind& k = *GetParam().kind;

    nlohmann::json accel = Figures(car, "accel");
    double top = Number(accel, "top_speed_kmh");
    EXPECT_GE(top, k.topMin) << car;
    EXPECT_LE(top, k.topMax) << car;
    double to50 = Number(accel, "t_0_50_s");
    EXPECT_GE(to50, k.to50Min) << car;
    EXPECT_LE(to50, k.to50Max) << car;
    if (k.to100Max > 0) {
        double to100 = Number(accel, "t_0_100_s");
        EXPECT_GE(to100, k.to100Min) << car;
        EXPECT_LE(to100, k.to100Max) << car;
    } else {
        EXPECT_TRUE(accel["t_0_100_s"].is_null()) << car << ": " << accel;
    }

    nlohmann::json brake = Figures(car, "brake");
    double stop = Number(brake, "stop_distance_50_m");
    EXPECT_GE(stop, k.stopMin) << car;
    EXPECT_LE(stop, k.stopMax) << car;

    // Held by its hand brake on 20°, and rolling off once the lever is let go: not merely stuck.
    nlohmann::json park = Figures(car, "park");
    EXPECT_EQ(Number(park, "slope_deg"), 20) << car;
    double drift = Number(park, "drift_m");
    EXPECT_GE(drift, 0) << car;
    EXPECT_LT(drift, 0.05) << car;
    EXPECT_GT(Number(park, "released_m"), 5) << car;

    // Low range, the range every map starts in.
    nlohmann::json climb = Figures(car, "climb");
    double slope = Number(climb, "max_slope_deg");
    EXPECT_GE(slope, 25) << car;
    EXPECT_LE(slope, 50) << car;
}

INSTANTIATE_TEST_SUITE_P(GameCars, CarTrackTest,
                         ::testing::Values(CarCase{"Lada_Niva_1990", &kSmall4x4},
                                           CarCase{"UAZ_315195_Hunter_2012", &kSmall4x4},
                                           CarCase{"Mahindra_Thar_2010", &kSmall4x4},
                                           CarCase{"International_Scout_II_1976", &kLarge4x4},
                                           CarCase{"Land-Rover_Discovery_2003", &kLarge4x4},
                                           CarCase{"Zil_Truck_2015", &kLorry},
                                           CarCase{"Jeep_Grand_Cherokee_1998", &kLarge4x4}),
                         [](const auto& p) {
                             std::string n = p.param.car;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(CarTrack, LowRangeGearsTheCarDown) {
    // The transfer case: steeper climbs, and the throttle cut above 25 km/h keeps it slow on the flat.
    nlohmann::json lo = Figures("Lada_Niva_1990", "climb");
    nlohmann::json hi = Figures("Lada_Niva_1990", "climb --range hi");
    EXPECT_EQ(lo["range"], "lo");
    EXPECT_EQ(hi["range"], "hi");
    EXPECT_GT(Number(lo, "max_slope_deg"), Number(hi, "max_slope_deg") + 3);
    nlohmann::json slow = Figures("Lada_Niva_1990", "accel --range lo");
    EXPECT_LT(Number(slow, "top_speed_kmh"),
              Number(Figures("Lada_Niva_1990", "accel"), "top_speed_kmh") - 20);
}

}  // namespace
