#pragma once

#include <optional>
#include <string>

#include "data/records.h"
#include "platform/files.h"
#include "platform/record_store.h"

namespace wayplan {

inline constexpr std::int32_t maxAirportCoordinate = 49200;

struct AirportListResult {
  WaypointList airports;
  std::optional<std::string> offendingLine;  // set on a format error; airports is then unusable
  bool storeFull = false;                    // the record store ran out; airports is unusable
};

// Parses the lines of an airport list into records of `store`.
AirportListResult parseAirportList(TextInput& lines, RecordStore& store);

}  // namespace wayplan
