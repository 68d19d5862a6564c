#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "data/records.h"
#include "platform/files.h"
#include "platform/program_end.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace wayplan::testing {

// One route point as the route legs leave it.
struct RoutePoint {
  const char* airway;
  const char* ident;
  double frequency;
  std::int16_t radialOut, radialIn;
  std::int32_t legDistance;
  std::int16_t range;
  std::int32_t north, east, height;
};

inline WaypointList makeRoute(RecordStore& store, const std::vector<RoutePoint>& points) {
  WaypointList route = makeRecordList<Waypoint>(store);
  for (const RoutePoint& p : points) {
    Waypoint w;
    w.airway = p.airway;
    w.ident = p.ident;
    w.frequency = p.frequency;
    w.radialOut = p.radialOut;
    w.radialIn = p.radialIn;
    w.legDistance = p.legDistance;
    w.range = p.range;
    w.north = p.north;
    w.east = p.east;
    w.height = p.height;
    EXPECT_TRUE(appendRecord(route, w));
  }
  return route;
}

inline IlsList makeIls(RecordStore& store, const std::vector<IlsStation>& stations) {
  IlsList list = makeRecordList<IlsStation>(store);
  for (const IlsStation& s : stations) EXPECT_TRUE(appendRecord(list, s));
  return list;
}

inline IlsStation ils(const char* ident, double frequency, double direction, double slope, char dme,
                      std::int32_t touchdownNorth, std::int32_t touchdownEast) {
  IlsStation s;
  s.ident = ident;
  s.frequency = frequency;
  s.direction = direction;
  s.slope = slope;
  s.dme = dme;
  s.touchdownNorth = touchdownNorth;
  s.touchdownEast = touchdownEast;
  return s;
}

// Aldmoor to Becksund direct: two airports, one leg.
inline std::vector<RoutePoint> aldmoorToBecksund() {
  return {{"V23", "XALD ", 0.0, 168, 348, 119, 0, 17045, 21632, 429},
          {"", "XBEC ", 0.0, 0, 0, 0, 0, 16195, 21533, 30}};
}

inline std::vector<std::string> splitCrlf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    lines.push_back(text.substr(pos, end - pos));
  if (pos != text.size()) lines.push_back(text.substr(pos));
  return lines;
}

}  // namespace wayplan::testing
