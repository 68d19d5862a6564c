#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/data_lines.h"

namespace wayplan {

// The row codes of nav.dat that the import reads or counts.
enum class NavRowCode : int {
  ndb = 2,
  vor = 3,
  localizer = 4,      // the localizer of an ILS
  localizerOnly = 5,  // LOC, LDA or SDF without a glide slope of its own
  glideSlope = 6,
  outerMarker = 7,
  middleMarker = 8,
  innerMarker = 9,
  dme = 12,       // a DME beside a VOR or an ILS, its frequency not shown
  dmeShown = 13,  // a DME on its own, or a TACAN
};

// One navaid line. `angle` is the sixth number: a VOR's slaved variation (east positive), a
// localizer's true course, a glide slope's angle in hundredths x 1000 plus its course, a DME's
// bias. ILS parts (and the DMEs of an ILS) name their airport and runway.
struct NavRow {
  int code = 0;
  double latitude = 0;
  double longitude = 0;
  int elevationFt = 0;
  int frequency = 0;  // VOR, ILS, DME: 10 kHz units; NDB: kHz
  int rangeNm = 0;
  double angle = 0;
  std::string ident;
  std::string airport;
  std::string runway;
  std::string name;
  std::uint64_t line = 0;
};

struct NavData {
  int version = 0;  // 810 or 1100
  std::vector<NavRow> rows;
  std::uint64_t otherRows = 0;  // rows of other codes, counted only
  UnreadLines unread;
};

// Reads a nav.dat of version 810 or 1100: the first line "I" or "A" (or empty), the version
// line, the rows, "99". A row that cannot be read is passed over (see UnreadLines); a file
// that is not a nav.dat, or is cut short, throws DataError.
NavData readNavDat(DataLines& lines);

}  // namespace wayplan
