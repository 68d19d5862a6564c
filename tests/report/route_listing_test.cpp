#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_fixture.h"
#include "report/route_listing.h"
#include "support/golden.h"

namespace wayplan {
namespace {

using testing::matchesGolden;
using testing::RoutePoint;
using testing::ScriptRun;
using testing::splitCrlf;
using testing::TempDir;

// Aldmoor to Covehaven over 20 navaids: 22 rows, so the screen pauses once in the table.
std::vector<RoutePoint> longRoute() {
  return {
      {"J5", "XALD ", 0.0, 153, 333, 8, 0, 17045, 21632, 429},
      {"J5", "ADM  ", 116.8, 210, 30, 40, 130, 16990, 21640, 350},
      {"V27", "OLV  ", 113.4, 163, 343, 42, 40, 16800, 21420, 200},
      {"V165", "UBG  ", 117.4, 143, 323, 40, 130, 16500, 21410, 200},
      {"V165", "BTK  ", 116.6, 161, 341, 0, 130, 16230, 21500, 250},
      {"", "LTJ  ", 113.9, 202, 23, 42, 40, 16227, 21500, 0},
      {"V23", "IPT  ", 110.4, 165, 345, 56, 40, 16000, 21300, 20},
      {"V23", "EUG  ", 112.9, 165, 345, 56, 130, 15600, 21280, 364},
      {"V23", "RBG  ", 108.2, 156, 336, 56, 130, 15200, 21260, 2000},
      {"V23", "OED  ", 116.6, 189, 10, 47, 130, 14800, 21300, 1300},
      {"J501", "FJS  ", 109.6, 169, 349, 70, 40, 14500, 21150, 4000},
      {"J501", "RDD  ", 108.4, 155, 335, 42, 130, 14000, 21100, 500},
      {"J501", "RBL  ", 115.7, 161, 341, 42, 130, 13700, 21140, 300},
      {"V25", "MXW  ", 110.0, 223, 44, 27, 40, 13400, 21150, 100},
      {"V25", "ENI  ", 112.3, 158, 338, 28, 130, 13300, 20980, 2000},
      {"V107", "STS  ", 113.0, 153, 333, 21, 40, 13100, 21000, 100},
      {"V108AB", "SGD  ", 112.1, 154, 334, 24, 40, 12950, 21030, 0},
      {"V334", "OAK  ", 116.8, 150, 330, 11, 130, 12780, 21060, 0},
      {"", "SFO  ", 115.8, 303, 123, 28, 130, 12700, 21080, 0},
      {"V27", "PYE  ", 113.7, 142, 322, 37, 130, 12850, 20950, 1400},
      {"", "OSI  ", 113.9, 29, 209, 12, 40, 12600, 21050, 2600},
      {"", "XCOV ", 0.0, 0, 0, 0, 0, 12660, 21110, 13},
  };
}
constexpr std::int32_t longRouteTotal = 729;

// Covehaven's runways: one station without a direction in the scenery.
std::vector<IlsStation> covehavenStations() {
  return {testing::ils("ICOV ", 109.55, 281.0, 3.0, 'Y', 12662, 21118),
          testing::ils("IGWQ ", 111.7, 9999.0, -2.5, 'N', 12655, 21105),
          testing::ils("ISIA ", 109.3, 190.25, 2.85, 'Y', 12671, 21109)};
}

struct Listing {
  std::string lst, log;
};

// Writes the listing over `script` and checks that exactly the script's keys were read.
Listing runListing(const TempDir& dir, const std::string& script,
                   const std::vector<RoutePoint>& points, const std::vector<IlsStation>& stations,
                   std::int32_t total) {
  ScriptRun run(dir, script);
  const WaypointList route = testing::makeRoute(run.platform().store, points);
  const IlsList ils = testing::makeIls(run.platform().store, stations);
  writeRouteListing(run.platform(), ils, route, total);
  EXPECT_EQ(run.backend().eventsLeft(), 0u) << "keys left unread";
  return {dir.read("wayplan.lst"), dir.read("wayplan.log")};
}

TEST(RouteListing, LongRouteWithMarkedIlsStation) {
  TempDir dir;
  const Listing out = runListing(dir, "dump table\nkey a\nkey <Enter>\ndump end\nkey <Space>\n",
                                 longRoute(), covehavenStations(), longRouteTotal);
  EXPECT_TRUE(matchesGolden("tests/golden/report/long_route.lst", out.lst));
  EXPECT_EQ(out.log, out.lst) << "a fresh log holds the same report";
  EXPECT_TRUE(
      matchesGolden("tests/golden/report/long_route_table_pause.txt", dir.read("table.txt")));
  EXPECT_TRUE(matchesGolden("tests/golden/report/long_route_end_pause.txt", dir.read("end.txt")));
}

TEST(RouteListing, ShortRouteWithoutIlsStations) {
  TempDir dir;
  const Listing out = runListing(dir, "clock 2009-12-31 23:59\nkey x\nkey y\n",
                                 testing::aldmoorToBecksund(), {}, 119);
  EXPECT_TRUE(matchesGolden("tests/golden/report/direct_route_no_ils.lst", out.lst));
  EXPECT_EQ(out.log, out.lst);
}

TEST(RouteListing, CellsFollowTheColumnRules) {
  TempDir dir;
  const Listing out =
      runListing(dir, "key a\nkey b\n",
                 {{"V108ABC", "XALD ", 0.0, 5, 185, 12, 0, -2147483647, -21632, -20},
                  {"", "LTJ  ", 113.9, 45, 228, 0, 40, 123456789, 1234567890, 32767},
                  {"J5", "#", 0.0, 0, 0, 0, 0, 0, 0, 0}},
                 {}, 12);
  const auto lines = splitCrlf(out.lst);
  ASSERT_GE(lines.size(), 10u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"title of 33 characters", "                       Route Information from XALD  to #"},
      {"heading", " Airway:  Nav-Aid:   Freq.:  Radial: Distance: Range:  North:   East: Height:"},
      {"airport with its radials under 100 and a north cut to 9",
       "  V108AB     XALD              5/185        12       -21474836  -21632     -20"},
      {"navaid with leg distance 0 and wide coordinates",
       "             LTJ     113.90   45/228               40123456789123456789   32767"},
      {"last point",
       "      J5         #                                          0       0       0"},
      {"total", "                     Total Distance:        12"},
  };
  EXPECT_EQ(lines[1], expected[0].second) << expected[0].first;
  EXPECT_EQ(lines[3], expected[1].second) << expected[1].first;
  EXPECT_EQ(lines[5], expected[2].second) << expected[2].first;
  EXPECT_EQ(lines[6], expected[3].second) << expected[3].first;
  EXPECT_EQ(lines[7], expected[4].second) << expected[4].first;
  EXPECT_EQ(lines[9], expected[5].second) << expected[5].first;
  EXPECT_EQ(lines[3].size(), 77u);
}

TEST(RouteListing, FootnoteOnceHoweverManyStationsAreMarked) {
  TempDir dir;
  const Listing out = runListing(dir, "key a\nkey b\n", testing::aldmoorToBecksund(),
                                 {testing::ils("IBEC ", 111.3, 9999.0, 3.0, 'Y', 16190, 21530),
                                  testing::ils("IPO  ", 109.9, 1000.0, -3.04, 'N', 16196, 21540),
                                  testing::ils("IPQ  ", 110.1, 999.9, 2.5, 'N', 16196, 21540)},
                                 119);
  const auto lines = splitCrlf(out.lst);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[11], "                     ILS-Navaids at XBEC :");
  EXPECT_EQ(lines[15],
            " IBEC     111.30       *)          3.0     Y      28       16190       21530");
  EXPECT_EQ(lines[16],
            " IPO      109.90       *)         -3.0     N      28       16196       21540");
  EXPECT_EQ(lines[17],
            " IPQ      110.10       999.9       2.5     N      28       16196       21540");
  EXPECT_EQ(lines[18], "");
  EXPECT_EQ(lines[19], "  *): For direction, run TERRAMAP");
  EXPECT_EQ(lines[20], "");
  for (int i = 15; i <= 17; ++i) EXPECT_EQ(lines[i].size(), 76u) << i;
}

