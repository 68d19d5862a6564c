#include "select/choose_airports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_end.h"
#include "screens/text_screens.h"
#include "support/golden.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

// Airports A01 .. Ann, stored as a three-character ID with two blanks like most of the list.
WaypointList numberedAirports(RecordStore& store, int count) {
  WaypointList list = makeRecordList<Waypoint>(store);
  for (int i = 1; i <= count; ++i) {
    Waypoint w;
    char id[8];
    std::snprintf(id, sizeof id, i < 100 ? "A%02d  " : "A%03d ", i);
    w.ident = id;
    w.north = 1000 * i;
    w.east = -500 * i;
    w.height = i;
    list.push_back(w);
  }
  return list;
}

struct Selected {
  int exitCode = -1;  // -1: chooseAirports returned
  std::vector<Waypoint> records;
};

// Runs the selection screen below the title box with the keys of `script`.
Selected select(ScriptRun& run, const WaypointList& airports) {
  Selected result;
  showTitleBox(run.platform().console);
  try {
    const WaypointList navaidList = chooseAirports(run.platform(), airports);
    result.records.assign(navaidList.begin(), navaidList.end());
  } catch (const ProgramEnd& end) {
    result.exitCode = end.code;
  }
  return result;
}

std::string screenRow(ScriptRun& run, int screenRow) {
  return testing::screenRows(run.machine())[screenRow - 1];
}

// Text of screen row `row` from column `from`, `count` cells (UTF-8 of plain ASCII cells).
std::string cells(ScriptRun& run, int from, int row, int count) {
  std::string text;
  for (int x = from; x < from + count; ++x)
    text += static_cast<char>(run.machine().text.at(x, row).ch);
  return text;
}

std::string repeat(const std::string& item, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += item + "\n";
  return text;
}

struct Keys {
  const char* name;
  std::string script;  // keys of the departure question; the destination takes <Enter>
  const char* departure;
  const char* field;  // what the departure field shows afterwards
};

void PrintTo(const Keys& keys, std::ostream* out) {
  *out << keys.name;
}

class DepartureKeys : public ::testing::TestWithParam<Keys> {};

TEST_P(DepartureKeys, SelectTheExpectedAirport) {
  TempDir dir;
  ScriptRun run(dir, GetParam().script + "\nkey <Enter>\n");
  const WaypointList airports = numberedAirports(run.platform().store, 25);
  const Selected selected = select(run, airports);
  ASSERT_EQ(selected.exitCode, -1);
  ASSERT_EQ(selected.records.size(), 2u);
  EXPECT_EQ(selected.records[0].ident.str(), GetParam().departure);
  EXPECT_EQ(selected.records[1].ident.str(), "A01  ");
  EXPECT_EQ(cells(run, 51, 8, 5), GetParam().field);
}

const Keys departureKeys[] = {
    {"EnterFirstTakesTheFirstAirport", "key <Enter>", "A01  ", "A01  "},
    {"RightSteps", repeat("key <Right>", 3) + "key <Enter>", "A04  ", "A04  "},
    {"LeftAtTheFirstChangesNothing", "key <Left>\nkey <Enter>", "A01  ", "A01  "},
    {"RightAtTheLastChangesNothing",
     repeat("key <C-Right>", 2) + repeat("key <Right>", 5) + "key <Enter>", "A25  ", "A25  "},
    {"CtrlRightFrom20GoesTo25",
     "key <C-Right>\n" + repeat("key <Right>", 9) + "key <C-Right>\nkey <Enter>", "A25  ", "A25  "},
    {"CtrlLeftFrom12GoesTo2", "key <C-Right>\nkey <Right>\nkey <C-Left>\nkey <Enter>", "A02  ",
     "A02  "},
    {"CtrlLeftFrom8GoesTo1", repeat("key <Right>", 7) + "key <C-Left>\nkey <Enter>", "A01  ",
     "A01  "},
    {"TypedLowerCaseIsUpperCased", "line a07", "A07  ", "A07  "},
    {"TypedUpperCase", "line A13", "A13  ", "A13  "},
    {"BackspaceTakesBackTheLastKey", "type A0X\nkey <Backspace>\nline 9", "A09  ", "A09  "},
    {"FirstTypedKeyReplacesTheListId", "key <Right>\nkey <Right>\nline A11", "A11  ", "A11  "},
    // The cursor key puts the list ID into the entry; keys typed after it do not fit.
    {"CursorKeyAfterTypingTakesTheListId", "type Q\nkey <Right>\nline Z", "A02  ", "QZ 2 "},
    {"BackspaceBeforeAnyKeyStaysInTheField", "key <Backspace>\nline a02", "A02  ", "A02  "},
};

