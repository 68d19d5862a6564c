#include <string_view>

#include "data/scan_core.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

bool isIdCharacter(std::uint8_t c) {
  return c == ' ' || (c >= '0' && c <= 'Z');
}

std::uint16_t word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}
std::int16_t signedWord(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(word(bytes));
}

Ident recordIdent(const std::uint8_t* record) {
  return Ident(std::string_view(reinterpret_cast<const char*>(record + 3), 5));
}

}  // namespace

RecordKind recogniseRecord(const std::uint8_t* b) {
  if (b[7] != ' ' || !isIdCharacter(b[3]) || !isIdCharacter(b[4]) || !isIdCharacter(b[5]))
    return RecordKind::none;
  if (b[0] == 'P' && b[6] == ' ') return RecordKind::navaid;
  if (b[0] == 'R' && isIdCharacter(b[6])) return RecordKind::ils;
  return RecordKind::none;
}

Waypoint decodeNavaid(const std::uint8_t* record) {
  Waypoint navaid;
  navaid.ident = recordIdent(record);
  navaid.frequency = recordFrequency(record);
  navaid.north = navaidNorth(record);
  navaid.east = navaidEast(record);
  navaid.variation = 360.0 * word(record + 19) / 65536;
  navaid.range = static_cast<std::int16_t>(roundHalfEven(signedWord(record + 9) / rangeWordsPerNm));
  navaid.height =
      static_cast<std::int32_t>(roundHalfEven(heightWordScale * signedWord(record + 21) / 256));
  return navaid;
}

IlsStation decodeIls(const std::uint8_t* record) {
  IlsStation station;
  const std::uint8_t flags = record[8];
  station.ident = recordIdent(record);
  station.frequency = recordFrequency(record);
  station.dme = (flags & 4) != 0 ? 'Y' : 'N';
  station.range = 28;
  station.slope = signedWord(record + 25) / angleWordsPerDegree;
  if ((flags & 8) != 0) {
    station.direction = 9999;
  } else {
    station.direction = signedWord(record + 27) / angleWordsPerDegree;
    if (station.direction < 0) station.direction += 360;
  }
  station.north = ilsNorth(record);
  station.east = ilsEast(record);
  station.touchdownNorth = sceneryCoordinate(record[23], record[24]);
  station.touchdownEast = sceneryCoordinate(record[19], record[20]);
  return station;
}

}  // namespace wayplan
