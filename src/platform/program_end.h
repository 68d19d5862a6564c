#pragma once

#include <string>

namespace wayplan {

// Thrown to end the program from deep inside (message stops, Ctrl-Break, the end of a replay
// script); main catches it after every destructor has run, so files are closed and the terminal
// is restored. `note`, when not empty, goes to stderr after the presentation is torn down.
struct ProgramEnd {
  int code = 0;
  std::string note;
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
inline constexpr int exitBreak = 255;

}  // namespace wayplan
