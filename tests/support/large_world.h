#pragma once

// A generated world of many navaids between two airports, for the scale tests and benchmarks:
// the configuration, the airport list and one scenery file of navaid records (and a few ILS
// stations near the destination), all inside the area of the route.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wayplan::testing {

struct LargeWorld {
  std::map<std::string, std::string> files;  // name -> contents
  std::size_t navaids = 0;
};

// The 43 ID characters '0' to 'Z' give 79 507 distinct three-character idents; beyond that the
// idents repeat and the clean-up keeps the first of each.
inline std::string navaidIdent(std::size_t i) {
  std::string ident(3, '0');
  for (int k = 2; k >= 0; --k) {
    ident[static_cast<std::size_t>(k)] = static_cast<char>('0' + i % 43);
    i /= 43;
  }
  return ident;
}

// The stored high byte whose adjustment gives `high` (1 to 192).
inline std::uint8_t storedHigh(int high) {
  return static_cast<std::uint8_t>(high <= 64 ? high + 192 : high);
}

inline void putCoordinate(std::string& out, std::size_t at, int value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(storedHigh(value >> 8));
}

inline std::uint8_t bcd(int value) {
  return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

// Departure XAAA at N 12000 E 9000, destination XBBB at N 10000 E 15000; navaids spread over
// N 8600..13400, E 9100..14900.
inline LargeWorld makeLargeWorld(std::size_t navaids, std::uint64_t seed = 1) {
  LargeWorld world;
  world.navaids = navaids;
  world.files["wayplan.cfg"] = "world.scn\r\n\r\nairports.txt\r\n";
  world.files["airports.txt"] =
      "XAAA Alpha Field - 12000 9000 45\r\nXBBB Bravo Bay - 10000 15000 23\r\n";
  std::mt19937_64 random(seed);
  std::string scenery;
  scenery.reserve(navaids * 30 + 200);
  for (std::size_t i = 0; i < navaids; ++i) {
    std::string record(23, '\0');
    record[0] = 'P';
    record[1] = static_cast<char>(bcd(static_cast<int>(random() % 20) * 5));
    record[2] = static_cast<char>(bcd(8 + static_cast<int>(random() % 10)));
    const std::string ident = navaidIdent(i);
    record.replace(3, 5, ident + "  ");
    const int range = 285;  // 40 nm
    record[9] = static_cast<char>(range & 0xFF);
    record[10] = static_cast<char>(range >> 8);
    putCoordinate(record, 13, 9100 + static_cast<int>(random() % 5800));
    putCoordinate(record, 17, 8600 + static_cast<int>(random() % 4800));
    const unsigned variation = static_cast<unsigned>(random() % 65536);
    record[19] = static_cast<char>(variation & 0xFF);
    record[20] = static_cast<char>(variation >> 8);
    scenery += record;
    scenery += std::string(1 + random() % 8, '\x01');  // a little filler between records
  }
  for (int k = 0; k < 3; ++k) {
    std::string ils(29, '\0');
    ils[0] = 'R';
    ils[1] = static_cast<char>(bcd(10 * k));
    ils[2] = static_cast<char>(bcd(9));
    ils.replace(3, 5, std::string("IBB") + static_cast<char>('A' + k) + " ");
    ils[8] = 4;
    putCoordinate(ils, 11, 15000 + 10 * k);
    putCoordinate(ils, 15, 10000 - 10 * k);
    putCoordinate(ils, 19, 15005);
    putCoordinate(ils, 23, 10005);
    const int slope = 546, direction = 16384;  // 3 and 90 degrees
    ils[25] = static_cast<char>(slope & 0xFF);
    ils[26] = static_cast<char>(slope >> 8);
    ils[27] = static_cast<char>(direction & 0xFF);
    ils[28] = static_cast<char>(direction >> 8);
    scenery += ils;
  }
  world.files["world.scn"] = std::move(scenery);
  return world;
}

// A whole session on the large world, without a mouse: the selection, one map of every navaid,
// three picks with the cross-hair, the airway questions, the listing with its ILS table, the
// estimate for a 320, the listing kept.
inline constexpr std::string_view largeWorldSession =
    "line xaaa\nline xbbb\nkey n\n"
    "key <Right>\nkey <Right>\nkey <Down>\nkey <Enter>\n"
    "key <Right>\nkey <Right>\nkey <Right>\nkey <Enter>\n"
    "key <Right>\nkey <Up>\nkey <Enter>\nkey #\n"
    "line\nline\nline\nline\nkey <Space>\nkey <Space>\n"
    "line y\nline 320\nline\nline 23:50\nline\nkey x\nline n\nline y\n";

}  // namespace wayplan::testing
