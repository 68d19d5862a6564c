#pragma once

#include <string>
#include <utility>

namespace wayplan {

// What a message stop reports: each failure it stands for has an exit code of its own, so a
// script that starts the program can tell them from the normal end and from each other.
enum class StopCause {
  none,          // not a message stop: the note and the code are taken as they are
  missingFile,   // a file the run needs is missing or cannot be opened
  formatError,   // a line of the airport list cannot be read
  noRoute,       // departure and destination lie on one grid point
  noMemory,      // the records of the route do not fit
  graphicsError  // a graphics driver or the font cannot be registered
};

// Thrown to end the program from deep inside (message stops, Ctrl-Break, the end of a replay
// script); main catches it after every destructor has run, so files are closed and the terminal
// is restored. `note`, when not empty, goes to stderr after the presentation is torn down. A
// message stop sets `cause`, and `file` and `reason` in plain words; the driver makes the note
// and the exit code out of them.
struct ProgramEnd {
  ProgramEnd() = default;
  explicit ProgramEnd(int endCode, std::string endNote = {})
      : code(endCode), note(std::move(endNote)) {}
  ProgramEnd(StopCause stopCause, std::string stopFile, std::string stopReason);

  int code = 0;
  std::string note;
  StopCause cause = StopCause::none;
  std::string file;
  std::string reason;
};

// An unhandled console or file failure: the run ends at once with a one-line report naming
// `code` and `what`, and the exit code is `code` (never 0).
struct RuntimeFault {
  int code = 1;
  std::string what;
};

// Exit codes the program documents.
inline constexpr int exitNormal = 0;
inline constexpr int exitGraphicsError = 1;
inline constexpr int exitUsage = 2;
inline constexpr int exitFormatError = 65;
inline constexpr int exitMissingFile = 66;
inline constexpr int exitNoRoute = 67;
inline constexpr int exitNoMemory = 68;
// The terminal cannot show the program: no cursor addressing, or it never comes to the
// foreground.
inline constexpr int exitTerminalUnusable = 69;
inline constexpr int exitInternalError = 70;
inline constexpr int exitBreak = 255;

constexpr int exitCodeFor(StopCause cause) {
  switch (cause) {
    case StopCause::missingFile:
      return exitMissingFile;
    case StopCause::formatError:
      return exitFormatError;
    case StopCause::noRoute:
      return exitNoRoute;
    case StopCause::noMemory:
      return exitNoMemory;
    case StopCause::graphicsError:
      return exitGraphicsError;
    case StopCause::none:
      break;
  }
  return exitNormal;
}

// The end of a message stop: its code, with the note left to the driver.
inline ProgramEnd::ProgramEnd(StopCause stopCause, std::string stopFile, std::string stopReason)
    : code(exitCodeFor(stopCause)),
      cause(stopCause),
      file(std::move(stopFile)),
      reason(std::move(stopReason)) {}

}  // namespace wayplan
