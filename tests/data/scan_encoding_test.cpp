// The record encoder is the scan's decoding run backwards: whatever it writes, the block reading
// finds once, decodes to the station it was given, and encodes again to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/memory_inputs.h"
#include "data/scan_core.h"
#include "data/scan_encoding.h"

namespace wayplan {
namespace {

using testing::MemoryByteInput;

struct Found {
  RecordKind kind;
  std::vector<std::uint8_t> bytes;
  std::uint64_t offset;
};

std::vector<Found> scanAll(const std::vector<std::uint8_t>& file) {
  struct Sink : ScanSink {
    std::vector<Found> records;
    void found(const ScanBatch& batch) override {
      for (const FoundRecord& r : batch.records)
        records.push_back(
            {r.kind, std::vector<std::uint8_t>(r.bytes, r.bytes + recordSize(r.kind)), r.offset});
    }
  } sink;
  MemoryByteInput input(file);
  std::uint64_t steps = 0;
  scanSceneryBytes(input, sink, steps);
  return sink.records;
}

Waypoint navaid(std::string_view ident, double frequency, std::int32_t north, std::int32_t east,
                double variation, std::int16_t range, std::int32_t height) {
  Waypoint w;
  w.ident = ident;
  w.frequency = frequency;
  w.north = north;
  w.east = east;
  w.variation = variation;
  w.range = range;
  w.height = height;
  return w;
}

IlsStation ils(std::string_view ident, double frequency, std::int32_t north, std::int32_t east,
               double slope, double direction, char dme) {
  IlsStation s;
  s.ident = ident;
  s.frequency = frequency;
  s.north = north;
  s.east = east;
  s.touchdownNorth = north + 7;
  s.touchdownEast = east - 12;
  s.slope = slope;
  s.direction = direction;
  s.dme = dme;
  return s;
}

// Every high byte the adjustment can give (1 to 192) comes back, across the three bands of the
// adjustment and the signed widening of words from 32768 on.
TEST(SceneryEncoding, EveryEncodableCoordinateComesBack) {
  for (std::int32_t c = -40000; c <= 40000; ++c) {
    if (!encodableCoordinate(c)) continue;
    Waypoint w = navaid("ABC", 113.9, c, c, 0, 10, 0);
    const NavaidBytes bytes = encodeNavaid(w);
    ASSERT_EQ(navaidNorth(bytes.data()), c);
    ASSERT_EQ(navaidEast(bytes.data()), c);
  }
  for (std::int32_t c : {255, 32768, -16128, -32769, 0, -1})
    EXPECT_FALSE(encodableCoordinate(c)) << c;
  for (std::int32_t c : {256, 16383, 16384, 16639, 16640, 32767, -32768, -16129})
    EXPECT_TRUE(encodableCoordinate(c)) << c;
}

TEST(SceneryEncoding, RawHighBytesAdjustBack) {
  for (int adjusted = 1; adjusted <= 192; ++adjusted)
    EXPECT_EQ(adjustedHighBytes[rawHighByte(static_cast<std::uint8_t>(adjusted))], adjusted);
}

TEST(SceneryEncoding, NavaidsRoundTripThroughTheScan) {
  const std::vector<Waypoint> cases = {
      navaid("SFO", 115.80, 16512, 16512, 17.0013, 40, 7),
      navaid("LAX", 113.60, 14953, 17922, 12.6947, 130, 183),
      navaid("A", 108.00, 256, 32767, 0, 0, 0),                // one-letter ID, grid corners
      navaid("Z9", 117.95, 16384, 16383, 359.99, 4000, 5949),  // high bytes 64 and 63
      navaid("XYZ", 199.99, 16640, 16639, 180, 1, -210),       // 65 and 64; below sea level
  };
  SceneryFileBuilder file;
  for (const Waypoint& w : cases) file.add(encodeNavaid(w));
  const std::vector<Found> found = scanAll(file.file());
  ASSERT_EQ(found.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].ident.str());
    ASSERT_EQ(found[i].kind, RecordKind::navaid);
    const Waypoint back = decodeNavaid(found[i].bytes.data());
    EXPECT_EQ(back.ident, cases[i].ident.padded());
    EXPECT_NEAR(back.frequency, cases[i].frequency, 1e-9);
    EXPECT_EQ(back.north, cases[i].north);
    EXPECT_EQ(back.east, cases[i].east);
    EXPECT_EQ(back.range, cases[i].range);
    EXPECT_NEAR(back.height, cases[i].height, 853.2418 / 512 + 0.5);
    const double dv = std::remainder(back.variation - cases[i].variation, 360.0);
    EXPECT_LE(std::fabs(dv), 360.0 / 65536);
    const NavaidBytes again = encodeNavaid(back);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), found[i].bytes.begin()));
  }
}

