#pragma once

#include <optional>
#include <string>

#include "data/records.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace wayplan {

inline constexpr std::int32_t maxAirportCoordinate = 49200;

struct AirportListResult {
  WaypointList airports;
  std::optional<std::string> offendingLine;  // set on a format error; airports is then unusable
  bool storeFull = false;                    // the record store ran out; airports is unusable
};

// Parses the lines of an airport list into records of `store`.
AirportListResult parseAirportList(TextInput& lines, RecordStore& store);

// Reads the airport list named by the configuration; stops with the file-not-found screen, the
// format-error screen, or the memory message when the store cannot hold the list.
WaypointList readAirportList(Platform& platform, const std::string& fileName);

}  // namespace wayplan
