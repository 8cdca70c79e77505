/*
 * Builds the lookup address from the configured host and returns a request already sent, or
 * already failed when the address is empty, so callers handle both through one object.
 */
#include "engine/services/GeoLocation.h"

#include "engine/core/Settings.h"

namespace engine {

std::string GeoLocation::LineUrl() {
    return ServiceUrl(Settings::GetString("geo.host"), kLinePath);
}

std::shared_ptr<WebRequest> GeoLocation::RequestLine() {
    std::string url = LineUrl();
    auto request = WebRequest::Get(url);
    if (url.empty())
        request->FailWithoutSending("no geolocation host configured (setting geo.host)");
    else
        request->Send();
    return request;
}

}  // namespace engine
