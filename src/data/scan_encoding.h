#pragma once

// The inverse of the record decoding in scan_records.h: the bytes of a navaid or ILS record
// that the scan reads back as the given station, and the layout of records in a scenery file
// that the block reading finds each of exactly once.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "data/scan_records.h"

namespace wayplan {

using NavaidBytes = std::array<std::uint8_t, navaidRecordSize>;
using IlsBytes = std::array<std::uint8_t, ilsRecordSize>;

// The coordinates a record can hold: the adjusted high byte is 1 to 192, and the word is widened
// as a signed 16-bit number, so 256 to 32767 and -32768 to -16129.
bool encodableCoordinate(std::int32_t coordinate);

// The raw high byte whose adjustment gives `adjusted` (1 to 192): it is kept as it is where the
// adjustment keeps it (65 to 192), else the one byte that adjusts to it.
std::uint8_t rawHighByte(std::uint8_t adjusted);

// What keeps a station from being written as a record, or nothing when it can be: an ID the
// recognition would not take, a frequency outside 100.00 to 199.99 MHz, a coordinate, range,
// height, slope or direction the words cannot hold.
std::optional<std::string_view> navaidProblem(const Waypoint& navaid);
std::optional<std::string_view> ilsProblem(const IlsStation& station);

// The record bytes; the station must have no problem. The decoding gives back the ident,
// frequency, position, range and DME flag exactly, the variation to 360/65536 degrees, the
// height to 853.2418/512, the slope and direction to 1/364.08 degrees (9999 stays 9999).
NavaidBytes encodeNavaid(const Waypoint& navaid);
IlsBytes encodeIls(const IlsStation& station);

// A scenery file of records one behind the other. A record never spans the start of a block
// (every 16352 bytes): the tail of such a record would be examined again by the next block, and
// could be taken for the tag of a record that is not there. Zero bytes fill up to the block
// start instead; they match nothing. The file also never ends less than 32 bytes behind a block
// start: a last block of 16352 to 16383 bytes is read short, so it ends the file with its last
// bytes unexamined; zero bytes fill those files up to 16384 past the block's start.
class SceneryFileBuilder {
 public:
  void add(const NavaidBytes& record) { append(record.data(), record.size()); }
  void add(const IlsBytes& record) { append(record.data(), record.size()); }
  // The file, with the zero bytes it may need at its end.
  std::vector<std::uint8_t> file() const;

 private:
  void append(const std::uint8_t* record, std::size_t size);
  std::vector<std::uint8_t> bytes_;
};

}  // namespace wayplan
