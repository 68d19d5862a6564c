#include "load/input_files.h"

#include "data/airport_list.h"
#include "screens/text_screens.h"

namespace wayplan {

namespace {

constexpr const char* configurationFileName = "wayplan.cfg";

}  // namespace

Configuration readConfiguration(Platform& platform) {
  if (!fileExists(platform.files, configurationFileName))
    stopMissingFile(platform, configurationFileName);
  const auto lines = platform.files.openText(configurationFileName);
  return parseConfiguration(*lines);
}

WaypointList readAirportList(Platform& platform, const std::string& fileName) {
  // An empty name (a configuration that ends early) is a missing file, never standard input.
  if (fileName.empty() || !fileExists(platform.files, fileName))
    stopFileNotFound(platform, fileName, "the airport list named in wayplan.cfg");
  const auto lines = platform.files.openText(fileName);
  AirportListResult result = parseAirportList(*lines, platform.store);
  if (result.offendingLine) stopFormatError(platform, fileName, *result.offendingLine);
  if (result.storeFull) {
    result.airports.clear();
    stopFromGraphics(platform, memoryMessageNodes);
  }
  return std::move(result.airports);
}

}  // namespace wayplan
