#include "data/configuration.h"

namespace wayplan {

namespace {

constexpr std::size_t shortestSceneryName = 2;

}  // namespace

Configuration parseConfiguration(TextInput& lines) {
  Configuration configuration;
  // Reading at the end of the file gives empty lines, so the list always ends.
  for (;;) {
    const std::string line = lines.readLine();
    if (line.size() < shortestSceneryName) {
      if (!line.empty()) configuration.scaleSetting = line[0];
      break;
    }
    if (configuration.sceneryFiles.size() < maxSceneryFiles)
      configuration.sceneryFiles.emplace_back(line);
  }
  configuration.airportListFile = lines.readLine();
  return configuration;
}

}  // namespace wayplan
