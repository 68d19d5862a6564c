#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/grid_projection.h"

namespace wayplan {

// wayplan.geo: how an imported world's grid lies on the earth, so that grid positions can be
// taken back to latitude and longitude. Lines of "key value", '#' starts a comment:
//   projection stereographic
//   centre LATITUDE LONGITUDE
//   scale FACTOR
//   radius NM
// and, for the reader, the airport the world is centred on ("around ICAO").
inline constexpr std::string_view geoFileName = "wayplan.geo";

std::string geoFileText(const GridProjection& projection, std::string_view around);

struct GeoFile {
  std::optional<GridProjection> projection;
  std::string error;  // what is wrong when there is no projection
};
GeoFile parseGeoFile(std::string_view text);

}  // namespace wayplan