struct PauseCase {
  const char* name;
  std::size_t points;
  int keys;  // pauses inside the table, after the total and at the end
};

class ListingPauses : public ::testing::TestWithParam<PauseCase> {};

TEST_P(ListingPauses, StopBeforeEvery21stRow) {
  const PauseCase& c = GetParam();
  TempDir dir;
  std::vector<RoutePoint> points;
  for (std::size_t i = 0; i < c.points; ++i)
    points.push_back({"", "ABC  ", 116.0, 1, 2, 3, 4, 5, 6, 7});
  std::string script;
  for (int i = 0; i < c.keys; ++i) script += "key k\n";
  const Listing out = runListing(dir, script, points, {}, 0);
  EXPECT_EQ(splitCrlf(out.lst).size(), c.points + 14) << "the files are not paged";
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingPauses,
                         ::testing::Values(PauseCase{"OnePoint", 1, 2},
                                           PauseCase{"TwentyPoints", 20, 2},
                                           PauseCase{"TwentyOnePoints", 21, 3},
                                           PauseCase{"FortyPoints", 40, 3},
                                           PauseCase{"FortyOnePoints", 41, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RouteListing, SpecialKeyAtAPauseIsOneKeyRead) {
  TempDir dir;
  ScriptRun run(dir, "key <PgDn>\nkey b\n");
  const WaypointList route = testing::makeRoute(run.platform().store, testing::aldmoorToBecksund());
  const IlsList ils = testing::makeIls(run.platform().store, {});
  writeRouteListing(run.platform(), ils, route, 119);
  EXPECT_EQ(run.backend().eventsLeft(), 1u) << "the second pause took the scan code";
  EXPECT_EQ(run.platform().console.readKey(), 'b');
}

TEST(RouteListing, BreakAtAPauseKeepsWhatWasWritten) {
  TempDir dir;
  {
    ScriptRun run(dir, "key <Break>\n");
    const WaypointList route = testing::makeRoute(run.platform().store, longRoute());
    const IlsList ils = testing::makeIls(run.platform().store, covehavenStations());
    try {
      writeRouteListing(run.platform(), ils, route, longRouteTotal);
      FAIL() << "Ctrl-Break did not end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, exitBreak);
    }
  }
  const auto lines = splitCrlf(dir.read("wayplan.lst"));
  ASSERT_EQ(lines.size(), 25u) << "up to the 20th row, where the screen paused";
  EXPECT_EQ(lines[24].substr(0, 20), "     V27     PYE    ");
  EXPECT_EQ(dir.read("wayplan.log"), dir.read("wayplan.lst"));
}

TEST(RouteListing, LogGrowsRunAfterRunWhileTheListingIsReplaced) {
  TempDir dir;
  const std::string earlier = "report of an older run without a line end";
  dir.write("wayplan.log", earlier);
  const Listing first = runListing(dir, "key a\nkey b\n", testing::aldmoorToBecksund(), {}, 119);
  const Listing second = runListing(dir, "clock 2001-03-08 17:45\nkey a\nkey b\nkey c\n",
                                    longRoute(), covehavenStations(), longRouteTotal);
  // A log that does not end with a line end holds a cut record: the next one starts on a line
  // of its own instead of being glued to it.
  EXPECT_TRUE(
      matchesGolden("tests/golden/report/two_runs.log", second.log.substr(earlier.size() + 2)));
  EXPECT_EQ(second.log, earlier + "\r\n" + first.lst + second.lst);
  EXPECT_EQ(second.lst.substr(0, 19), "08/03/2001, 17:45\r\n");
}

struct FileFault {
  const char* name;
  bool fullDisk;
  std::size_t room;  // bytes the full disk still takes
  int code;
};

class ListingFileFault : public ::testing::TestWithParam<FileFault> {};

TEST_P(ListingFileFault, EndsWithTheFaultAndKeepsTheLog) {
  const FileFault& c = GetParam();
  TempDir dir;
  const std::string oldLog = "01/01/2000, 10:00\r\nan earlier report\r\n";
  const std::string oldListing = "the listing a user saved\r\n";
  dir.write("wayplan.log", oldLog);
  dir.write("wayplan.lst", oldListing);
  PosixFiles disk(dir.path().string());
  testing::FullDiskFiles full(disk, c.room);
  testing::ReadOnlyFiles readOnly(disk, "wayplan.log");
  ScriptRun run(dir, "key a\nkey b\nkey c\n", c.fullDisk ? static_cast<Files*>(&full) : &readOnly);
  const WaypointList route = testing::makeRoute(run.platform().store, longRoute());
  const IlsList ils = testing::makeIls(run.platform().store, covehavenStations());
  try {
    writeRouteListing(run.platform(), ils, route, longRouteTotal);
    FAIL() << "the listing was reported as written";
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, c.code);
  }
  const std::string log = dir.read("wayplan.log");
  EXPECT_EQ(log.substr(0, oldLog.size()), oldLog) << "the log lost bytes it had";
  if (c.room == 0) {
    EXPECT_EQ(log, oldLog);
  }
  if (!c.fullDisk) {
    EXPECT_EQ(dir.read("wayplan.lst"), oldListing) << "the saved listing was replaced";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingFileFault,
                         ::testing::Values(FileFault{"ReadOnlyLog", false, 0, EACCES},
                                           FileFault{"DiskFull", true, 0, ENOSPC},
                                           FileFault{"DiskFullInTheTable", true, 700, ENOSPC},
                                           FileFault{"DiskFullInTheIlsTable", true, 3600, ENOSPC}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RouteListing, ReadOnlyLogFileOnDisk) {
  TempDir dir;
  const std::string oldLog = "an earlier report\r\n";
  dir.write("wayplan.log", oldLog);
  ::chmod((dir.path() / "wayplan.log").c_str(), 0444);
  if (::access((dir.path() / "wayplan.log").c_str(), W_OK) == 0)
    GTEST_SKIP() << "this user may write read-only files";
  ScriptRun run(dir, "key a\nkey b\n");
  const WaypointList route = testing::makeRoute(run.platform().store, testing::aldmoorToBecksund());
  const IlsList ils = testing::makeIls(run.platform().store, {});
  try {
    writeRouteListing(run.platform(), ils, route, 119);
    FAIL() << "the listing was reported as written";
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, EACCES);
    EXPECT_NE(fault.what.find("wayplan.log"), std::string::npos);
  }
  EXPECT_EQ(dir.read("wayplan.log"), oldLog);
}

}  // namespace
}  // namespace wayplan

