#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/program_end.h"

namespace wayplan {

struct RunResult {
  int exitCode = 0;
  std::string note;  // for stderr once the presentation is torn down (run-time report, replay)
};

// One whole run, from the title box to the closing screen. Every way out (the normal end,
// message stops, Ctrl-Break, run-time failures) comes back here as a RunResult after the
// phases' files and lists have been released.
RunResult runProgram(Platform& platform);

// Steps of the driver that tests reach on their own.
void registerGraphics(Platform& platform);
bool resetMouse(Platform& platform);
// Ends the run when the listing could not be created or the log not appended to, before the user
// has done any work for them.
void checkOutputFiles(Platform& platform);
// The fuel question; true when the estimate is to run.
bool askFuelQuestion(Console& console);
void askPrintAndSave(Platform& platform);
void closeScreen(Console& console);

std::string runtimeReport(int code, const std::string& what);
// The line on standard error for a message stop: the file, when there is one, and the reason.
std::string stopReport(const ProgramEnd& end);
// `text` with the bytes a terminal would obey (controls, escapes) written as \xNN: the names and
// lines in a report come from files.
std::string safeLine(std::string_view text);

}  // namespace wayplan
