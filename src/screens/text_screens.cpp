#include "screens/text_screens.h"

#include <cerrno>
#include <cstring>

#include "platform/colours.h"
#include "platform/program_end.h"

namespace wayplan {

namespace {

constexpr int stopPauseMs = 3000;
constexpr std::size_t messageCapacity = 127;

std::string_view cut(std::string_view text, std::size_t capacity = messageCapacity) {
  return text.substr(0, std::min(text.size(), capacity));
}

// Title lines of the box; kept apart from the code that draws them.
constexpr std::string_view titleLines[3] = {
    "W A Y P L A N",
    "Flight Route Planner for Simulator Scenery",
    "Navaids, Maps, Route Report and Fuel Estimate",
};

[[noreturn]] void endProgram(StopCause cause, std::string_view file, std::string reason) {
  throw ProgramEnd(cause, std::string(file), std::move(reason));
}

// Why `name` cannot be opened, in the system's words; the test before the stop keeps none.
std::string openFailure(Files& files, std::string_view name) {
  try {
    files.openText(std::string(name));
  } catch (const RuntimeFault& fault) {
    // The files layer refuses what is not a regular file (a device, a FIFO) with EINVAL.
    return fault.code == EINVAL ? "it is not a regular file" : std::strerror(fault.code);
  }
  return "it cannot be opened";
}

}  // namespace

int centredColumn(std::size_t length) {
  return 40 - static_cast<int>(length / 2);
}

void writeCentred(Console& console, int row, std::string_view text) {
  console.gotoXY(centredColumn(text.size()), row);
  console.write(text);
}

void showKeyBar(Console& console, int row, int width, std::string_view text) {
  console.setTextColor(colour::black);
  console.setTextBackground(colour::lightGrey);
  console.gotoXY(1, row);
  console.write(std::string(static_cast<std::size_t>(width), ' '));
  console.gotoXY(5, row);
  console.write(text);
}

void showTitleBox(Console& console) {
  console.clearWindow();
  console.setTextColor(colour::yellow);
  console.setTextBackground(colour::blue);
  console.gotoXY(1, 1);
  console.write(std::string(2000, ' '));
  console.setTextColor(colour::black);
  console.setTextBackground(colour::lightGrey);
  const std::string doubleLine(78, '\xCD');
  console.gotoXY(2, 1);
  console.write(doubleLine);
  console.gotoXY(2, 5);
  console.write(doubleLine);
  console.gotoXY(1, 1);
  console.write('\xC9');
  console.gotoXY(1, 5);
  console.write('\xC8');
  console.gotoXY(80, 1);
  console.write('\xBB');
  console.gotoXY(80, 5);
  console.write('\xBC');
  for (int row = 2; row <= 4; ++row) {
    console.gotoXY(1, row);
    console.write('\xBA');
    console.gotoXY(80, row);
    console.write('\xBA');
  }
  for (int row = 2; row <= 4; ++row) {
    console.gotoXY(2, row);
    console.write(std::string(78, ' '));
  }
  for (int i = 0; i < 3; ++i) {
    console.gotoXY(centredColumn(titleLines[i].size()), i + 2);
    for (char c : titleLines[i]) console.write(c);
  }
  console.setTextColor(colour::yellow);
  console.setTextBackground(colour::blue);
  console.setWindow(1, 6, 80, 25);
}

void drawFrame(Console& console, int x1, int y1, int x2, int y2) {
  const std::string horizontal(static_cast<std::size_t>(std::max(0, x2 - x1 - 1)), '\xC4');
  console.gotoXY(x1, y1);
  console.write('\xDA');
  console.write(horizontal);
  console.write('\xBF');
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    console.gotoXY(x1, y);
    console.write('\xB3');
    console.gotoXY(x2, y);
    console.write('\xB3');
  }
  console.gotoXY(x1, y2);
  console.write('\xC0');
  console.write(horizontal);
  console.write('\xD9');
}

bool fileExists(Files& files, const std::string& name) {
  return files.canOpenForReading(std::string(cut(name)));
}

