#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fuel/fuel_estimate.h"
#include "report/report_fixture.h"
#include "report/route_listing.h"
#include "screens/text_screens.h"
#include "support/golden.h"

namespace wayplan {
namespace {

using testing::matchesGolden;
using testing::RoutePoint;
using testing::ScriptRun;
using testing::splitCrlf;
using testing::TempDir;

// Aldmoor (429 ft) to Becksund (30 ft) direct: 96 nm at least at level 100, 169 at level 240.
using testing::aldmoorToBecksund;

// Aldmoor to Covehaven over four navaids, 612 nm.
const std::vector<RoutePoint> aldmoorToCovehaven = {
    {"J5", "XALD ", 0.0, 163, 343, 165, 0, 17045, 21632, 429},
    {"J5", "OLV  ", 113.4, 170, 350, 160, 40, 15860, 21480, 200},
    {"V23", "EUG  ", 112.9, 172, 352, 150, 130, 14710, 21330, 364},
    {"J501", "RDD  ", 108.4, 165, 345, 137, 130, 13640, 21150, 500},
    {"", "XCOV ", 0.0, 0, 0, 0, 0, 12660, 21110, 13},
};
constexpr std::int32_t aldmoorToCovehavenTotal = 612;

struct Outcome {
  std::string lst, log;
  std::vector<std::string> screen;
  std::uint64_t bells = 0;
  long long pausedMs = 0;
};

Outcome runEstimate(const TempDir& dir, const std::string& script,
                    const std::vector<RoutePoint>& points, std::int32_t total) {
  ScriptRun run(dir, script);
  run.platform().console.setWindow(1, 1, 80, 25);
  const WaypointList route = testing::makeRoute(run.platform().store, points);
  fuelEstimate(run.platform(), route, total);
  EXPECT_EQ(run.backend().eventsLeft(), 0u) << "keys left unread";
  return {dir.read("wayplan.lst"), dir.read("wayplan.log"), testing::screenRows(run.machine()),
          run.machine().text.bells, run.backend().pausedMilliseconds()};
}

// The block's heading lines: the aircraft line and the distance line.
std::pair<std::string, std::string> headings(const std::string& lst) {
  const auto lines = splitCrlf(lst);
  EXPECT_GE(lines.size(), 7u);
  if (lines.size() < 7) return {};
  return {lines[5], lines[6]};
}

std::string trimmed(const std::string& text) {
  return text.substr(text.find_first_not_of(' '));
}

TEST(FuelEstimate, FourEmptyAnswersTakeTheDefaults) {
  TempDir dir;
  const Outcome out = runEstimate(dir, "line\nline\nline\nline\nkey <Enter>\n", aldmoorToCovehaven,
                                  aldmoorToCovehavenTotal);
  const auto [aircraft, distance] = headings(out.lst);
  EXPECT_EQ(aircraft,
            "   Aircraft: 737,   Payload: 20000,   Speed: 420 = 0.69 M,   Flight Level: 240");
  EXPECT_EQ(distance, "                  Total Distance: 612,   Departure Time: 00:00");
  EXPECT_EQ(out.log, out.lst);
  const auto lines = splitCrlf(out.lst);
  ASSERT_EQ(lines.size(), 23u) << "one block of 21 lines, an empty line and the stars";
  EXPECT_EQ(lines[20], std::string(80, '-'));
  EXPECT_EQ(lines[21], "");
  EXPECT_EQ(lines[22], std::string(80, '*'));
}

struct DialogueCase {
  const char* name;
  std::vector<std::string> answers;  // every line typed, rejected ones included
  const char* aircraftLine;          // the heading line without its centring blanks
  const char* departureTime;
  const char* takeoffClock;
};

class EstimateDialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(EstimateDialogue, AcceptsOrAsksAgain) {
  const DialogueCase& c = GetParam();
  TempDir dir;
  std::string script;
  for (const std::string& answer : c.answers) script += "line " + answer + "\n";
  script += "key <Enter>\n";
  const Outcome out = runEstimate(dir, script, aldmoorToCovehaven, aldmoorToCovehavenTotal);
  const auto [aircraft, distance] = headings(out.lst);
  EXPECT_EQ(trimmed(aircraft), c.aircraftLine);
  EXPECT_EQ(distance.substr(distance.find("Departure Time: ") + 16), c.departureTime);
  const auto lines = splitCrlf(out.lst);
  ASSERT_EQ(lines.size(), 23u) << "rejected answers write nothing";
  EXPECT_EQ(trimmed(lines[10]).substr(0, 8), "Takeoff:");
  EXPECT_EQ(lines[10].substr(55),
            std::string(20 - std::string(c.takeoffClock).size(), ' ') + c.takeoffClock);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EstimateDialogue,
    ::testing::Values(
        DialogueCase{"OneDigitHourIsWidened",
                     {"", "", "9:30", ""},
                     "Aircraft: 737,   Payload: 20000,   Speed: 420 = 0.69 M,   Flight Level: 240",
                     "09:30",
                     "9:32"},
        DialogueCase{"BadTimesAreAskedAgain",
                     {"", "", "24:00", "12:60", "12", "ab:cd", "-1:30", ":30", "7:", "23:59", ""},
                     "Aircraft: 737,   Payload: 20000,   Speed: 420 = 0.69 M,   Flight Level: 240",
                     "23:59",
                     "0:01"},
        DialogueCase{"TimeWithoutColonIsShownAsTyped",
                     {"", "", "1230", ""},
                     "Aircraft: 737,   Payload: 20000,   Speed: 420 = 0.69 M,   Flight Level: 240",
                     "1230",
                     "12:02"},
        DialogueCase{"AircraftMustMatchExactly",
                     {"737 ", "B737", " 747", "a320", "747", "", "", ""},
                     "Aircraft: 747,   Payload: 100000,   Speed: 420 = 0.69 M,   Flight Level: 240",
                     "00:00",
                     "0:02"},
        DialogueCase{"PayloadMustBeAnInteger",
                     {"320", "abc", "12 ", "-", "4e4", " -500", "", ""},
                     "Aircraft: 320,   Payload:  -500,   Speed: 420 = 0.69 M,   Flight Level: 240",
                     "00:00",
                     "0:02"},
        DialogueCase{"PayloadWithSign",
                     {"767", "+80000", "", ""},
                     "Aircraft: 767,   Payload: +80000,   Speed: 420 = 0.69 M,   Flight Level: 240",
                     "00:00",
                     "0:02"},
        DialogueCase{"LevelsOutOfRangeAreAskedAgain",
                     {"", "", "", "99", "351", "abc", "2 50", "-240", "0350"},
                     "Aircraft: 737,   Payload: 20000,   Speed: 420 = 0.73 M,   Flight Level: 350",
                     "00:00",
                     "0:02"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FuelEstimate, PromptsStandWhereTheyAreAnsweredAgain) {
  TempDir dir;
  ScriptRun run(dir,
                "line 73\nline\ntype 5000\ndump payload\nkey <Enter>\nline 7:5\nline\nkey x\n");
  run.platform().console.setWindow(1, 1, 80, 25);
  const WaypointList route = testing::makeRoute(run.platform().store, aldmoorToCovehaven);
  fuelEstimate(run.platform(), route, aldmoorToCovehavenTotal);
  const std::string dump = dir.read("payload.txt");
  EXPECT_TRUE(matchesGolden("tests/golden/report/estimate_dialogue.txt", dump));
}

TEST(FuelEstimate, SeveralLevelsWithPageUpAndPageDown) {
  TempDir dir;
  ScriptRun run(dir,
                "key a\nkey b\nline 747\nline 120000\nline 6:45\nline 245\n"
                "key <PgUp>\nkey <PgDn>\nkey <PgDn>\ndump estimate\nkey <Enter>\n");
  const WaypointList route = testing::makeRoute(run.platform().store, aldmoorToCovehaven);
  const IlsList ils = testing::makeIls(
      run.platform().store, {testing::ils("ICOV ", 109.55, 281.0, 3.0, 'Y', 12662, 21118)});
  writeRouteListing(run.platform(), ils, route, aldmoorToCovehavenTotal);
  fuelEstimate(run.platform(), route, aldmoorToCovehavenTotal);
  EXPECT_EQ(run.backend().eventsLeft(), 0u);
  const std::string lst = dir.read("wayplan.lst");
  EXPECT_TRUE(matchesGolden("tests/golden/report/estimate_levels.lst", lst));
  EXPECT_EQ(dir.read("wayplan.log"), lst);
  EXPECT_TRUE(
      matchesGolden("tests/golden/report/estimate_levels_screen.txt", dir.read("estimate.txt")));
}

struct StepCase {
  const char* name;
  const char* level;
  std::vector<const char*> keys;
  std::vector<int> blocks;  // flight level of every block written
};

class FlightLevelKeys : public ::testing::TestWithParam<StepCase> {};

TEST_P(FlightLevelKeys, StepWithinTheRange) {
  const StepCase& c = GetParam();
  TempDir dir;
  std::string script = std::string("line\nline\nline\nline ") + c.level + "\n";
  for (const char* key : c.keys) script += std::string("key ") + key + "\n";
  const Outcome out = runEstimate(dir, script, aldmoorToCovehaven, aldmoorToCovehavenTotal);
  std::vector<int> blocks;
  for (const std::string& line : splitCrlf(out.lst)) {
    const std::size_t at = line.find("Flight Level: ");
    if (at != std::string::npos) blocks.push_back(std::stoi(line.substr(at + 14)));
  }
  EXPECT_EQ(blocks, c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlightLevelKeys,
    ::testing::Values(StepCase{"UpAndDownFrom245",
                               "245",
                               {"<PgUp>", "<PgDn>", "<PgDn>", "<Enter>"},
                               {245, 255, 245, 235}},
                      StepCase{"NothingAbove345", "345", {"<PgUp>", "<PgDn>", "q"}, {345, 335}},
                      StepCase{"NothingAbove350", "350", {"<PgUp>", "<Enter>"}, {350}},
                      StepCase{
                          "NothingBelow105", "105", {"<PgDn>", "<PgUp>", "<Space>"}, {105, 115}},
                      StepCase{"NothingBelow100", "100", {"<PgDn>", "<Esc>"}, {100}},
                      StepCase{"OtherSpecialKeysWait",
                               "240",
                               {"<Up>", "<Down>", "<F1>", "<Home>", "<C-Left>", "<PgDn>", "x"},
                               {240, 230}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FuelEstimate, LevelTooHighAsksForTheLevelAgain) {
  TempDir dir;
  // 119 nm: level 240 needs 169, level 140 needs 118, level 150 needs 123.
  const Outcome out =
      runEstimate(dir, "line\nline\nline\nline\nline 140\nkey <PgUp>\nline 130\nkey <Enter>\n",
                  aldmoorToBecksund(), 119);
  std::vector<std::string> levels;
  for (const std::string& line : splitCrlf(out.lst))
    if (line.find("Flight Level: ") != std::string::npos)
      levels.push_back(line.substr(line.size() - 3));
  EXPECT_EQ(levels, (std::vector<std::string>{"140", "130"}));
  EXPECT_EQ(out.bells, 2u);
  EXPECT_EQ(out.pausedMs, 6000);
}

TEST(FuelEstimate, RouteAsLongAsTheMinimumIsTooShort) {
  struct Case {
    const char* name;
    const char* level;
    std::int32_t total;
    bool tooShortScreen;  // else the too-high warning and the level question again
  };
  const Case cases[] = {{"AtLevel100", "100", 96, true}, {"AtLevel240", "240", 169, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string before = "the listing of this run\r\n";
    dir.write("wayplan.lst", before);
    dir.write("wayplan.log", before);
    const std::string script = std::string("line\nline\nline\nline ") + c.level + "\n" +
                               (c.tooShortScreen ? "" : "line 100\nkey <Enter>\n");
    ScriptRun run(dir, script);
    run.platform().console.setWindow(1, 1, 80, 25);
    const WaypointList route = testing::makeRoute(run.platform().store, aldmoorToBecksund());
    fuelEstimate(run.platform(), route, c.total);
    EXPECT_EQ(run.backend().eventsLeft(), 0u);
    EXPECT_EQ(run.machine().text.bells, 1u);
    EXPECT_EQ(run.backend().pausedMilliseconds(), 3000);
    if (c.tooShortScreen) {
      EXPECT_EQ(dir.read("wayplan.lst"), before);
      EXPECT_EQ(dir.read("wayplan.log"), before);
    } else {
      EXPECT_EQ(splitCrlf(dir.read("wayplan.lst")).size(), 24u) << "one block at level 100";
    }
  }
}

// Forwards to the model console and keeps the screen as it stands at every pause.
class PauseCapture : public Console {
 public:
  PauseCapture(Console& inner, const Machine& machine) : inner_(inner), machine_(machine) {}
  void setWindow(int x1, int y1, int x2, int y2) override { inner_.setWindow(x1, y1, x2, y2); }
  void clearWindow() override { inner_.clearWindow(); }
  void gotoXY(int column, int row) override { inner_.gotoXY(column, row); }
  int whereX() const override { return inner_.whereX(); }
  int whereY() const override { return inner_.whereY(); }
  void setTextColor(int color) override { inner_.setTextColor(color); }
  void setTextBackground(int color) override { inner_.setTextBackground(color); }
  void write(std::string_view text) override { inner_.write(text); }
  void writeVerbatim(std::string_view text) override { inner_.writeVerbatim(text); }
  void writeLine() override { inner_.writeLine(); }
  int readKey() override { return inner_.readKey(); }
  std::string readLine(std::size_t capacity) override { return inner_.readLine(capacity); }
  void delay(int milliseconds) override {
    screens.push_back(testing::screenRows(machine_));
    inner_.delay(milliseconds);
  }
  std::vector<std::vector<std::string>> screens;

 private:
  Console& inner_;
  const Machine& machine_;
};

TEST(FuelEstimate, WarningScreens) {
  TempDir dir;
  ScriptRun run(dir, "line\nline\nline\nline 240\nline 100\n");
  PauseCapture console(run.platform().console, run.machine());
  Platform& platform = run.platform();
  Platform captured{console,        platform.surface, platform.mouse, platform.files,
                    platform.clock, platform.printer, platform.store, platform.overlay};
  console.setWindow(1, 1, 80, 25);
  const WaypointList route = testing::makeRoute(run.platform().store, aldmoorToBecksund());
  fuelEstimate(captured, route, 96);
  ASSERT_EQ(console.screens.size(), 2u);
  const auto padded = [](std::string text) { return text + std::string(80 - text.size(), ' '); };
  EXPECT_EQ(console.screens[0][9],
            padded("    Flight Level too high for given distance - please reduce it!"));
  EXPECT_EQ(console.screens[1][9],
            padded("              *** Distance too short for High Altitude Flight - ***"));
  EXPECT_EQ(console.screens[1][10],
            padded("                      *** No Fuel Estimate possible ! ***"));
  EXPECT_EQ(testing::screenRows(run.machine())[9], std::string(80, ' ')) << "cleared afterwards";
  EXPECT_EQ(run.machine().text.bells, 2u);
}

TEST(FuelEstimate, RouteWithoutALegIsTooShortAtAnyLevel) {
  TempDir dir;
  // Heights so high that the minimum distance is below zero: the check alone would pass.
  const Outcome out = runEstimate(dir, "line\nline\nline\nline 240\n",
                                  {{"", "#", 0.0, 0, 0, 0, 0, 0, 0, 20000}}, 0);
  EXPECT_EQ(out.lst, "");
  EXPECT_EQ(out.bells, 1u);
  EXPECT_EQ(out.pausedMs, 3000);
}

TEST(FuelEstimate, FullDiskKeepsTheLog) {
  TempDir dir;
  const std::string before = "earlier runs\r\n";
  dir.write("wayplan.log", before);
  PosixFiles disk(dir.path().string());
  testing::FullDiskFiles full(disk, 600);
  ScriptRun run(dir, "line\nline\nline\nline\nkey <Enter>\n", &full);
  run.platform().console.setWindow(1, 1, 80, 25);
  const WaypointList route = testing::makeRoute(run.platform().store, aldmoorToCovehaven);
  try {
    fuelEstimate(run.platform(), route, aldmoorToCovehavenTotal);
    FAIL() << "the estimate was reported as written";
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, ENOSPC);
  }
  EXPECT_EQ(dir.read("wayplan.log").substr(0, before.size()), before);
}

}  // namespace
}  // namespace wayplan
