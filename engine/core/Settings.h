#pragma once
// Settings of the platform services: hosts, delays and switches that a build or a person running the
// game chooses. A value is looked up, first match wins, in:
//   1. values set in code with Settings::Set (the runner, tests);
//   2. the environment: RUTMARK_ followed by the key in upper case with dots as underscores
//      ("geo.host" -> RUTMARK_GEO_HOST);
//   3. "settings.json" in the data folder (Application::persistentDataPath()): one JSON object, keys as
//      below or nested ({"geo": {"host": "..."}}), values as strings, numbers or booleans;
//   4. the default given by the caller.
// The file is read again whenever it changes. A file that cannot be read is reported on the console
// once and ignored as a whole; a value that does not parse as the asked type reads as the default.
//
// Keys in use (README.md lists them too):
//   net.timeout          seconds a web request may take in all; 0 = no limit           (20)
//   net.maxReplyBytes    largest reply body a web request accepts                       (16777216)
//   geo.host             IP-geolocation line service, "host[:port]" or a URL prefix     (none: lookups fail at once)
//   service.host         the game web service, same form                                (none: telemetry off)
//   clock.offsetDays     whole days added to the local date the game reads (DateClock)  (0)
//   social.initDelay     seconds the social SDK takes to initialise; "never" or < 0: no answer (0.5)
//   obb.pass             the expansion file counts as present without looking           (false)
//   ads.gameId           the ads service's game identifier                              (application
//   identifier) ads.initDelay        seconds the ads service takes to initialise                    (1)
//   ads.fill             an advert is available when one is asked for                   (true)
//   ads.duration         seconds an advert plays before it reports finished             (5)
//   games.account        the games-services account on this device; empty: none        ("Player")
//   games.signedIn       that account is already signed in at start                     (false)
//   games.signInDelay    seconds a sign-in takes                                        (1)
//   physics.sampledTerrainContacts  boxes meet terrains through sampled points, not Bullet's
//                        triangle-by-triangle contact (PhysicsWorld.h)                  (true)

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Settings {
  public:
    static std::optional<std::string> Find(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static double GetFloat(std::string_view key, double fallback);
    static long long GetInt(std::string_view key, long long fallback);
    static bool GetBool(std::string_view key, bool fallback);

    // Overrides for this process (tests, the runner's command line).
    static void Set(std::string key, std::string value);
    static void Unset(std::string_view key);
    static void UnsetAll();

    // "geo.host" -> "RUTMARK_GEO_HOST".
    static std::string EnvironmentName(std::string_view key);
    // The settings file of the current data folder.
    static std::string FilePath();
};

}  // namespace engine