namespace wayplan {
namespace {

std::string demoScript() {
  std::ifstream in(testing::sourceDir() / "tests/replay/demo_estimate_levels/script");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProgramFault {
  const char* name;
  bool readOnlyLog;
  std::size_t room;  // bytes the disk still takes when the log is writable
  int code;
  bool logUnchanged;
  const char* logHolds;  // where the run stopped
};

class DemoRunFileFault : public ::testing::TestWithParam<ProgramFault> {};

// The whole demo run: a log that cannot be written ends it with the run-time report and the
// error number, and the log keeps every byte it had.
TEST_P(DemoRunFileFault, EndsWithTheRunTimeReport) {
  const ProgramFault& c = GetParam();
  TempDir dir;
  dir.copyFrom(testing::sourceDir() / "examples/demo");
  const std::string oldLog = "01/01/2000, 10:00\r\nan earlier report\r\n";
  const std::string oldListing = "the listing a user saved\r\n";
  dir.write("wayplan.log", oldLog);
  dir.write("wayplan.lst", oldListing);
  PosixFiles disk(dir.path().string());
  testing::FaultyFiles files(disk);
  if (c.readOnlyLog)
    files.failWrite("wayplan.log", EACCES);
  else
    files.limitDisk(c.room);
  ScriptRun run(dir, demoScript(), &files);
  const RunResult result = run.run();
  EXPECT_EQ(result.exitCode, c.code);
  EXPECT_EQ(result.note.rfind("wayplan: run-time error " + std::to_string(c.code) + ": ", 0), 0u)
      << result.note;
  const std::string log = dir.read("wayplan.log");
  EXPECT_EQ(log.substr(0, oldLog.size()), oldLog);
  if (c.logUnchanged) {
    EXPECT_EQ(log, oldLog);
  }
  EXPECT_NE(log.find(c.logHolds), std::string::npos);
  if (c.readOnlyLog) {
    EXPECT_EQ(dir.read("wayplan.lst"), oldListing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoRunFileFault,
    ::testing::Values(ProgramFault{"ReadOnlyLog", true, 0, EACCES, true, "earlier"},
                      ProgramFault{"FullDisk", false, 0, ENOSPC, true, "earlier"},
                      ProgramFault{"DiskFullInTheListing", false, 1500, ENOSPC, false, "V3R"},
                      ProgramFault{"DiskFullInTheEstimate", false, 4000, ENOSPC, false,
                                   "Estimate Fuel and Time from XKAL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wayplan
