#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/apt_dat.h"
#include "import/grid_projection.h"
#include "import/nav_dat.h"

namespace wayplan {

struct ImportOptions {
  std::string around;  // the ICAO code of the airport the world is centred on
  double radiusNm = 600;
};

// What a world folder gets: its files (the names within the folder), wayplan.geo last.
struct WorldFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct ImportSummary {
  std::size_t airports = 0, vors = 0, ils = 0;
  std::size_t airportsOutside = 0, navaidsOutside = 0;  // beyond the radius
  std::map<std::string, std::size_t> skipped;           // within the radius, by kind
};

struct ImportedWorld {
  std::vector<WorldFile> files;
  ImportSummary summary;
  GridProjection projection;
};

// A fault in what was asked for (an airport not in the data, a radius the grid cannot hold).
struct ImportProblem {
  std::string message;
};

inline constexpr std::string_view worldSceneryFile = "navaids.scn";
inline constexpr std::string_view worldAirportFile = "airports.txt";

// The world of everything within the radius of the airport `around`: airports with an ID of
// three or four letters and digits in the airport list (by ID), VORs as navaid records and ILS
// localizers as ILS records in one scenery file (nearest the centre first, so that of two
// stations with one ID the nearer is kept), the configuration naming both, and wayplan.geo.
ImportedWorld importWorld(const NavData& nav, const AptData& apt, const ImportOptions& options);

}  // namespace wayplan
