#pragma once

namespace wayplan {

// What a presentation has done to the terminal, undone and redone from inside signal handlers.
// Every hook must be async-signal-safe and must never block for good.
struct TerminalHooks {
  void (*leave)() = nullptr;  // puts the terminal back as it was
  void (*enter)() = nullptr;  // sets it up again after a stop
};

// The signal dispositions of the process while a presentation runs (the terminal and the window
// alike). Only one may exist at a time, made on the main thread.
//
// - SIGTERM, SIGHUP, SIGINT and SIGQUIT end the run: the first is recorded for the program to end
//   itself (files closed), interrupts a blocked system call (no SA_RESTART) and makes the wake
//   descriptor readable; a second one ends the process at once, the terminal put back first.
// - Every other signal whose default action ends the process puts the terminal back and then
//   takes that default action, so the process ends as that signal makes it end.
// - SIGXFSZ and SIGPIPE are ignored: the write fails (EFBIG, EPIPE) and is reported as such.
// - SIGTSTP puts the terminal back, stops, and sets it up again on SIGCONT; when the stop cannot
//   take place (the process group is orphaned, as when the program leads its own session) it is
//   ignored and the terminal stays as it is.
class SignalHandling {
 public:
  explicit SignalHandling(TerminalHooks hooks = {});
  ~SignalHandling();
  SignalHandling(const SignalHandling&) = delete;
  SignalHandling& operator=(const SignalHandling&) = delete;

  // The first ending signal since the start, or 0.
  static int pending();
  // The exit code the pending signal asks for: the break (255) for SIGINT, 128 + n for the
  // others, 0 when none came.
  static int endingCode();
  // Readable after an ending signal, a window size change or a continue; -1 when none is made.
  static int wakeDescriptor();
  static void drainWake();
  // True once after each window size change or continue (everything to redraw).
  static bool takeResized();
  // Whether a stop signal would stop the process now: false when its process group is orphaned.
  static bool stopCanTakePlace();
};

}  // namespace wayplan
