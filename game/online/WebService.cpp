/*
 * Joins the configured host and a request path, reading the setting anew on each call.
 */
#include "game/online/WebService.h"

#include "engine/core/Settings.h"
#include "engine/net/WebForm.h"

namespace online {

std::string ServiceAddress(std::string_view path) {
    return engine::ServiceUrl(engine::Settings::GetString(kServiceHostSetting), path);
}

}  // namespace online
