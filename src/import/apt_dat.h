#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/data_lines.h"

namespace wayplan {

// The kinds of airport header row.
enum class AirportKind { land = 1, seaplaneBase = 16, heliport = 17 };

struct RunwayEnd {
  std::string number;  // "28L"
  double latitude = 0;
  double longitude = 0;
};

// One airport: its header row and where it is. The position is the reference point where the
// file gives one, else the middle of the runway ends (land, then water runways), else of the
// helipads; `located` is false when the file gives none of them.
struct AirportRow {
  AirportKind kind = AirportKind::land;
  int elevationFt = 0;
  std::string ident;
  std::string name;  // as in the file (UTF-8 or Latin-1)
  bool located = false;
  double latitude = 0;
  double longitude = 0;
  std::vector<RunwayEnd> runwayEnds;  // land runways only
  std::uint64_t line = 0;
};

struct AptData {
  int version = 0;  // 810, 1000 or 1100
  std::vector<AirportRow> airports;
  UnreadLines unread;
};

// Reads an apt.dat of version 810, 1000 or 1100 (runways as rows 10, or 100 to 102; the
// reference point as 1302 datum rows). A row the import uses that cannot be read is passed over
// (see UnreadLines), other rows are not read at all; a file that is not an apt.dat, or is cut
// short, throws DataError.
AptData readAptDat(DataLines& lines);

}  // namespace wayplan