INSTANTIATE_TEST_SUITE_P(Selection, DepartureKeys, ::testing::ValuesIn(departureKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelectionScreen, LayoutAndColoursAfterBothAnswers) {
  TempDir dir;
  ScriptRun run(dir, "key <Right>\nkey <Enter>\nline a03\n");
  const WaypointList airports = numberedAirports(run.platform().store, 25);
  ASSERT_EQ(select(run, airports).exitCode, -1);
  const TextScreen& t = run.machine().text;
  // The selection's own window, below the title box.
  const auto rows = testing::screenRows(run.machine());
  std::string dump;
  for (std::size_t row = 5; row < rows.size(); ++row) dump += rows[row] + "\n";
  EXPECT_TRUE(testing::matchesGolden("tests/select/expected/after_selection.txt", dump));

  // The instruction lines are erased in yellow on blue; box, fields and bar stay.
  for (int x = 2; x <= 78; ++x)
    for (int row : {13, 14}) EXPECT_EQ(t.at(x, row), (Cell{' ', 14, 1})) << x << "," << row;
  for (int x = 24; x <= 57; ++x) EXPECT_EQ(t.at(x, 7).bg, 3) << x;
  EXPECT_EQ(t.at(24, 7).fg, 14);
  for (int x = 26; x <= 50; ++x) {
    EXPECT_EQ(t.at(x, 8).fg, 15) << x;
    EXPECT_EQ(t.at(x, 8).bg, 3) << x;
    EXPECT_EQ(t.at(x, 10).fg, 15) << x;
    EXPECT_EQ(t.at(x, 10).bg, 3) << x;
  }
  for (int x = 51; x <= 55; ++x)
    for (int row : {8, 10}) {
      EXPECT_EQ(t.at(x, row).fg, 0) << x << "," << row;
      EXPECT_EQ(t.at(x, row).bg, 7) << x << "," << row;
    }
  for (int x = 1; x <= 32; ++x) EXPECT_EQ(t.at(x, 25).bg, 7) << x;
  EXPECT_EQ(t.at(5, 25).fg, 0);
  EXPECT_EQ(t.at(33, 25).bg, 1);
}

TEST(SelectionScreen, InstructionsStandWhileAsking) {
  TempDir dir;
  ScriptRun run(dir, "");
  const WaypointList airports = numberedAirports(run.platform().store, 3);
  EXPECT_EQ(select(run, airports).exitCode, exitBreak);  // the script ends at the first key
  EXPECT_EQ(cells(run, 10, 13, 64),
            "Choose Airports using the horizontal Cursor and Ctrl-Cursor keys");
  EXPECT_EQ(cells(run, 10, 14, 45), "                or key in the Airport IDs ...");
  EXPECT_EQ(cells(run, 5, 25, 23), "Exit with Ctrl-Break...");
  EXPECT_EQ(cells(run, 26, 8, 30), "Departure Airport ID :   A01  ");
  EXPECT_EQ(run.machine().text.at(24, 7).ch, 218);
  EXPECT_EQ(run.machine().text.at(57, 11).ch, 217);
}

TEST(SelectionScreen, UnknownIdWarnsAndAsksAgainFromTheFirstAirport) {
  TempDir dir;
  ScriptRun run(dir, "key <Right>\nline zz\n");
  const WaypointList airports = numberedAirports(run.platform().store, 25);
  EXPECT_EQ(select(run, airports).exitCode, exitBreak);  // waiting at the repeated question
  const TextScreen& t = run.machine().text;
  EXPECT_EQ(t.bells, 2u);
  EXPECT_EQ(run.backend().pausedMilliseconds(), 2100);
  // The warning row is erased in blue and keeps the field's black text colour.
  for (int x = 1; x <= 79; ++x) EXPECT_EQ(t.at(x, 20), (Cell{' ', 0, 1})) << x;
  EXPECT_EQ(cells(run, 26, 8, 30), "Departure Airport ID :   A01  ");
  EXPECT_EQ(t.at(26, 8).fg, 15);
  EXPECT_EQ(t.at(26, 8).bg, 3);
}

TEST(SelectionScreen, RejectedDestinationKeepsTheDeparture) {
  TempDir dir;
  ScriptRun run(dir, "line a05\nline A5\nline a06\n");
  const WaypointList airports = numberedAirports(run.platform().store, 25);
  const Selected selected = select(run, airports);
  ASSERT_EQ(selected.records.size(), 2u);
  EXPECT_EQ(selected.records[0].ident.str(), "A05  ");
  EXPECT_EQ(selected.records[1].ident.str(), "A06  ");
  EXPECT_EQ(run.machine().text.bells, 2u);
  EXPECT_EQ(cells(run, 51, 8, 5), "A05  ");
}

TEST(SelectionScreen, FiveCharacterIdFillsTheFieldAndLongerEntriesStayInside) {
  TempDir dir;
  ScriptRun run(dir, "line klax1\ntype ABCDEFG\n");
  WaypointList airports = numberedAirports(run.platform().store, 2);
  Waypoint longId;
  longId.ident = "KLAX1";
  airports.push_back(longId);
  EXPECT_EQ(select(run, airports).exitCode, exitBreak);
  const TextScreen& t = run.machine().text;
  EXPECT_EQ(cells(run, 51, 8, 5), "KLAX1");
  EXPECT_EQ(cells(run, 51, 10, 5), "ABCDE");
  EXPECT_EQ(t.at(56, 10), (Cell{' ', 14, 3}));
  EXPECT_EQ(t.at(57, 10), (Cell{179, 14, 3}));
}

TEST(SelectionScreen, CursorKeyAfterTypingNeverWritesOverTheFrame) {
  TempDir dir;
  ScriptRun run(dir, "type ABCD\nkey <Right>\n");
  const WaypointList airports = numberedAirports(run.platform().store, 3);
  EXPECT_EQ(select(run, airports).exitCode, exitBreak);
  EXPECT_EQ(cells(run, 51, 8, 5), "ABCDA");
  EXPECT_EQ(run.machine().text.at(56, 8), (Cell{' ', 14, 3}));
  EXPECT_EQ(run.machine().text.at(57, 8), (Cell{179, 14, 3}));
}

TEST(SelectionResult, CopiesEveryDepartureRecordAndTheLastDestination) {
  TempDir dir;
  ScriptRun run(dir, "line egll\nline lfpg\n");
  WaypointList airports = makeRecordList<Waypoint>(run.platform().store);
  const auto add = [&](const char* id, std::int32_t north, std::int32_t height) {
    Waypoint w;
    w.ident = id;
    w.north = north;
    w.east = -north;
    w.height = height;
    w.variation = 2.5;
    airports.push_back(w);
  };
  add("LFPG ", 1, 10);
  add("EGLL ", 2, 20);
  add("KJFK ", 3, 30);
  add("EGLL ", 4, 40);
  add("LFPG ", 5, 50);
  const Selected selected = select(run, airports);
  ASSERT_EQ(selected.records.size(), 3u);
  EXPECT_EQ(selected.records[0].north, 2);
  EXPECT_EQ(selected.records[1].north, 4);
  EXPECT_EQ(selected.records[2].north, 5);
  EXPECT_EQ(selected.records[2].ident.str(), "LFPG ");
  EXPECT_EQ(selected.records[2].east, -5);
  EXPECT_EQ(selected.records[2].height, 50);
  EXPECT_EQ(selected.records[2].variation, 2.5);
}

TEST(SelectionResult, SameAirportTwiceIsAcceptedHere) {
  TempDir dir;
  ScriptRun run(dir, "key <Enter>\nkey <Enter>\n");
  const WaypointList airports = numberedAirports(run.platform().store, 5);
  const Selected selected = select(run, airports);
  ASSERT_EQ(selected.records.size(), 2u);
  EXPECT_EQ(selected.records[0].ident, selected.records[1].ident);
  EXPECT_EQ(selected.records[0].north, selected.records[1].north);
}

TEST(SelectionResult, ListsBeyond750AirportsAreSelectableToTheEnd) {
  TempDir dir;
  ScriptRun run(dir, repeat("key <C-Right>", 85) + "key <Enter>\nline a790\n");
  const WaypointList airports = numberedAirports(run.platform().store, 800);
  const Selected selected = select(run, airports);
  ASSERT_EQ(selected.records.size(), 2u);
  EXPECT_EQ(selected.records[0].ident.str(), "A800 ");
  EXPECT_EQ(selected.records[1].ident.str(), "A790 ");
}

TEST(SelectionResult, EmptyListRejectsEveryEntry) {
  TempDir dir;
  ScriptRun run(dir, "key <C-Right>\nkey <Enter>\nline A01\n");
  const WaypointList airports = makeRecordList<Waypoint>(run.platform().store);
  EXPECT_EQ(select(run, airports).exitCode, exitBreak);
  EXPECT_EQ(run.machine().text.bells, 4u);
  EXPECT_EQ(cells(run, 51, 8, 5), "     ");
}

// A whole run: the same airport twice is accepted by the selection, and the flight area then
// stops with the no-route screen.
TEST(SelectionRun, SameAirportTwiceEndsWithTheNoRouteStop) {
  TempDir dir;
  dir.write("wayplan.cfg", "x\r\nairports.txt\r\n");
  dir.write("airports.txt",
            "AAA  Alpha Field - 1000 2000 100\r\nBBB  Bravo Field - 1400 2100 200\r\n");
  ScriptRun run(dir, "line aaa\nline aaa\n");
  const RunResult result = run.run();
  EXPECT_EQ(result.exitCode, exitNoRoute);
  EXPECT_EQ(result.note, "wayplan: no route possible: AAA and AAA lie on the same grid point");
  EXPECT_EQ(screenRow(run, 13).substr(9, 61),
            "*** No Route possible between Departure and Destination ! ***");
  EXPECT_EQ(run.machine().text.bells, 1u);
  EXPECT_FALSE(run.machine().graphics);
}

}  // namespace
}  // namespace wayplan