TEST(SceneryEncoding, IlsStationsRoundTripThroughTheScan) {
  const std::vector<IlsStation> cases = {
      ils("ILAX", 109.90, 14953, 17926, 3.0, 262.925, 'Y'),
      ils("IGWQ", 111.70, 16517, 16505, 3.0, 297.903, 'Y'),
      ils("IHHR", 109.10, 14949, 17954, 0.0, 266.647, 'N'),
      ils("IMO", 108.10, 300, 32700, 2.5, 0.0, 'N'),        // three-letter ID, north course
      ils("I1", 110.30, 20000, 20000, -1.5, 179.999, 'Y'),  // the last direction word below 180
      ils("IX2", 110.35, 20000, 20000, 3.5, 180.01, 'N'),   // the first one of the negative words
      ils("IX3", 111.95, 20000, 20000, 3.0, 359.999, 'Y'),
      ils("INOD", 108.55, 20000, 20000, 3.0, 9999, 'Y'),  // no direction given
  };
  SceneryFileBuilder file;
  for (const IlsStation& s : cases) file.add(encodeIls(s));
  const std::vector<Found> found = scanAll(file.file());
  ASSERT_EQ(found.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].ident.str());
    ASSERT_EQ(found[i].kind, RecordKind::ils);
    const IlsStation back = decodeIls(found[i].bytes.data());
    EXPECT_EQ(back.ident, cases[i].ident.padded());
    EXPECT_NEAR(back.frequency, cases[i].frequency, 1e-9);
    EXPECT_EQ(back.north, cases[i].north);
    EXPECT_EQ(back.east, cases[i].east);
    EXPECT_EQ(back.touchdownNorth, cases[i].touchdownNorth);
    EXPECT_EQ(back.touchdownEast, cases[i].touchdownEast);
    EXPECT_EQ(back.dme, cases[i].dme);
    EXPECT_NEAR(back.slope, cases[i].slope, 0.5 / 182.04 + 1e-9);
    if (cases[i].direction == 9999) {
      EXPECT_EQ(back.direction, 9999);
    } else {
      EXPECT_GE(back.direction, 0);
      EXPECT_LT(back.direction, 360);
      EXPECT_LE(std::fabs(std::remainder(back.direction - cases[i].direction, 360.0)),
                0.5 / 182.04 + 1e-9);
    }
    const IlsBytes again = encodeIls(back);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), found[i].bytes.begin()));
  }
}

TEST(SceneryEncoding, StationsARecordCannotHoldAreNamed) {
  struct Case {
    const char* name;
    Waypoint navaid;
    const char* problem;
  };
  const Case navaids[] = {
      {"four-letter ID", navaid("ABCD", 113.9, 20000, 20000, 0, 10, 0), "ident"},
      {"lower case", navaid("abc", 113.9, 20000, 20000, 0, 10, 0), "ident"},
      {"blank inside", navaid("A C", 113.9, 20000, 20000, 0, 10, 0), nullptr},
      {"below 100 MHz", navaid("ABC", 99.99, 20000, 20000, 0, 10, 0), "frequency"},
      {"200 MHz", navaid("ABC", 200.0, 20000, 20000, 0, 10, 0), "frequency"},
      {"north below the grid", navaid("ABC", 113.9, 255, 20000, 0, 10, 0), "position"},
      {"east above the grid", navaid("ABC", 113.9, 20000, 32768, 0, 10, 0), "position"},
      {"height too great", navaid("ABC", 113.9, 20000, 20000, 0, 10, 110000), "height"},
      {"variation of 360", navaid("ABC", 113.9, 20000, 20000, 360, 10, 0), "variation"},
  };
  for (const Case& c : navaids) {
    const auto problem = navaidProblem(c.navaid);
    if (c.problem == nullptr)
      EXPECT_FALSE(problem) << c.name;
    else
      EXPECT_EQ(problem.value_or("none"), c.problem) << c.name;
  }
  EXPECT_EQ(ilsProblem(ils("IABCD", 109.9, 20000, 20000, 3, 90, 'Y')).value_or("none"), "ident");
  EXPECT_EQ(ilsProblem(ils("IAB", 109.9, 20000, 20000, 3, 360, 'Y')).value_or("none"), "direction");
  EXPECT_FALSE(ilsProblem(ils("IAB", 109.9, 20000, 20000, 3, 9999, 'Y')));
}

