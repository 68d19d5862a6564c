#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "host/system_services.h"
#include "platform/program_end.h"
#include "screens/text_screens.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

std::string screenRow(const Machine& m, int y) {
  return testing::screenRows(m)[y - 1];
}

TEST(FuelQuestion, AnswersAndWhatTheyMean) {
  const struct {
    const char* name;
    const char* script;
    bool runs;
  } cases[] = {
      {"empty keeps the Y", "line\n", true},
      {"n", "line n\n", false},
      {"N", "line N\n", false},
      {"word starting with n", "line nope\n", false},
      {"y", "line y\n", true},
      {"other", "line x\n", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ScriptRun run(dir, c.script);
    Console& console = run.platform().console;
    console.setWindow(1, 1, 80, 25);
    console.gotoXY(1, 22);
    EXPECT_EQ(askFuelQuestion(console), c.runs) << c.name;
    const std::string row = screenRow(run.machine(), 22);
    EXPECT_EQ(row.substr(4, 33).substr(0, 32), "Calculate Fuel Estimate (Y/N)?  ") << c.name;
  }
}

TEST(FuelQuestion, TheAnswerIsTypedOverTheShownY) {
  TempDir dir;
  ScriptRun run(dir, "line n\n");
  Console& console = run.platform().console;
  console.setWindow(1, 1, 80, 25);
  console.gotoXY(9, 3);
  askFuelQuestion(console);
  EXPECT_EQ(screenRow(run.machine(), 3).substr(4, 33), "Calculate Fuel Estimate (Y/N)?  n");
}

struct ClosingCase {
  const char* name;
  const char* script;
  bool windowBelowTitle;  // the estimate ran: rows 6-25, else the whole screen
  bool kept;
  std::size_t printed;
};

TEST(PrintAndSave, RowsAnswersAndTheListingFile) {
  const ClosingCase cases[] = {
      {"estimate skipped, no print, save", "line n\nline Y\n", false, true, 0},
      {"estimate ran, print, save", "line y\nline y\n", true, true, 1},
      {"empty answers mean no", "line\nline\n", true, false, 0},
      {"only y is yes", "line j\nline ja\n", false, false, 0},
  };
  for (const ClosingCase& c : cases) {
    TempDir dir;
    dir.write("wayplan.lst", "listing\r\n");
    dir.write("wayplan.log", "log\r\n");
    ScriptRun run(dir, c.script);
    Console& console = run.platform().console;
    if (c.windowBelowTitle)
      showTitleBox(console);
    else
      console.setWindow(1, 1, 80, 25);
    askPrintAndSave(run.platform());
    const int offset = c.windowBelowTitle ? 5 : 0;
    EXPECT_EQ(screenRow(run.machine(), 3 + offset).substr(4, 32),
              "Print Route Information (Y/N)?  ")
        << c.name;
    EXPECT_EQ(screenRow(run.machine(), 6 + offset).substr(4, 31), "Save Route Information (Y/N)?  ")
        << c.name;
    if (c.kept) {
      EXPECT_EQ(screenRow(run.machine(), 10 + offset).substr(14, 46),
                "Route Information saved in file WAYPLAN.LST...")
          << c.name;
    }
    EXPECT_EQ(dir.exists("wayplan.lst"), c.kept) << c.name;
    EXPECT_EQ(dir.read("wayplan.log"), "log\r\n") << c.name;
    EXPECT_EQ(run.printer.printed.size(), c.printed) << c.name;
    EXPECT_EQ(run.backend().pausedMilliseconds(), c.kept ? 3000 : 0) << c.name;
  }
}

TEST(PrintAndSave, ASpoolerThatCannotStartShowsTheMessageAndGoesOn) {
  TempDir dir;
  dir.write("wayplan.lst", "x");
  ScriptRun run(dir, "line y\nline y\n");
  run.printer.available = false;
  run.platform().console.setWindow(1, 1, 80, 25);
  askPrintAndSave(run.platform());
  const std::string row = screenRow(run.machine(), 3);
  EXPECT_EQ(row.substr(0, 14), std::string(14, ' '));
  EXPECT_EQ(row.substr(14, 45), "*** Memory error - printing not possible! ***");
  EXPECT_EQ(run.machine().text.bells, 1u);
  EXPECT_TRUE(dir.exists("wayplan.lst"));
}

TEST(PrintAndSave, DeletingAMissingListingIsARunTimeFailure) {
  TempDir dir;
  ScriptRun run(dir, "line n\nline n\n");
  run.platform().console.setWindow(1, 1, 80, 25);
  try {
    askPrintAndSave(run.platform());
    FAIL();
  } catch (const RuntimeFault& fault) {
    EXPECT_EQ(fault.code, ENOENT);
  }
}

TEST(Spooler, GetsTheFileNameAsOneArgumentWithoutAShell) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "bin");
  dir.write("bin/lp", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/../args\"\n");
  ::chmod((dir.path() / "bin/lp").c_str(), 0755);
  const std::string name = "a b;$(touch pwned).lst";
  SpoolerPrinter printer({(dir.path() / "bin/lp").string()});
  EXPECT_TRUE(printer.printFile(name));
  EXPECT_EQ(dir.read("args"), "1\n" + name + "\n");
  EXPECT_FALSE(dir.exists("pwned"));
  SpoolerPrinter missing({(dir.path() / "bin/none").string(), "wayplan-no-such-spooler"});
  EXPECT_FALSE(missing.printFile(name));
}

TEST(ClosingScreen, IsClearedLightGreyOnBlack) {
  TempDir dir;
  ScriptRun run(dir, "");
  showTitleBox(run.platform().console);
  closeScreen(run.platform().console);
  const TextScreen& t = run.machine().text;
  for (const Cell& cell : t.cells) {
    EXPECT_EQ(cell.ch, ' ');
    EXPECT_EQ(cell.bg, 0);
  }
  EXPECT_EQ(t.textColor, 7);
  EXPECT_EQ(t.windowTop, 1);
}

}  // namespace
}  // namespace wayplan
