#pragma once
#include <string>

// Event names the game reports to the telemetry service.
struct VardoStatics {
    VardoStatics() = delete;
    static inline const std::string CAR_SELECT = "CARSELECT";
    static inline const std::string BUY_CAR = "BUYCAR";
    static inline const std::string LOADING_MAP = "LOMAP";
    static inline const std::string END_EVENT = "ENDEVNT";
};
