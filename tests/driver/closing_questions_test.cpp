#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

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

// The spooler started from a run that ignores SIGPIPE and SIGXFSZ, blocks a signal and has a
// descriptor open that is not close-on-exec: it gets the name the listing was written under
// (a DOS user's WAYPLAN.LST), default dispositions, an empty mask and descriptors 0 to 2 only.
// The stub notes its file, then becomes a plain sleep that the test looks at from outside.
TEST(Spooler, StartsCleanWithTheListingsRealName) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "bin");
  const std::string stub = (dir.path() / "bin/lp").string();
  dir.write("bin/lp",
            "#!/bin/sh\n"
            "here=\"$(dirname \"$0\")/..\"\n"
            "printf '%s' \"$1\" >\"$here/name\"\n"
            "cat \"$1\" >\"$here/holds\"\n"
            "echo $$ >\"$here/pid\"\n"
            "exec sleep 2\n");
  ::chmod(stub.c_str(), 0755);
  dir.write("WAYPLAN.LST", "the listing");
  const auto pipeBefore = std::signal(SIGPIPE, SIG_IGN);
  const auto fileSizeBefore = std::signal(SIGXFSZ, SIG_IGN);
  sigset_t blocked, maskBefore;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &blocked, &maskBefore);
  const int inherited = ::open("/dev/null", O_RDONLY);  // not close-on-exec
  SpoolerPrinter printer({stub}, dir.path().string());
  std::string status;
  std::vector<std::string> fds;
  printer.whileWaiting([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fds.empty() || !dir.exists("pid")) return;
    const std::string proc = "/proc/" + std::to_string(std::stoi(dir.read("pid")));
    std::ifstream comm(proc + "/comm");
    std::string name;
    if (!std::getline(comm, name) || name != "sleep") return;
    std::ifstream in(proc + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("SigIgn:") || line.starts_with("SigBlk:")) status += line + "\n";
    for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd"))
      fds.push_back(entry.path().filename().string());
    std::sort(fds.begin(), fds.end());
    ::kill(std::stoi(dir.read("pid")), SIGTERM);
  });
  const bool printed = printer.printFile("wayplan.lst");
  ::close(inherited);
  ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
  std::signal(SIGXFSZ, fileSizeBefore);
  std::signal(SIGPIPE, pipeBefore);
  EXPECT_TRUE(printed);
  EXPECT_EQ(dir.read("name"), dir.file("WAYPLAN.LST"));
  EXPECT_EQ(dir.read("holds"), "the listing");
  EXPECT_FALSE(dir.exists("wayplan.lst"));
  // Signals 1 to 31 at their defaults: the C library keeps two of its own (32 and 33) ignored
  // in every child it starts.
  const std::size_t ignored = status.find("SigIgn:\t");
  ASSERT_NE(ignored, std::string::npos) << status;
  EXPECT_EQ(std::stoull(status.substr(ignored + 8, 16), nullptr, 16) & 0x7FFFFFFFull, 0u) << status;
  EXPECT_NE(status.find("SigBlk:\t0000000000000000\n"), std::string::npos) << status;
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"}));
}

// A spooler that fails or none at all: the run goes on, and the reason is kept for stderr.
TEST(Spooler, ASpoolerThatFailsOrIsMissingSaysWhy) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "bin");
  const std::string stub = (dir.path() / "bin/lp").string();
  dir.write("bin/lp",
            "#!/bin/sh\necho 'lp: Error - no default destination available.' >&2\nexit 1\n");
  ::chmod(stub.c_str(), 0755);
  dir.write("wayplan.lst", "x");
  SpoolerPrinter failing({stub}, dir.path().string());
  EXPECT_TRUE(failing.printFile("wayplan.lst"));  // it started: the screen says nothing
  EXPECT_EQ(failing.problem(), "cannot print " + dir.file("wayplan.lst") + ": " + stub +
                                   " ended with status 1: lp: Error - no default destination "
                                   "available.");
  SpoolerPrinter missing({"wayplan-no-such-lp", "wayplan-no-such-lpr"});
  EXPECT_FALSE(missing.printFile("wayplan.lst"));
  EXPECT_EQ(missing.problem(),
            "cannot print wayplan.lst: no spooler could be started (wayplan-no-such-lp: No such "
            "file or directory, wayplan-no-such-lpr: No such file or directory)");
  EXPECT_TRUE(failing.printFile("wayplan.lst") && !failing.problem().empty());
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
