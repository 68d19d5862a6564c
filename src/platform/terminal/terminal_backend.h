#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/program_end.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/terminal_device.h"

namespace wayplan {

struct TerminalOptions {
  int inputFd = 0;
  int outputFd = 1;
  // The size to assume when the output is not a terminal that reports one.
  int columns = 80;
  int rows = 25;
};

// The machine presented in a terminal: the text screen as character cells, the surface in
// block characters. Frames are drawn at most about 60 times a second, with only the cells that
// changed, and always before a key wait, a pause or a bell.
class TerminalBackend : public Backend {
 public:
  static constexpr std::chrono::microseconds frameInterval{16'667};
  // How long an Esc may wait for the rest of its sequence.
  static constexpr int escapeWaitMs = 50;

  explicit TerminalBackend(TerminalOptions options = {});

  void present(const Machine& machine) override;
  KeyInput waitKey(Machine& machine) override;
  void pollMouse(Machine& machine) override;
  bool mouseAvailable() override { return false; }
  void bell(Machine& machine) override;
  void pause(Machine& machine, int milliseconds) override;
  GraphicsSize graphicsSize() override { return {640, 480}; }
  bool breakPending() override;
  int breakCode() override { return breakCode_; }

  std::uint64_t bytesWritten() const { return device_.bytesWritten(); }
  std::uint64_t frames() const { return frames_; }

 private:
  bool changedSinceFrame(const Machine& machine) const;
  void drawFrame(const Machine& machine);
  void drawIfChanged(const Machine& machine);
  void updateSize();
  // Reads what the terminal has sent within `timeoutMs` and sorts it into keys and replies.
  void pumpInput(int timeoutMs);
  void takeEvents();
  // The exit code a terminating signal or a lost terminal asks for, or 0.
  int endingCode() const;
  bool tooSmall() const { return columns_ < 80 || rows_ < 25; }

  TerminalOptions options_;
  TerminalDevice device_;
  InputDecoder decoder_;
  ScreenEncoder encoder_;
  std::deque<KeyInput> keys_;
  std::string out_;
  int columns_ = 80, rows_ = 25;
  int pixelWidth_ = 0, pixelHeight_ = 0;

  std::chrono::steady_clock::time_point lastFrame_{};
  bool drawn_ = false;
  bool dirty_ = true;
  bool shownGraphics_ = false;
  std::uint64_t shownText_ = 0, shownRaster_ = 0;
  std::uint64_t frames_ = 0;

  bool breakPending_ = false;
  int breakCode_ = exitBreak;
};

}  // namespace wayplan
