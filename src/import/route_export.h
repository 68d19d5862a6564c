#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/grid_projection.h"

namespace wayplan {

// One row of a route table: the navaid or airport and where it is on the grid.
struct RoutePoint {
  std::string ident;                // without its trailing blanks
  std::optional<double> frequency;  // MHz; none for an airport
  std::int32_t north = 0;
  std::int32_t east = 0;
};

// The route of the last route table in a listing or log text (the rows between the dashed
// lines under the table's heading); none when the text holds no whole table.
std::optional<std::vector<RoutePoint>> lastRouteOf(std::string_view text);

// A GPX 1.1 document holding the route as one <rte> of <rtept lat lon>, each named by its ID
// and, for a navaid, with its frequency as the description.
std::string gpxRoute(const std::vector<RoutePoint>& route, const GridProjection& projection);

}  // namespace wayplan
