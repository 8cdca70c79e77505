#pragma once
#include <string>

// Scene names. OPEN_NAME carries the scene the loader scene opens next.
struct SCENES {
    static inline std::string OPEN_NAME;
    static inline const std::string MAIN = "Main";
    static inline const std::string MAP_02 = "Map_02";
    static inline const std::string ONLINE_LOBY = "BattleLoby";
    static inline const std::string LOADER = "LoaderPage";
};