void stopWithGraphicsError(Platform& platform, std::string_view label, int result) {
  Console& console = platform.console;
  const std::string text = std::string(cut(label, 255)) + ": " + platform.surface.errorText(result);
  console.write(text);
  console.writeLine();
  endProgram(
      StopCause::graphicsError, {},
      "cannot register the graphics " + std::string(label == "Small" ? "font " : "driver ") + text);
}

void stopFormatError(Platform& platform, std::string_view fileName,
                     std::string_view offendingLine) {
  Console& console = platform.console;
  console.clearWindow();
  const std::string heading(
      cut("*** Format Error found in file " + std::string(fileName) + " ! ***"));
  console.gotoXY(centredColumn(heading.size()), 8);
  console.write('\a');
  console.write(heading);
  writeCentred(console, 10, "Error in following line:");
  console.gotoXY(1, 12);
  console.writeVerbatim(cut(offendingLine));
  console.gotoXY(1, 20);
  console.write("Continue with <CR>...");
  console.readLine(0);
  endProgram(StopCause::formatError, cut(fileName),
             "format error in this line: " + std::string(cut(offendingLine)));
}

void stopNoRoute(Platform& platform, std::string_view from, std::string_view to) {
  // A map sheet whose ends coincide is found while a map is shown: the message must be seen.
  platform.surface.leaveGraphics();
  Console& console = platform.console;
  console.clearWindow();
  console.gotoXY(1, 8);
  console.write(std::string(79, ' '));
  constexpr std::string_view text = "*** No Route possible between Departure and Destination ! ***";
  console.gotoXY(centredColumn(text.size()), 8);
  console.write('\a');
  console.write(text);
  console.delay(stopPauseMs);
  std::string reason = "no route possible: ";
  if (from.empty() && to.empty())
    reason += "there is no departure and destination";
  else
    reason += std::string(from) + " and " + std::string(to) + " lie on the same grid point";
  endProgram(StopCause::noRoute, {}, std::move(reason));
}

void stopFileNotFound(Platform& platform, std::string_view fileName, std::string_view what) {
  Console& console = platform.console;
  console.clearWindow();
  console.gotoXY(18, 10);
  console.write('\a');
  console.write("************ File not found ! ************");
  console.delay(stopPauseMs);
  const std::string why =
      fileName.empty() ? "the name is empty" : openFailure(platform.files, cut(fileName));
  endProgram(StopCause::missingFile, cut(fileName),
             "cannot open " + std::string(what) + ": " + why);
}

void stopMissingFile(Platform& platform, std::string_view fileName) {
  Console& console = platform.console;
  console.clearWindow();
  console.gotoXY(5, 10);
  console.write('\a');
  console.write("** Make sure that the file <");
  console.writeVerbatim(cut(fileName));
  console.write("> is in the current directory! **");
  console.delay(stopPauseMs);
  endProgram(
      StopCause::missingFile, cut(fileName),
      "cannot open it in the current directory: " + openFailure(platform.files, cut(fileName)));
}

void warnAirportNotFound(Platform& platform, std::string_view id) {
  Console& console = platform.console;
  console.gotoXY(1, 15);
  console.write(std::string(79, ' '));
  console.gotoXY(10, 15);
  console.write('\a');
  console.delay(100);
  console.write('\a');
  console.write("******* Airport ");
  console.writeVerbatim(cut(id, 5));
  console.write(" not found in Airport List ! *******");
  console.delay(2000);
  console.gotoXY(1, 15);
  console.setTextBackground(colour::blue);
  console.write(std::string(79, ' '));
  console.setTextBackground(colour::cyan);
}

void stopFromGraphics(Platform& platform, std::string_view message) {
  platform.surface.leaveGraphics();
  Console& console = platform.console;
  console.setWindow(1, 1, 80, 25);
  showTitleBox(console);
  const std::string_view text = cut(message);
  console.gotoXY(centredColumn(text.size()), 5);
  console.write('\a');
  console.write(text);
  console.delay(stopPauseMs);
  const char* fewer = message == memoryMessageMaps ? "maps" : "nodes";
  endProgram(StopCause::noMemory, {},
             "not enough memory: the " + std::to_string(platform.store.budget()) +
                 " bytes for the route's records are used up; start again with fewer " + fewer);
}

}  // namespace wayplan
