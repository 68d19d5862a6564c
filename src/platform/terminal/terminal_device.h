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

 private:
  void waitForRoom();

  int in_, out_;
  bool terminal_ = false;
  bool lost_ = false;
  bool inputClosed_ = false;
  std::uint64_t bytesWritten_ = 0;
  std::string typedAhead_;
  bool breakTyped_ = false;
  bool wokeWhileWriting_ = false;
  std::optional<SignalHandling> signals_;
};

}  // namespace wayplan
