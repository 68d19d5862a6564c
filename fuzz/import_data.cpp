// The import's readers over arbitrary bytes: nav.dat and apt.dat (plain, or gzip when the
// bytes start as gzip does), wayplan.geo and a listing's route. Every row they give is where the
// earth has room for it, and a projection read back is one the grid can be built on.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "data/memory_inputs.h"
#include "import/apt_dat.h"
#include "import/data_lines.h"
#include "import/geo_file.h"
#include "import/nav_dat.h"
#include "import/route_export.h"

namespace {

bool onEarth(double latitude, double longitude) {
  return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wayplan;
  try {
    testing::MemoryByteInput input(data, size);
    DataLines lines(input);
    for (const NavRow& row : readNavDat(lines).rows)
      if (!onEarth(row.latitude, row.longitude) || row.ident.empty()) std::abort();
  } catch (const DataError&) {
  }
  try {
    testing::MemoryByteInput input(data, size);
    DataLines lines(input);
    for (const AirportRow& airport : readAptDat(lines).airports)
      if (airport.located && !onEarth(airport.latitude, airport.longitude)) std::abort();
  } catch (const DataError&) {
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const GeoFile geo = parseGeoFile(text);
  if (geo.projection) {
    const GeoPoint back = geo.projection->toGeo({16512, 16512});
    if (std::fabs(back.latitude - geo.projection->centre().latitude) > 1e-9) std::abort();
  } else if (geo.error.empty()) {
    std::abort();
  }
  if (const auto route = lastRouteOf(text)) {
    if (route->size() < 2) std::abort();
    for (const RoutePoint& point : *route)
      if (point.ident.empty()) std::abort();
  }
  return 0;
}
