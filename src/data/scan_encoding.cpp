#include "data/scan_encoding.h"

#include <cmath>

#include "data/scan_core.h"

namespace wayplan {

namespace {

constexpr std::int32_t lowestHighByte = 1;
constexpr std::int32_t highestHighByte = 192;

// The word of a coordinate before it is widened: 256 to 49407.
std::uint16_t coordinateWord(std::int32_t coordinate) {
  return static_cast<std::uint16_t>(coordinate & 0xFFFF);
}

void putCoordinate(std::uint8_t* bytes, std::int32_t coordinate) {
  const std::uint16_t word = coordinateWord(coordinate);
  bytes[0] = static_cast<std::uint8_t>(word & 0xFF);
  bytes[1] = rawHighByte(static_cast<std::uint8_t>(word >> 8));
}

void putWord(std::uint8_t* bytes, std::int64_t word) {
  const auto value = static_cast<std::uint16_t>(word & 0xFFFF);
  bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t bcd(int value) {
  return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

// Hundredths of a MHz, 10000 to 19999.
std::int64_t frequencyHundredths(double frequency) {
  return std::llround(frequency * 100);
}

void putFrequencyAndIdent(std::uint8_t* bytes, char tag, double frequency, const Ident& ident) {
  const std::int64_t hundredths = frequencyHundredths(frequency);
  bytes[0] = static_cast<std::uint8_t>(tag);
  bytes[1] = bcd(static_cast<int>(hundredths % 100));
  bytes[2] = bcd(static_cast<int>(hundredths / 100 - 100));
  const Ident padded = ident.padded();
  for (std::size_t i = 0; i < 5; ++i) bytes[3 + i] = static_cast<std::uint8_t>(padded[i]);
}

bool frequencyFits(double frequency) {
  const std::int64_t hundredths = frequencyHundredths(frequency);
  return hundredths >= 10000 && hundredths <= 19999;
}

bool fitsSignedWord(std::int64_t word) {
  return word >= -32768 && word <= 32767;
}

std::int64_t rangeWord(std::int16_t range) {
  return std::llround(range * rangeWordsPerNm);
}
std::int64_t heightWord(std::int32_t height) {
  return std::llround(height * 256.0 / heightPer256Words);
}
std::int64_t angleWord(double degrees) {
  return std::llround(degrees * angleWordsPerDegree);
}
// A direction from 180 on is written as the negative word that the decoding turns back by
// adding 360.
std::int64_t directionWord(double direction) {
  const std::int64_t word = angleWord(direction);
  return fitsSignedWord(word) ? word : angleWord(direction - 360);
}

// The ident as a record of this kind would be recognised: three ID characters, then a blank
// (navaid) or a fourth ID character (ILS), then a blank.
bool identRecognised(const Ident& ident, std::size_t idChars) {
  if (ident.size() > 5) return false;
  const Ident padded = ident.padded();
  for (std::size_t i = 0; i < 5; ++i) {
    const auto c = static_cast<std::uint8_t>(padded[i]);
    if (i < idChars ? !isIdCharacter(c) : c != ' ') return false;
  }
  return true;
}

}  // namespace

bool encodableCoordinate(std::int32_t coordinate) {
  if (coordinate < -32768 || coordinate > 32767) return false;
  const std::int32_t high = coordinateWord(coordinate) >> 8;
  return high >= lowestHighByte && high <= highestHighByte;
}

std::uint8_t rawHighByte(std::uint8_t adjusted) {
  if (adjusted < 64) return static_cast<std::uint8_t>(adjusted + 192);
  if (adjusted == 64) return 0;
  return adjusted;
}

std::optional<std::string_view> navaidProblem(const Waypoint& navaid) {
  if (!identRecognised(navaid.ident, 3)) return "ident";
  if (!frequencyFits(navaid.frequency)) return "frequency";
  if (!encodableCoordinate(navaid.north) || !encodableCoordinate(navaid.east)) return "position";
  if (navaid.range < 0 || !fitsSignedWord(rangeWord(navaid.range))) return "range";
  if (!fitsSignedWord(heightWord(navaid.height))) return "height";
  if (!(navaid.variation >= 0 && navaid.variation < 360)) return "variation";
  return std::nullopt;
}

std::optional<std::string_view> ilsProblem(const IlsStation& station) {
  if (!identRecognised(station.ident, 4)) return "ident";
  if (!frequencyFits(station.frequency)) return "frequency";
  if (!encodableCoordinate(station.north) || !encodableCoordinate(station.east) ||
      !encodableCoordinate(station.touchdownNorth) || !encodableCoordinate(station.touchdownEast))
    return "position";
  if (!fitsSignedWord(angleWord(station.slope))) return "slope";
  if (station.direction != 9999 && !(station.direction >= 0 && station.direction < 360))
    return "direction";
  return std::nullopt;
}

NavaidBytes encodeNavaid(const Waypoint& navaid) {
  NavaidBytes bytes{};
  putFrequencyAndIdent(bytes.data(), 'P', navaid.frequency, navaid.ident);
  putWord(&bytes[9], rangeWord(navaid.range));
  putCoordinate(&bytes[13], navaid.east);
  putCoordinate(&bytes[17], navaid.north);
  putWord(&bytes[19], std::llround(navaid.variation * 65536 / 360.0));
  putWord(&bytes[21], heightWord(navaid.height));
  return bytes;
}

IlsBytes encodeIls(const IlsStation& station) {
  IlsBytes bytes{};
  putFrequencyAndIdent(bytes.data(), 'R', station.frequency, station.ident);
  const bool noDirection = station.direction == 9999;
  bytes[8] = static_cast<std::uint8_t>((station.dme == 'Y' ? 4 : 0) | (noDirection ? 8 : 0));
  putCoordinate(&bytes[11], station.east);
  putCoordinate(&bytes[15], station.north);
  putCoordinate(&bytes[19], station.touchdownEast);
  putCoordinate(&bytes[23], station.touchdownNorth);
  putWord(&bytes[25], angleWord(station.slope));
  putWord(&bytes[27], noDirection ? 0 : directionWord(station.direction));
  return bytes;
}

void SceneryFileBuilder::append(const std::uint8_t* record, std::size_t size) {
  const std::size_t start = bytes_.size();
  const std::size_t nextBlock = (start / sceneryBlockPositions + 1) * sceneryBlockPositions;
  if (start % sceneryBlockPositions != 0 && start + size > nextBlock) bytes_.resize(nextBlock, 0);
  bytes_.insert(bytes_.end(), record, record + size);
}

}  // namespace wayplan

namespace wayplan {

std::vector<std::uint8_t> SceneryFileBuilder::file() const {
  std::vector<std::uint8_t> file = bytes_;
  const std::size_t behind = file.size() % sceneryBlockPositions;
  if (file.size() > sceneryBlockPositions && behind > 0 && behind < sceneryBlockOverlap)
    file.resize(file.size() - behind + sceneryBlockOverlap, 0);
  return file;
}

}  // namespace wayplan
