#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/signals/signal_handling.h"

namespace wayplan {

// The terminal as a device: raw mode on the alternate screen while the object lives, and the
// terminal as it was on every way out: the destructor, the terminating signals (which are
// recorded for the program to end itself, or end it at once when they come twice), fatal
// signals, and job control stops. Only one may exist at a time.
//
// Input and output need not be terminals (benchmarks and tests use pipes): raw mode and the
// size query are then skipped.
class TerminalDevice {
 public:
  TerminalDevice(int inputFd, int outputFd);
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Sequences that set up the terminal (sent now and again after a stop) and undo that set-up
  // (sent on every way out, before the alternate screen is left).
  void addModes(std::string_view enter, std::string_view leave);

  // Writes all bytes, waiting while the terminal is busy. After a failure (a hung-up terminal)
  // output is dropped and `lost` is true. Keys typed meanwhile are kept for waitInput; once an
  // ending signal or a Ctrl-C among those keys has come, output is dropped.
  void write(std::string_view bytes);
  bool lost() const { return lost_; }
  std::uint64_t bytesWritten() const { return bytesWritten_; }

  // Waits up to `timeoutMs` (-1: without limit) for input or a signal and appends what could
  // be read to `bytes`. False when the time ran out with nothing to read.
  bool waitInput(int timeoutMs, std::string& bytes);
  // The input has ended (end of file, hang-up).
  bool inputClosed() const { return inputClosed_; }

  // The size in cells and, where the terminal tells it, in pixels; false when unknown.
  bool size(int& columns, int& rows, int& pixelWidth, int& pixelHeight) const;

  // True once after each window size change or continue after a stop (everything to redraw).
  static bool takeResized();

  bool isTerminal() const { return terminal_; }

  // The byte the terminal's suspend key sends (its VSUSP, normally Ctrl-Z), or -1 when it has
  // none. Raw mode turns the terminal's own signal keys off, so the program takes this one.
  int suspendKey() const { return suspendKey_; }
  // Does what the suspend key does in a shell: the terminal as it was, the job stopped, and the
  // terminal set up again once it continues (nothing when it cannot be stopped).
  static void suspend();

  // Waits while the program's job is in the background of terminal `fd`: stops it, as a read
  // from the terminal would (SIGTTIN), until the shell brings it to the foreground, so that no
  // mode is set and no question asked behind the shell's back (its answer would reach the
  // shell). "" in the foreground or when `fd` is no terminal, else why it cannot wait.
  static std::string waitForForeground(int fd);

 private:
  void waitForRoom();

  int in_, out_;
  bool terminal_ = false;
  int suspendKey_ = -1;
  bool lost_ = false;
  bool inputClosed_ = false;
  std::uint64_t bytesWritten_ = 0;
  std::string typedAhead_;
  bool breakTyped_ = false;
  bool wokeWhileWriting_ = false;
  std::optional<SignalHandling> signals_;
};

}  // namespace wayplan
