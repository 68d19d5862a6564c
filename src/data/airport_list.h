#pragma once

#include <optional>
#include <string>

#include "data/records.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace wayplan {

struct AirportListResult {
  WaypointList airports;
  std::optional<std::string> offendingLine;  // set on a format error; airports is then unusable
};

// Parses the lines of an airport list into records of `store`.
AirportListResult parseAirportList(TextInput& lines, RecordStore& store);

// Reads the airport list named by the configuration; stops with the file-not-found screen or
// the format-error screen.
WaypointList readAirportList(Platform& platform, const std::string& fileName);

}  // namespace wayplan
