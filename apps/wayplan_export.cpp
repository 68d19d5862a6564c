// wayplan-export --gpx [FOLDER]: the route of an imported world's listing as GPX.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "import/geo_file.h"
#include "import/route_export.h"
#include "platform/program_end.h"

namespace {

using namespace wayplan;

constexpr const char* usage = "usage: wayplan-export --gpx [FOLDER]\n";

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
  bool gpx = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << usage;
      return 0;
    }
    if (argument == "--gpx") {
      gpx = true;
    } else if (!argument.empty() && argument[0] == '-') {
      std::cerr << "wayplan-export: unknown option " << argument << "\n" << usage;
      return exitUsage;
    } else if (folder.empty()) {
      folder = argument;
    } else {
      std::cerr << "wayplan-export: one FOLDER only\n" << usage;
      return exitUsage;
    }
  }
  if (!gpx) {
    std::cerr << usage;
    return exitUsage;
  }
  if (folder.empty()) folder = ".";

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
  const std::string document = gpxRoute(*route, *geo.projection);
  std::fwrite(document.data(), 1, document.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "wayplan-export: cannot write the GPX (" << std::strerror(errno) << ")\n";
    return 1;
  }
  return 0;
}
