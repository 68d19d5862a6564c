// nav.dat and apt.dat as the import reads them: both layouts of each, plain or gzip, and the
// faults of a file named by line and by what was expected there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import/import_fixtures.h"

namespace wayplan {
namespace {

using namespace testing;

const NavRow* findRow(const NavData& data, int code, std::string_view ident) {
  for (const NavRow& row : data.rows)
    if (row.code == code && row.ident == ident) return &row;
  return nullptr;
}

const AirportRow* findAirport(const AptData& data, std::string_view ident) {
  for (const AirportRow& row : data.airports)
    if (row.ident == ident) return &row;
  return nullptr;
}

TEST(NavDat, BothLayoutsGiveTheSameRows) {
  const NavData old = navFixture("nav810.dat");
  const NavData current = navFixture("nav1100.dat");
  EXPECT_EQ(old.version, 810);
  EXPECT_EQ(current.version, 1100);
  ASSERT_EQ(old.rows.size(), current.rows.size());
  for (std::size_t i = 0; i < old.rows.size(); ++i) {
    const NavRow& a = old.rows[i];
    const NavRow& b = current.rows[i];
    SCOPED_TRACE(a.ident + " line " + std::to_string(a.line));
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.latitude, b.latitude);
    EXPECT_EQ(a.longitude, b.longitude);
    EXPECT_EQ(a.frequency, b.frequency);
    EXPECT_EQ(a.rangeNm, b.rangeNm);
    EXPECT_EQ(a.angle, b.angle);
    if (a.code < 7 || a.code > 9) {  // 1100 markers bear the localizer's ident
      EXPECT_EQ(a.ident, b.ident);
    }
    EXPECT_EQ(a.runway, b.runway);
    if (!a.airport.empty()) {
      EXPECT_EQ(a.airport, b.airport);
    }
  }
}

TEST(NavDat, RowsKeepTheirFields) {
  struct Case {
    int code;
    const char* ident;
    double latitude;
    int frequency;
    int range;
    double angle;
    const char* airport;
    const char* runway;
  };
  const Case cases[] = {
      {3, "SFO", 37.61947222, 11580, 40, 17.0, "", ""},
      {3, "LAS", 36.07969444, 11690, 130, 15.0, "", ""},
      {4, "ILAX", 33.93329900, 10990, 70, 262.925, "KLAX", "25L"},
      {6, "ILAX", 33.93826500, 10990, 30, 300262.975, "KLAX", "25L"},
      {12, "ILAX", 33.93453500, 10990, 18, 0, "KLAX", "25L"},
      {5, "IHHR", 33.92245300, 10910, 18, 266.647, "KHHR", "25"},
      {12, "SFO", 37.61948333, 11580, 40, 0, "", ""},
      {2, "RDK", 41.01525000, 230, 50, 0, "", ""},
  };
  const NavData data = navFixture("nav810.dat");
  for (const Case& c : cases) {
    const NavRow* row = findRow(data, c.code, c.ident);
    ASSERT_NE(row, nullptr) << c.ident;
    EXPECT_EQ(row->latitude, c.latitude) << c.ident;
    EXPECT_EQ(row->frequency, c.frequency) << c.ident;
    EXPECT_EQ(row->rangeNm, c.range) << c.ident;
    EXPECT_EQ(row->angle, c.angle) << c.ident;
    EXPECT_EQ(row->airport, c.airport) << c.ident;
    EXPECT_EQ(row->runway, c.runway) << c.ident;
  }
  EXPECT_EQ(findRow(data, 3, "SFO")->name, "SAN FRANCISCO VOR-DME");
}

TEST(DataLines, GzipAndPlainReadAlike) {
  const std::string text = fixtureText("nav1100.dat");
  const NavData plain = navFrom(bytesOf(text));
  const NavData packed = navFrom(gzipped(text));
  // Two gzip members one behind the other are one file, as gzip has it.
  const std::size_t half = text.size() / 2;
  std::vector<std::uint8_t> members = gzipped(text.substr(0, half));
  const std::vector<std::uint8_t> second = gzipped(text.substr(half));
  members.insert(members.end(), second.begin(), second.end());
  const NavData joined = navFrom(members);
  ASSERT_EQ(plain.rows.size(), packed.rows.size());
  ASSERT_EQ(plain.rows.size(), joined.rows.size());
  for (std::size_t i = 0; i < plain.rows.size(); ++i) {
    EXPECT_EQ(plain.rows[i].ident, packed.rows[i].ident);
    EXPECT_EQ(plain.rows[i].line, joined.rows[i].line);
    EXPECT_EQ(plain.rows[i].angle, joined.rows[i].angle);
  }
}

// Lines longer than the piece of text read at once, CR LF ends, and a last line without its
// line feed.
TEST(DataLines, LinesAreWholeWhateverTheirLengthAndEnd) {
  const std::string longLine(9 << 20, 'x');
  const std::string text = "one\r\n" + longLine + "\n\nlast";
  for (const auto& bytes : {bytesOf(text), gzipped(text)}) {
    MemoryByteInput input(bytes);
    DataLines lines(input);
    std::vector<std::string> got;
    std::string_view line;
    while (lines.next(line)) got.emplace_back(line);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "one");
    EXPECT_EQ(got[1].size(), longLine.size());
    EXPECT_EQ(got[2], "");
    EXPECT_EQ(got[3], "last");
    EXPECT_EQ(lines.lineNumber(), 4u);
  }
}

