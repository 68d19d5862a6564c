#include <filesystem>

#include <gtest/gtest.h>

#include "data/records.h"
#include "platform/model/model_surface.h"
#include "platform/program_end.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

constexpr const char* twoAirports =
    "AAA  Alpha Field - 1000 2000 100\n"
    "BBB  Bravo Field - 1400 2100 200\n";

struct StopCase {
  const char* name;
  const char* config;    // nullptr: no wayplan.cfg
  const char* airports;  // nullptr: no airport list
  const char* script;
  int screenRow;
  const char* text;  // expected at the start of that screen row, after leading blanks
  int exitCode;
  unsigned bells;
  long long pausedMs;
  const char* note;  // the line for standard error
  std::size_t storeBudget = RecordStore::classicBudget;
};

std::string stripped(const std::string& row) {
  const auto first = row.find_first_not_of(' ');
  return first == std::string::npos ? "" : row.substr(first);
}

TEST(Stops, EachShowsItsTextRingsAndEnds) {
  const StopCase cases[] = {
      {"configuration missing", nullptr, nullptr, "", 15,
       "** Make sure that the file <wayplan.cfg> is in the current directory! **", exitMissingFile,
       1, 3000,
       "wayplan: wayplan.cfg: cannot open it in the current directory: No such file or "
       "directory"},
      {"airport list missing", "x\nnone.txt\n", nullptr, "", 15,
       "************ File not found ! ************", exitMissingFile, 1, 3000,
       "wayplan: none.txt: cannot open the airport list named in wayplan.cfg: No such file or "
       "directory"},
      {"airport list unnamed", "x\n", nullptr, "", 15, "************ File not found ! ************",
       exitMissingFile, 1, 3000,
       "wayplan: cannot open the airport list named in wayplan.cfg: the name is empty"},
      {"airport list line malformed", "x\nairports.txt\n", "AAA  Alpha Field 1000 2000 100\n",
       "key <Enter>\n", 12, "*** Format Error found in file airports.txt ! ***", exitFormatError, 1,
       0, "wayplan: airports.txt: format error in this line: AAA  Alpha Field 1000 2000 100"},
      {"airport list line with control bytes", "x\nairports.txt\n", "AAA\x1b[2J Field\n",
       "key <Enter>\n", 12, "*** Format Error found in file airports.txt ! ***", exitFormatError, 1,
       0, "wayplan: airports.txt: format error in this line: AAA\\x1b[2J Field"},
      {"scenery file missing", "gone.bgl\nx\nairports.txt\n", twoAirports, "line aaa\nline bbb\n",
       15, "************ File not found ! ************", exitMissingFile, 1, 3000,
       "wayplan: gone.bgl: cannot open the scenery file named in wayplan.cfg: No such file or "
       "directory"},
      {"scenery file a folder", "scenery\nx\nairports.txt\n", twoAirports, "line aaa\nline bbb\n",
       15, "************ File not found ! ************", exitMissingFile, 1, 3000,
       "wayplan: scenery: cannot open the scenery file named in wayplan.cfg: Is a directory"},
      {"departure and destination on one point", "x\nairports.txt\n", twoAirports,
       "line aaa\nline aaa\n", 13, "*** No Route possible between Departure and Destination ! ***",
       exitNoRoute, 1, 3000, "wayplan: no route possible: AAA and AAA lie on the same grid point"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.config) dir.write("wayplan.cfg", c.config);
    if (c.airports) dir.write("airports.txt", c.airports);
    std::filesystem::create_directory(dir.path() / "scenery");
    ScriptRun run(dir, c.script, nullptr, c.storeBudget);
    const RunResult result = run.run();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.note;
    EXPECT_EQ(result.note, c.note);
    EXPECT_EQ(stripped(testing::screenRows(run.machine())[c.screenRow - 1])
                  .substr(0, std::string(c.text).size()),
              c.text);
    EXPECT_EQ(run.machine().text.bells, c.bells);
    EXPECT_EQ(run.backend().pausedMilliseconds(), c.pausedMs);
  }
}

// A navaid record of the scenery at a grid position (coordinates below 16384, so the stored high
// byte is the coordinate's high byte plus 192).
std::string navaidRecord(const char* id, int north, int east) {
  std::string r(23, '\0');
  r[0] = 'P';
  r[1] = '\x90';
  r[2] = '\x13';
  for (int i = 0; i < 3; ++i) r[3 + i] = id[i];
  r[6] = r[7] = ' ';
  r[13] = static_cast<char>(east & 0xFF);
  r[14] = static_cast<char>((east >> 8) + 192);
  r[17] = static_cast<char>(north & 0xFF);
  r[18] = static_cast<char>((north >> 8) + 192);
  return r;
}

TEST(Stops, NoMemoryForTheNavaidsOfTheScan) {
  TempDir dir;
  std::string airports;
  for (char c = 'A'; c <= 'F'; ++c)
    airports +=
        std::string(3, c) + "  Field - " + std::to_string(1000 + 80 * (c - 'A')) + " 2000 0\n";
  dir.write("airports.txt", airports);
  std::string scenery(100, 'z');
  for (int i = 0; i < 7; ++i)
    scenery += navaidRecord(("N" + std::to_string(i) + "X").c_str(), 1100 + 10 * i, 2000);
  dir.write("area.bgl", scenery);
  dir.write("wayplan.cfg", "area.bgl\nx\nairports.txt\n");
  // Room for the six airports and the two selected ones, no more: the scan runs out of records.
  RecordStore probe;
  WaypointList one = makeRecordList<Waypoint>(probe);
  appendRecord(one, Waypoint{});
  ScriptRun run(dir, "line aaa\nline fff\n", nullptr, 8 * probe.usedBytes());
  const RunResult result = run.run();
  EXPECT_EQ(result.exitCode, exitNoMemory);
  EXPECT_EQ(result.note,
            "wayplan: not enough memory: the " + std::to_string(8 * probe.usedBytes()) +
                " bytes for the route's records are used up; start again with fewer nodes");
  EXPECT_EQ(testing::screenRows(run.machine())[9].substr(7, 64),
            "Not enough Memory - start again and do not use as many nodes ...");
  EXPECT_EQ(run.backend().pausedMilliseconds(), 3000);
}

TEST(Stops, GraphicsRegistrationRefusalEndsWithExitCode1) {
  TempDir dir;
  ModelSurface::FontRefusal refusal;
  ScriptRun run(dir, "");
  const RunResult result = run.run();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.note.rfind("wayplan: cannot register the graphics font Small: ", 0), 0u)
      << result.note;
  const std::string row = testing::screenRows(run.machine())[5];
  EXPECT_EQ(row.substr(0, 7), "Small: ");
  EXPECT_EQ(run.machine().mouse.calls, 0u);  // registration comes before the mouse reset
}

TEST(Stops, NoRouteFoundWhileAMapIsShownIsSeenInTextMode) {
  TempDir dir;
  ScriptRun run(dir, "");
  Platform& platform = run.platform();
  showTitleBox(platform.console);
  platform.surface.enterGraphics();
  EXPECT_THROW(stopNoRoute(platform), ProgramEnd);
  EXPECT_FALSE(run.machine().graphics);
  EXPECT_EQ(testing::screenRows(run.machine())[12].substr(9, 61),
            "*** No Route possible between Departure and Destination ! ***");
}

TEST(Stops, WithoutAMouseTheResetIsTheOnlyMouseCall) {
  TempDir dir;
  ScriptRun run(dir, "");
  run.run();
  EXPECT_EQ(run.machine().mouse.calls, 1u);
}

}  // namespace
}  // namespace wayplan
