#include <gtest/gtest.h>

#include "data/airport_list.h"
#include "data/memory_inputs.h"
#include "load/input_files.h"
#include "platform/program_end.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::MemoryTextInput;

AirportListResult parse(const std::string& text, RecordStore& store) {
  MemoryTextInput input(text);
  return parseAirportList(input, store);
}

TEST(ParseAirportList, AirportLines) {
  struct Case {
    const char* name;
    std::string line;
    const char* ident;
    std::int32_t north, east, height;
  };
  const Case cases[] = {
      {"four-letter ID", "XKAL Kallmark - 12000 9000 45", "XKAL ", 12000, 9000, 45},
      {"three letters in lower case", "xrv Rivby - 1 2 3", "XRV  ", 1, 2, 3},
      {"dash inside the ID", "X-Y Dashby - 1 2 3", "X-Y  ", 1, 2, 3},
      {"dash between parentheses", "XBRN Brennholm (Nord-Ost) - 5 6 7", "XBRN ", 5, 6, 7},
      {"dash right behind the ID", "XABC-100 200 300", "XABC ", 100, 200, 300},
      {"many blanks and a trailing blank", "XQQQ Q -   -5   +6   -7 ", "XQQQ ", -5, 6, -7},
      {"limits are accepted", "XLIM L - 49200 49200 0", "XLIM ", 49200, 49200, 0},
      {"large negative values", "XNEG N - -2147483648 -1 2147483647", "XNEG ", INT32_MIN, -1,
       INT32_MAX},
      {"height beyond 16 bits", "XHGH H - 1 1 40000", "XHGH ", 1, 1, 40000},
      {"further text after the height", "XTXT T - 1 2 3 feet", "XTXT ", 1, 2, 3},
  };
  for (const Case& c : cases) {
    RecordStore store;
    const AirportListResult result = parse(c.line + "\n", store);
    ASSERT_FALSE(result.offendingLine) << c.name;
    ASSERT_EQ(result.airports.size(), 1u) << c.name;
    const Waypoint& w = result.airports.front();
    EXPECT_EQ(w.ident.view(), c.ident) << c.name;
    EXPECT_EQ(w.north, c.north) << c.name;
    EXPECT_EQ(w.east, c.east) << c.name;
    EXPECT_EQ(w.height, c.height) << c.name;
    EXPECT_EQ(w.frequency, 0.0) << c.name;
    EXPECT_EQ(w.range, 0) << c.name;
    EXPECT_TRUE(w.airway.empty()) << c.name;
  }
}

TEST(ParseAirportList, FormatErrors) {
  const char* lines[] = {
      "XNOS No separator 1 2 3",
      "XPAR Only (in - parentheses) 1 2 3",
      "XTWO Two - 1 2",
      "XNUM Letters - 1 two 3",
      "XNOR North - 49201 1 1",
      "XEAS East - 1 49201 1",
      "XBIG Big - 2147483648 1 1",
      "XSGN Sign - +-1 1 1",
      "XSGN Sign - - 1 1",
      "XTAB Tab - 1\t2 3",
      "XHEX Hex - 0x10 1 1",
      "XDOT Dot - 1.5 2 3",
      "XBIG Height - 1 2 99999999999",
  };
  for (const char* line : lines) {
    RecordStore store;
    const AirportListResult result = parse(std::string("XOK1 Fine - 1 1 1\n") + line + "\n", store);
    ASSERT_TRUE(result.offendingLine) << line;
    EXPECT_EQ(*result.offendingLine, line);
  }
}

TEST(ParseAirportList, EndOfTheList) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> idents;
  };
  const Case cases[] = {
      {"empty lines skipped", "XA1 A - 1 1 1\n\n\nXB1 B - 2 2 2\n", {"XA1  ", "XB1  "}},
      {"no line end after the height", "XA1 A - 1 1 1\nXB1 B - 2 2 2", {"XA1  ", "XB1  "}},
      {"empty file", "", {}},
      {"only empty lines", "\n\n", {}},
      // A line below '0' is read as an airport line first, then ends the list.
      {"a mark below 0 ends the list",
       "XA1 A - 1 1 1\n*END E - 3 3 3\nXB1 B - 2 2 2\n",
       {"XA1  ", "*END "}},
      {"Ctrl-Z ends the file", "XA1 A - 1 1 1\n\x1AXB1 B - 2 2 2\n", {"XA1  "}},
      {"digits do not end it",
       "XA1 A - 1 1 1\n0AB Z - 3 3 3\nXB1 B - 2 2 2\n",
       {"XA1  ", "0AB  ", "XB1  "}},
  };
  for (const Case& c : cases) {
    RecordStore store;
    const AirportListResult result = parse(c.text, store);
    ASSERT_FALSE(result.offendingLine) << c.name;
    std::vector<std::string> idents;
    for (const Waypoint& w : result.airports) idents.push_back(w.ident.str());
    EXPECT_EQ(idents, c.idents) << c.name;
  }
  RecordStore store;
  const AirportListResult blank = parse("XA1 A - 1 1 1\n   \n", store);
  ASSERT_TRUE(blank.offendingLine) << "a blank line is an airport line without separator";
}

TEST(ParseAirportList, FullStore) {
  RecordStore store(200);
  std::string text;
  for (int i = 0; i < 10; ++i) text += "XA" + std::to_string(i) + " A - 1 1 1\n";
  const AirportListResult result = parse(text, store);
  EXPECT_TRUE(result.storeFull);
}

class ReadAirportList : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::ScriptRun run{dir, "line\n"};

  int stopCode(const std::string& fileName) {
    try {
      readAirportList(run.platform(), fileName);
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }
  std::string row(int screenRow) { return testing::screenRows(run.machine())[screenRow - 1]; }
};

TEST_F(ReadAirportList, MissingOrUnnamedFileStops) {
  for (const std::string name : {"absent.txt", ""}) {
    EXPECT_EQ(stopCode(name), exitMissingFile) << name;
    EXPECT_EQ(row(10).substr(17, 42), "************ File not found ! ************") << name;
  }
}

TEST_F(ReadAirportList, FormatErrorShowsTheLineSafely) {
  dir.write("ports.txt", "XA1 A - 1 1 1\nXB\x1B[2J broken\x07 1 2 3\n");
  showTitleBox(run.platform().console);
  EXPECT_EQ(stopCode("ports.txt"), exitFormatError);
  // Enter on the last row has scrolled the window up by one row.
  const std::string heading = "*** Format Error found in file ports.txt ! ***";
  EXPECT_EQ(row(12).substr(centredColumn(heading.size()) - 1, heading.size()), heading);
  const TextScreen& t = run.machine().text;
  const std::string line = "XB\x1B[2J broken\x07 1 2 3";
  for (std::size_t i = 0; i < line.size(); ++i)
    EXPECT_EQ(t.at(static_cast<int>(i) + 1, 16).ch, static_cast<std::uint8_t>(line[i])) << i;
  EXPECT_EQ(t.bells, 1u);  // the bell of the screen, not the one in the line
}

TEST_F(ReadAirportList, ReadsTheList) {
  dir.write("ports.txt", "XA1 A - 1 1 1\r\nXB1 B - 2 2 2\r\n");
  const WaypointList list = readAirportList(run.platform(), "ports.txt");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.back().ident.view(), "XB1  ");
}

}  // namespace
}  // namespace wayplan