struct FaultCase {
  const char* name;
  std::string text;
  std::uint64_t line;
  const char* message;  // a part of it
};

void expectFault(const FaultCase& c, bool nav) {
  SCOPED_TRACE(c.name);
  try {
    if (nav)
      navFrom(bytesOf(c.text));
    else
      aptFrom(bytesOf(c.text));
    ADD_FAILURE() << "no fault";
  } catch (const DataError& error) {
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

TEST(NavDat, FaultsNameTheLineAndWhatWasExpected) {
  const std::string head = "I\n810 Version - test\n";
  const FaultCase cases[] = {
      {"empty file", "", 1, "empty"},
      {"not a data file", "<html>\n", 1, "expected \"I\" or \"A\""},
      {"no version line", "I\n", 2, "version line"},
      {"version line of another kind", "I\nhello there\n", 2,
       "version line such as \"810 Version\""},
      {"a version the import does not read", "I\n1200 Version - x\n", 2, "version 1200"},
      {"cut short", head + "3 37.6 -122.3 7 11580 40 17.0 SFO NAME\n", 3, "without its last line"},
      {"a bad latitude", head + "3 97.6 -122.3 7 11580 40 17.0 SFO NAME\n99\n", 3, "a latitude"},
      {"a missing frequency", head + "6 40.75 16.94 1184 10 300321.163 LIBV 32L GS\n99\n", 3,
       "a range"},
      {"no ident", head + "3 37.6 -122.3 7 11580 40 17.0\n99\n", 3, "an ident"},
      {"a word for the row code", head + "VOR 37.6 -122.3 7 11580 40 17.0 SFO\n99\n", 3,
       "a row code"},
  };
  for (const FaultCase& c : cases) expectFault(c, true);
}

// One bad line among many is passed over and reported; more than one in a hundred is a fault.
TEST(NavDat, AFewUnreadableLinesArePassedOver) {
  std::string text = "I\n810 Version - test\n";
  for (int i = 0; i < 150; ++i)
    text += "2 41.0 -95.2 0 230 50 0.0 N" + std::to_string(i) + " NDB\n";
  const std::string bad = "6 40.75 16.94 1184 10 300321.163 LIBV 32L GS\n";
  const NavData one = navFrom(bytesOf(text + bad + "99\n"));
  EXPECT_EQ(one.rows.size(), 150u);
  EXPECT_EQ(one.unread.count, 1u);
  ASSERT_EQ(one.unread.first.size(), 1u);
  EXPECT_EQ(one.unread.first[0].line, 153u);
  expectFault({"two bad lines in 152", text + bad + bad + "99\n", 153, "a range"}, true);
}

TEST(AptDat, FaultsNameTheLineAndWhatWasExpected) {
  const std::string head = "I\n1000 Version - test\n\n1 13 1 0 KSFO San Francisco Intl\n";
  const FaultCase cases[] = {
      {"nav.dat given as apt.dat", "I\n810 Version - x\n99\n", 0, ""},
      {"cut short", head + "100 60.96 1 1 0.25 1 2 1 10L 37.6 -122.3 0 0 3 0 0 1 28R 37.6 -122.3\n",
       5, "without its last line"},
      {"a runway end without its longitude",
       head + "100 60.96 1 1 0.25 1 2 1 10L 37.6 -122.3 0 0 3 0 0 1 28R 37.6\n99\n", 5,
       "a longitude"},
      {"an airport without its code", "I\n1000 Version - x\n1 13 1 0\n99\n", 3, "ICAO code"},
      {"a line that is not a row", head + "hello\n99\n", 5, "a row code"},
  };
  for (std::size_t i = 1; i < std::size(cases); ++i) expectFault(cases[i], false);
  // An 810 nav.dat has a version apt.dat has too: it is read, and holds no airport.
  EXPECT_TRUE(aptFrom(bytesOf(cases[0].text)).airports.empty());
}

TEST(AptDat, EveryLayoutPlacesTheAirports) {
  struct Expected {
    const char* ident;
    double latitude, longitude;  // where the runways' middle (or the reference point) is
    AirportKind kind;
  };
  const Expected expected[] = {
      {"KSFO", 37.6187, -122.3750, AirportKind::land},
      {"KLAX", 33.9431, -118.4089, AirportKind::land},
      {"KHHR", 33.9229, -118.3352, AirportKind::land},
      {"WA07", 37.9100, -122.2000, AirportKind::seaplaneBase},
      {"CA12", 37.5000, -122.3000, AirportKind::heliport},
  };
  for (const char* file : {"apt810.dat", "apt1000.dat", "apt1100.dat"}) {
    SCOPED_TRACE(file);
    const AptData data = aptFixture(file);
    EXPECT_EQ(data.airports.size(), 13u);
    for (const Expected& e : expected) {
      const AirportRow* airport = findAirport(data, e.ident);
      ASSERT_NE(airport, nullptr) << e.ident;
      EXPECT_TRUE(airport->located) << e.ident;
      EXPECT_NEAR(airport->latitude, e.latitude, 0.002) << e.ident;
      EXPECT_NEAR(airport->longitude, e.longitude, 0.002) << e.ident;
      EXPECT_EQ(airport->kind, e.kind) << e.ident;
    }
    EXPECT_FALSE(findAirport(data, "CA99")->located);
    EXPECT_EQ(findAirport(data, "KSFO")->elevationFt, 13);
    EXPECT_EQ(findAirport(data, "KSFO")->name, "San Francisco Intl");
  }
  // 1100 gives the reference point itself.
  const AptData current = aptFixture("apt1100.dat");
  const AirportRow* sfo = findAirport(current, "KSFO");
  EXPECT_EQ(sfo->latitude, 37.6188);
  EXPECT_EQ(sfo->longitude, -122.375);
}

// The runway ends carry their numbers: 810 gives a runway by its middle, heading and length,
// whose far end is the reciprocal number.
TEST(AptDat, RunwayEndsAreNamedInEveryLayout) {
  for (const char* file : {"apt810.dat", "apt1000.dat", "apt1100.dat"}) {
    SCOPED_TRACE(file);
    const AptData data = aptFixture(file);
    const AirportRow* hawthorne = findAirport(data, "KHHR");
    ASSERT_EQ(hawthorne->runwayEnds.size(), 2u);
    EXPECT_EQ(hawthorne->runwayEnds[0].number, "07");
    EXPECT_EQ(hawthorne->runwayEnds[1].number, "25");
    EXPECT_NEAR(hawthorne->runwayEnds[1].latitude, 33.92324818, 1e-4);
    EXPECT_NEAR(hawthorne->runwayEnds[1].longitude, -118.32698457, 1e-4);
    const AirportRow* sfo = findAirport(data, "KSFO");
    std::vector<std::string> numbers;
    for (const RunwayEnd& end : sfo->runwayEnds) numbers.push_back(end.number);
    EXPECT_EQ(numbers,
              (std::vector<std::string>{"10L", "28R", "10R", "28L", "01R", "19L", "01L", "19R"}));
  }
}

}  // namespace
}  // namespace wayplan