// A record whose tail looks like an ILS tag: 'R' as its north low byte, ID characters in its
// variation high byte and height word, and behind it a navaid of x.20 MHz (the blank). Laid across
// the start of a block, its tail is examined once more and read as a phantom ILS record that
// swallows the navaid behind it; the builder moves it to the block start instead.
TEST(SceneryEncoding, NoRecordIsLaidAcrossABlockStart) {
  Waypoint trap = navaid("TRP", 113.9, 16384 + 'R', 20000, 360.0 * ('A' << 8) / 65536, 10, 0);
  trap.height = static_cast<std::int32_t>(std::lround((('C' << 8) | 'B') * 853.2418 / 256));
  const NavaidBytes trapBytes = encodeNavaid(trap);
  ASSERT_EQ(trapBytes[17], 'R');
  ASSERT_EQ(trapBytes[20], 'A');
  ASSERT_EQ(trapBytes[21], 'B');
  ASSERT_EQ(trapBytes[22], 'C');
  const NavaidBytes behind = encodeNavaid(navaid("BHD", 112.20, 20000, 20000, 0, 10, 0));
  ASSERT_EQ(behind[1], ' ');

  // 685 x 23 + 20 x 29 = 16335 bytes before the trap: its byte 17 falls on the block start.
  const NavaidBytes filler = encodeNavaid(navaid("FIL", 110.0, 20000, 20000, 0, 10, 0));
  const IlsBytes ilsFiller = encodeIls(ils("IFIL", 110.1, 20000, 20000, 3, 90, 'N'));
  std::vector<std::uint8_t> naive;
  SceneryFileBuilder file;
  for (int i = 0; i < 685; ++i) {
    naive.insert(naive.end(), filler.begin(), filler.end());
    file.add(filler);
  }
  for (int i = 0; i < 20; ++i) {
    naive.insert(naive.end(), ilsFiller.begin(), ilsFiller.end());
    file.add(ilsFiller);
  }
  ASSERT_EQ(naive.size() + 17, sceneryBlockPositions);
  naive.insert(naive.end(), trapBytes.begin(), trapBytes.end());
  naive.insert(naive.end(), behind.begin(), behind.end());
  file.add(trapBytes);
  file.add(behind);
  // More behind them, so that the file has a second block.
  for (int i = 0; i < 10; ++i) {
    naive.insert(naive.end(), filler.begin(), filler.end());
    file.add(filler);
  }

  const std::vector<Found> naiveFound = scanAll(naive);
  ASSERT_EQ(naiveFound.size(), 717u) << "the fixture no longer shows the phantom";
  EXPECT_EQ(naiveFound[706].kind, RecordKind::ils);
  EXPECT_EQ(naiveFound[706].offset, sceneryBlockPositions);

  const std::vector<Found> found = scanAll(file.file());
  ASSERT_EQ(found.size(), 717u);
  EXPECT_EQ(found[705].offset, sceneryBlockPositions);
  EXPECT_EQ(recordIdent(found[705].bytes.data()).view(), "TRP  ");
  EXPECT_EQ(recordIdent(found[706].bytes.data()).view(), "BHD  ");
}

// A last block of 16352 to 16383 bytes is read short and ends the file before its last bytes are
// examined: a record there would be lost, so the file gets zeros up to a full block.
TEST(SceneryEncoding, TheLastRecordIsNeverInTheBytesLeftUnexamined) {
  const NavaidBytes filler = encodeNavaid(navaid("FIL", 110.0, 20000, 20000, 0, 10, 0));
  const IlsBytes ilsFiller = encodeIls(ils("IFIL", 110.1, 20000, 20000, 3, 90, 'N'));
  for (std::size_t blocks : {1u, 3u}) {
    SceneryFileBuilder file;
    std::vector<std::uint8_t> naive;
    // Whole blocks of records: in each, ILS records until the rest is a whole number of navaids.
    std::size_t records = 0;
    while (naive.size() < blocks * sceneryBlockPositions) {
      const std::size_t left = sceneryBlockPositions - naive.size() % sceneryBlockPositions;
      if (left % 23 == 0) {
        naive.insert(naive.end(), filler.begin(), filler.end());
        file.add(filler);
      } else {
        naive.insert(naive.end(), ilsFiller.begin(), ilsFiller.end());
        file.add(ilsFiller);
      }
      ++records;
    }
    ASSERT_EQ(naive.size(), blocks * sceneryBlockPositions);
    const NavaidBytes last = encodeNavaid(navaid("LST", 111.0, 20000, 20000, 0, 10, 0));
    naive.insert(naive.end(), last.begin(), last.end());
    file.add(last);
    ++records;
    EXPECT_EQ(scanAll(naive).size(), records - 1) << "the fixture no longer loses the last record";
    const std::vector<std::uint8_t> bytes = file.file();
    EXPECT_EQ(bytes.size(), blocks * sceneryBlockPositions + sceneryBlockOverlap);
    const std::vector<Found> found = scanAll(bytes);
    ASSERT_EQ(found.size(), records);
    EXPECT_EQ(recordIdent(found.back().bytes.data()).view(), "LST  ");
  }
}

}  // namespace
}  // namespace wayplan
