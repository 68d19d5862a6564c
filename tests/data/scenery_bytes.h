#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wayplan::testing {

// The stored high byte that the scan adjusts to the high byte of `value` (256 to 32767), so
// that a test can place a record at a grid position.
inline std::array<std::uint8_t, 2> storedCoordinate(int value) {
  const int high = value >> 8;
  const int stored = high <= 63 ? high + 192 : high == 64 ? 0 : high;  // 1-63 from 193-255
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(stored)};
}

struct NavaidBytes {
  std::string_view ident = "ABC";
  std::uint8_t frequencyLow = 0x90, frequencyHigh = 0x13;
  std::int16_t rangeWord = 285;
  int north = 10000, east = 20000;
  std::uint16_t variationWord = 0;
  std::int16_t heightWord = 0;

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> b(23, 0);
    b[0] = 'P';
    b[1] = frequencyLow;
    b[2] = frequencyHigh;
    for (std::size_t i = 0; i < 5; ++i) b[3 + i] = i < ident.size() ? ident[i] : ' ';
    b[9] = rangeWord & 0xFF;
    b[10] = (rangeWord >> 8) & 0xFF;
    const auto e = storedCoordinate(east), n = storedCoordinate(north);
    b[13] = e[0], b[14] = e[1], b[17] = n[0], b[18] = n[1];
    b[19] = variationWord & 0xFF;
    b[20] = variationWord >> 8;
    b[21] = heightWord & 0xFF;
    b[22] = (heightWord >> 8) & 0xFF;
    return b;
  }
};

struct IlsBytes {
  std::string_view ident = "IABC";
  std::uint8_t frequencyLow = 0x10, frequencyHigh = 0x09;
  std::uint8_t flags = 4;
  int north = 10000, east = 20000, touchdownNorth = 10010, touchdownEast = 20010;
  std::int16_t slopeWord = 546, directionWord = 0x2000;

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> b(29, 0);
    b[0] = 'R';
    b[1] = frequencyLow;
    b[2] = frequencyHigh;
    for (std::size_t i = 0; i < 5; ++i) b[3 + i] = i < ident.size() ? ident[i] : ' ';
    b[8] = flags;
    const auto e = storedCoordinate(east), n = storedCoordinate(north);
    const auto te = storedCoordinate(touchdownEast), tn = storedCoordinate(touchdownNorth);
    b[11] = e[0], b[12] = e[1], b[15] = n[0], b[16] = n[1];
    b[19] = te[0], b[20] = te[1], b[23] = tn[0], b[24] = tn[1];
    b[25] = slopeWord & 0xFF;
    b[26] = (slopeWord >> 8) & 0xFF;
    b[27] = directionWord & 0xFF;
    b[28] = (directionWord >> 8) & 0xFF;
    return b;
  }
};

// `size` filler bytes that hold no record, with `records` written at their offsets.
inline std::vector<std::uint8_t> sceneryFile(
    std::size_t size, const std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>>& records,
    std::uint8_t filler = 0xEE) {
  std::vector<std::uint8_t> file(size, filler);
  for (const auto& [offset, bytes] : records)
    for (std::size_t i = 0; i < bytes.size() && offset + i < size; ++i) file[offset + i] = bytes[i];
  return file;
}

}  // namespace wayplan::testing
