// wayplan-export --gpx [FOLDER]: the route of an imported world's listing as GPX.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "apps/command_line.h"
#include "import/geo_file.h"
#include "import/route_export.h"
#include "platform/program_end.h"

namespace {

using namespace wayplan;

constexpr const char* usage =
    "usage: wayplan-export --gpx [FOLDER]\n"
    "Writes the route of FOLDER's listing (the current folder's by default) as GPX.\n"
    "  --gpx           a GPX 1.1 route, to standard output\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n";

std::optional<std::string> readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  enum : int { gpx = 1 };
  const ProgramText program{"wayplan-export", usage};
  const auto read = readCommandLine(program, argc, argv, {{"gpx", 0, false, gpx}});
  if (const int* code = std::get_if<int>(&read)) return *code;
  const CommandLine& line = *std::get_if<CommandLine>(&read);
  if (!line.has(gpx)) return usageError(program, "say --gpx: the one format there is");
  if (line.operands.size() > 1) return usageError(program, "one FOLDER only");
  const std::string folder = line.operands.empty() ? "." : line.operands.front();

  const std::string geoPath = folder + "/" + std::string(geoFileName);
  const auto geoText = readWhole(geoPath);
  if (!geoText) {
    std::cerr << "wayplan-export: " << folder << " has no " << geoFileName
              << ": only a world made by wayplan-import can be taken back to latitude and "
                 "longitude\n";
    return 1;
  }
  const GeoFile geo = parseGeoFile(*geoText);
  if (!geo.projection) {
    std::cerr << "wayplan-export: " << geoPath << ": " << geo.error << "\n";
    return 1;
  }

  std::optional<std::vector<RoutePoint>> route;
  for (const char* name : {"wayplan.lst", "wayplan.log"}) {
    if (const auto text = readWhole(folder + "/" + name)) route = lastRouteOf(*text);
    if (route) break;
  }
  if (!route) {
    std::cerr << "wayplan-export: " << folder
              << " has no route: neither wayplan.lst nor wayplan.log holds a route table\n";
    return 1;
  }
  return writeStandardOutput(program.name, gpxRoute(*route, *geo.projection));
}
