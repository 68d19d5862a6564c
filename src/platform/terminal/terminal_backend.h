#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/model/backend.h"
#include "platform/program_end.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/mark_cells.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_probes.h"

namespace wayplan {

class ChafaPictures;

struct TerminalOptions {
  int inputFd = 0;
  int outputFd = 1;
  // The size to assume when the output is not a terminal that reports one.
  int columns = 80;
  int rows = 25;
  GraphicsChoice graphics = GraphicsChoice::automatic;
  MouseChoice mouse = MouseChoice::automatic;
  Multiplexer multiplexer = Multiplexer::none;
  bool linuxConsole = false;
  // How long to wait for the terminal's answers to the capability queries; 0 asks nothing.
  int probeTimeoutMs = 0;
  // How long the bytes of a sequence begun wait for the rest after the last of them came, in
  // every wait alike: then a lone Esc is the Esc key and a cut-off sequence is dropped.
  int escapeWaitMs = 50;
  // The locale encodes UTF-8; else lines go in the terminal's line-drawing set when it answers
  // the queries, in ASCII when it does not.
  bool utf8 = true;
  // No colours (NO_COLOR): what the colours tell apart is told by reverse video and bold.
  bool monochrome = false;
};

// The machine presented in a terminal: the text screen as character cells, the surface as
// symbols with its texts as characters, or as an image. Frames are drawn at most about 60 times
// a second (30 in graphics mode), with only the cells that changed, and always before a key wait, a
// pause or a bell.
class TerminalBackend : public Backend {
 public:
  static constexpr std::chrono::microseconds frameInterval{16'667};
  static constexpr std::chrono::microseconds imageInterval{33'333};

  explicit TerminalBackend(TerminalOptions options = {});
  ~TerminalBackend() override;

  void present(const Machine& machine) override;
  KeyInput waitKey(Machine& machine) override;
  void pollMouse(Machine& machine) override;
  bool keyWaiting(Machine& machine) override;
  bool mouseAvailable() override { return mouse_; }
  void bell(Machine& machine) override;
  void pause(Machine& machine, int milliseconds) override;
  GraphicsSize graphicsSize() override { return {640, 480}; }
  bool breakPending() override;
  int breakCode() override { return breakCode_; }

  std::uint64_t bytesWritten() const { return device_.bytesWritten(); }
  std::uint64_t frames() const { return frames_; }
  std::uint64_t images() const { return images_; }
  const TerminalCapabilities& capabilities() const { return caps_; }
  GraphicsProtocol protocol() const { return protocol_; }

 private:
  void probe(int timeoutMs);
  bool changedSinceFrame(const Machine& machine) const;
  void drawFrame(const Machine& machine);
  void drawIfChanged(const Machine& machine);
  void drawSurface(const Machine& machine);
  SurfaceLayout surfaceLayout(const Raster& raster) const;
  void updateSize();
  void invalidate();
  // Reads what the terminal has sent within `timeoutMs` and sorts it into keys and replies.
  void pumpInput(int timeoutMs);
  void applyMouse(Machine& machine);
  // Where one report puts the pointer.
  void movePointer(Machine& machine, const MouseReport& report);
  // When the program moved the pointer since the reports were last applied (it presents the
  // machine after every call of the mouse driver), the reports sent until then are older than
  // the move.
  void noteMovedPointer(const Machine& machine);
  void surfacePixel(const Raster& raster, const MouseReport& report, int& x, int& y) const;
  // The mark shown in or next to the report's cell, as the last frame drew the marks of
  // `overlay`; -1 when none.
  int markAtReport(const OverlayState& overlay, const MouseReport& report) const;
  // The exit code a terminating signal or a lost terminal asks for, or 0.
  int endingCode() const;
  bool tooSmall() const { return columns_ < minimumColumns || rows_ < minimumRows; }

  TerminalOptions options_;
  TerminalDevice device_;
  TerminalInput input_;
  ScreenEncoder encoder_;
  std::unique_ptr<ChafaPictures> pictures_;
  std::string out_;
  int columns_ = 80, rows_ = 25;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  TerminalCapabilities caps_;
  GraphicsProtocol protocol_ = GraphicsProtocol::text;
  bool mouse_ = false;
  bool mousePixels_ = false;
  int heldButtons_ = 0;           // bit 0 left, 1 middle, 2 right, as the reports left them
  int leftX_ = -1, leftY_ = -1;   // where the reports last left the pointer
  std::size_t staleReports_ = 0;  // queued reports older than the program's last move

  std::chrono::steady_clock::time_point lastFrame_{};
  bool drawn_ = false;
  bool dirty_ = true;
  bool shownGraphics_ = false;
  bool shownTooSmall_ = false;
  std::uint64_t shownText_ = 0, shownRaster_ = 0, shownOverlay_ = 0;
  std::string shownNotice_;
  SurfaceLayout shownLayout_;
  std::vector<MarkCells> markCells_;       // where the last frame drew the marks in view
  std::vector<CurrentMark> markCellsFor_;  // those marks
  std::vector<CurrentMark> shownPicked_;
  bool imageShown_ = false;
  std::uint32_t imageId_ = 0;
  std::uint64_t frames_ = 0, images_ = 0;

  int idlePolls_ = 0;
  int breakCode_ = exitBreak;
};

}  // namespace wayplan
