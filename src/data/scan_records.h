#pragma once

// The two kinds of scenery record: how one is recognised and how its fields are decoded. All
// inline, since the scan runs them for every record it finds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/map_bounds.h"
#include "data/records.h"
#include "values/rounding.h"

namespace wayplan {

inline constexpr std::size_t navaidRecordSize = 23;
inline constexpr std::size_t ilsRecordSize = 29;

enum class RecordKind { none, navaid, ils };

inline std::size_t recordSize(RecordKind kind) {
  return kind == RecordKind::navaid ? navaidRecordSize
         : kind == RecordKind::ils  ? ilsRecordSize
                                    : 1;
}

inline bool isIdCharacter(std::uint8_t c) {
  return c == ' ' || (c >= '0' && c <= 'Z');
}

// What the eight bytes at `b` start: a navaid or ILS record, or nothing.
inline RecordKind recogniseRecord(const std::uint8_t* b) {
  if (b[7] != ' ' || !isIdCharacter(b[3]) || !isIdCharacter(b[4]) || !isIdCharacter(b[5]))
    return RecordKind::none;
  if (b[0] == 'P' && b[6] == ' ') return RecordKind::navaid;
  if (b[0] == 'R' && isIdCharacter(b[6])) return RecordKind::ils;
  return RecordKind::none;
}

// What the record words convert by: range words to nautical miles, height words to the height
// (853.2418 for every 256 word units), slope and direction words to degrees.
inline constexpr double rangeWordsPerNm = 7.121212;
inline constexpr double heightPer256Words = 853.2418;
inline constexpr double angleWordsPerDegree = 182.04;

inline int bcdDigits(std::uint8_t byte) {
  return (byte >> 4) * 10 + (byte & 15);
}
inline double recordFrequency(const std::uint8_t* record) {
  return 100 + bcdDigits(record[2]) + bcdDigits(record[1]) / 100.0;
}
inline std::uint16_t recordWord(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}
inline std::int16_t recordSignedWord(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(recordWord(bytes));
}

// The adjusted high byte: above 192 it loses 192, at 64 or below it gains 64. Looked up, since
// the compiler turns the two tests into branches that the random words of a file mispredict.
inline constexpr std::array<std::uint8_t, 256> adjustedHighBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (int high = 0; high < 256; ++high)
    table[high] = static_cast<std::uint8_t>(high - 192 * (high > 192) + 64 * (high <= 64));
  return table;
}();

// The word with its adjusted high byte, widened as a signed 16-bit number.
inline std::int32_t sceneryCoordinate(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(adjustedHighBytes[high] * 256 + low));
}
inline std::int32_t navaidNorth(const std::uint8_t* record) {
  return sceneryCoordinate(record[17], record[18]);
}
inline std::int32_t navaidEast(const std::uint8_t* record) {
  return sceneryCoordinate(record[13], record[14]);
}
inline std::int32_t ilsNorth(const std::uint8_t* record) {
  return sceneryCoordinate(record[15], record[16]);
}
inline std::int32_t ilsEast(const std::uint8_t* record) {
  return sceneryCoordinate(record[11], record[12]);
}

inline std::int32_t ilsTouchdownNorth(const std::uint8_t* record) {
  return sceneryCoordinate(record[23], record[24]);
}
inline std::int32_t ilsTouchdownEast(const std::uint8_t* record) {
  return sceneryCoordinate(record[19], record[20]);
}

// Every ILS station has this range, in nautical miles.
inline constexpr std::int16_t ilsRange = 28;

inline std::int16_t navaidRange(const std::uint8_t* record) {
  return static_cast<std::int16_t>(roundHalfEven(recordSignedWord(record + 9) / rangeWordsPerNm));
}
inline std::int32_t navaidHeight(const std::uint8_t* record) {
  return static_cast<std::int32_t>(
      roundHalfEven(heightPer256Words * recordSignedWord(record + 21) / 256));
}
inline double ilsSlope(const std::uint8_t* record) {
  return recordSignedWord(record + 25) / angleWordsPerDegree;
}
// The flags byte says whether the station has a DME, and whether it has a direction.
inline bool ilsHasDme(const std::uint8_t* record) {
  return (record[8] & 4) != 0;
}
// 9999 when the flags say the station has no direction.
inline double ilsDirection(const std::uint8_t* record) {
  if ((record[8] & 8) != 0) return 9999;
  const double direction = recordSignedWord(record + 27) / angleWordsPerDegree;
  return direction < 0 ? direction + 360 : direction;
}

inline Ident recordIdent(const std::uint8_t* record) {
  return Ident(std::string_view(reinterpret_cast<const char*>(record + 3), 5));
}

inline Waypoint decodeNavaid(const std::uint8_t* record) {
  Waypoint navaid;
  navaid.ident = recordIdent(record);
  navaid.frequency = recordFrequency(record);
  navaid.north = navaidNorth(record);
  navaid.east = navaidEast(record);
  navaid.variation = 360.0 * recordWord(record + 19) / 65536;
  navaid.range = navaidRange(record);
  navaid.height = navaidHeight(record);
  return navaid;
}

inline IlsStation decodeIls(const std::uint8_t* record) {
  IlsStation station;
  station.ident = recordIdent(record);
  station.frequency = recordFrequency(record);
  station.dme = ilsHasDme(record) ? 'Y' : 'N';
  station.range = ilsRange;
  station.slope = ilsSlope(record);
  station.direction = ilsDirection(record);
  station.north = ilsNorth(record);
  station.east = ilsEast(record);
  station.touchdownNorth = ilsTouchdownNorth(record);
  station.touchdownEast = ilsTouchdownEast(record);
  return station;
}

// ILS stations are kept when they lie less than this many grid units from the destination in
// north and in east.
inline constexpr std::int64_t ilsReach = 70;

// The scan's two filters: a navaid strictly inside the area, an ILS station near the
// destination. Written without branches on the kind, since a dense file mixes both at random.
struct SceneryFilter {
  AreaBounds area;
  std::int64_t destinationNorth = 0;
  std::int64_t destinationEast = 0;

  bool keeps(RecordKind kind, const std::uint8_t* record) const {
    const int ils = kind == RecordKind::ils;
    const std::int64_t north = sceneryCoordinate(record[17 - 2 * ils], record[18 - 2 * ils]);
    const std::int64_t east = sceneryCoordinate(record[13 - 2 * ils], record[14 - 2 * ils]);
    const bool inside = (area.minNorth < north) & (north < area.maxNorth) & (area.minEast < east) &
                        (east < area.maxEast);
    const std::int64_t dn = north - destinationNorth, de = east - destinationEast;
    const bool near = (dn < ilsReach) & (-dn < ilsReach) & (de < ilsReach) & (-de < ilsReach);
    return (near & (ils != 0)) | (inside & (ils == 0));
  }
};

}  // namespace wayplan
