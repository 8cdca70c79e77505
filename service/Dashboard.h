#pragma once
// The maker's dashboard: the figures as JSON, and a page that draws them as tables and bar charts
// (inline SVG, drawn by the page's own script from the figures embedded in it; nothing is loaded
// from elsewhere).
#include <string>

#include "service/Store.h"

namespace service {

std::string DashboardJson(const DashboardFigures& figures);
std::string DashboardPage(const DashboardFigures& figures);

}  // namespace service
