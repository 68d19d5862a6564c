// What the back end reads: keys, mouse reports and the terminal's replies, and the waits.
#include <algorithm>
#include <csignal>

#include "platform/terminal/terminal_backend.h"

namespace wayplan {

namespace {

constexpr std::size_t maxQueuedMouseReports = 256;
// Keys typed ahead while the program does not read any (it polls the mouse, say).
constexpr std::size_t maxQueuedKeys = 64;
// Repeated mouse polls with nothing new wait this long for input, so that a program polling
// in a loop does not spin.
constexpr int idlePollWaitMs = 5;

}  // namespace

void TerminalBackend::takeEvents() {
  while (decoder_.hasEvent()) {
    const InputEvent event = decoder_.nextEvent();
    switch (event.kind) {
      case InputEvent::Kind::mouse:
        takeMouse(event.mouse);
        break;
      case InputEvent::Kind::reply:
        noteReply(caps_, event.reply, columns_, rows_);
        break;
      case InputEvent::Kind::key:
        takeKey(event.key);
        break;
    }
  }
}

void TerminalBackend::takeMouse(const MouseReport& report) {
  if (!mouse_) return;
  if (mouseReports_.size() >= maxQueuedMouseReports) mouseReports_.pop_front();
  mouseReports_.push_back(report);
}

void TerminalBackend::takeKey(const KeyInput& key) {
  if (key.kind == KeyInput::Kind::breakKey) {
    // Ctrl-Break empties the keyboard buffer.
    keys_.clear();
    breakPending_ = true;
    breakCode_ = exitBreak;
    return;
  }
  if (keys_.size() < maxQueuedKeys) keys_.push_back(key);  // a full buffer drops
}

namespace {

// Buttons as the terminal numbers them, one bit each: left, middle, right.
int physicalBit(int button) {
  return button >= 0 && button <= 2 ? 1 << button : 0;
}

// The buttons as the mouse driver reports them: the middle one counts as both.
int driverButtons(int held) {
  return ((held & 3) != 0 ? 1 : 0) | ((held & 6) != 0 ? 2 : 0);
}

}  // namespace

void TerminalBackend::movePointer(Machine& machine, const MouseReport& report) {
  // A release from before the program moved the pointer (a click's release held back for the
  // next map, which put the pointer on its start) must not take the pointer back: only its
  // buttons count.
  const bool staleRelease = staleReports_ > 0 && !report.motion && report.release;
  if (staleReports_ > 0) --staleReports_;
  if (staleRelease) return;
  MouseState& mouse = machine.mouse;
  surfacePixel(machine.raster, report, mouse.x, mouse.y);
  // A cell is coarser than the few pixels round a mark that pick it: a report in or beside the
  // cells of a mark the user sees stands on that mark.
  if (const int mark = machine.graphics ? markAtReport(machine.overlay, report) : -1; mark >= 0) {
    mouse.x = machine.overlay.marks[static_cast<std::size_t>(mark)].x;
    mouse.y = machine.overlay.marks[static_cast<std::size_t>(mark)].y;
  }
}

void TerminalBackend::applyMouse(Machine& machine) {
  MouseState& mouse = machine.mouse;
  // A press is kept until a poll has seen it, and so is a release: a report that would undo
  // what this poll has already changed waits for the next poll, so that a click between two
  // polls is not lost and two clicks stay two.
  int pressedNow = 0, releasedNow = 0;
  while (!mouseReports_.empty()) {
    const MouseReport report = mouseReports_.front();
    if (report.wheel) {
      mouseReports_.pop_front();
      continue;
    }
    const bool change = !report.motion;
    const int bits =
        report.release && report.button == 3 ? heldButtons_ : physicalBit(report.button);
    if (change && ((report.release && (pressedNow & bits) != 0) ||
                   (!report.release && (releasedNow & bits) != 0)))
      break;
    mouseReports_.pop_front();
    movePointer(machine, report);
    if (change) {
      if (report.release) {
        heldButtons_ &= ~bits;
        releasedNow |= bits;
      } else {
        heldButtons_ |= bits;
        pressedNow |= bits;
      }
      mouse.buttons = driverButtons(heldButtons_);
    }
    ++mouse.version;
  }
  if (mouseReports_.empty()) staleReports_ = 0;
  leftX_ = mouse.x;
  leftY_ = mouse.y;
}

void TerminalBackend::noteMovedPointer(const Machine& machine) {
  if (machine.mouse.x != leftX_ || machine.mouse.y != leftY_) {
    // What the terminal has sent so far was sent before the user could see the pointer moved.
    pumpInput(0);
    staleReports_ = mouseReports_.size();
    leftX_ = machine.mouse.x;
    leftY_ = machine.mouse.y;
  }
}

void TerminalBackend::surfacePixel(const Raster& raster, const MouseReport& report, int& x,
                                   int& y) const {
  const SurfaceLayout layout = surfaceLayout(raster);
  const long long cellWidth = caps_.cellWidth, cellHeight = caps_.cellHeight;
  if (mousePixels_ && cellWidth > 0 && cellHeight > 0) {
    // Terminal pixels to surface pixels, through the layout's units; a report outside the
    // terminal counts as its edge.
    const long long reportX = std::clamp<long long>(report.x, 1, columns_ * cellWidth);
    const long long reportY = std::clamp<long long>(report.y, 1, rows_ * cellHeight);
    const long long px = reportX - 1 - layout.left * cellWidth;
    const long long py = reportY - 1 - layout.top * cellHeight;
    x = static_cast<int>(
        std::clamp<long long>(px * layout.cellWidth * raster.width / (cellWidth * layout.unitsWide),
                              0, raster.width - 1));
    y = static_cast<int>(std::clamp<long long>(
        py * layout.cellHeight * raster.height / (cellHeight * layout.unitsHigh), 0,
        raster.height - 1));
    return;
  }
  layout.cellToPixel(std::clamp(report.x, 1, columns_) - 1, std::clamp(report.y, 1, rows_) - 1, x,
                     y);
}

int TerminalBackend::markAtReport(const OverlayState& overlay, const MouseReport& report) const {
  if (markCells_.empty() || markCellsFor_ != overlay.marks) return -1;
  int column = 0, row = 0;
  if (mousePixels_ && caps_.cellWidth > 0 && caps_.cellHeight > 0) {
    column = static_cast<int>(
        (std::clamp<long long>(report.x, 1, 1LL * columns_ * caps_.cellWidth) - 1) /
        caps_.cellWidth);
    row =
        static_cast<int>((std::clamp<long long>(report.y, 1, 1LL * rows_ * caps_.cellHeight) - 1) /
                         caps_.cellHeight);
  } else {
    column = std::clamp(report.x, 1, columns_) - 1;
    row = std::clamp(report.y, 1, rows_) - 1;
  }
  return markAtCell(markCells_, column, row);
}

void TerminalBackend::pumpInput(int timeoutMs) {
  // A sequence begun waits for its rest the same time after its last byte in every loop, so a
  // short wait (the mouse loop's) never cuts it; a longer one wakes up in time to end it.
  using namespace std::chrono;
  const auto quiet = [this] {
    return duration_cast<milliseconds>(steady_clock::now() - lastInput_).count();
  };
  if (decoder_.partial()) {
    const auto left = options_.escapeWaitMs - quiet();
    if (left > 0 && (timeoutMs < 0 || timeoutMs > left)) timeoutMs = static_cast<int>(left);
  }
  std::string bytes;
  device_.waitInput(decoder_.partial() && quiet() >= options_.escapeWaitMs ? 0 : timeoutMs, bytes);
  const int suspendKey = device_.suspendKey();
  bool suspend = false;
  if (suspendKey >= 0 && bytes.find(static_cast<char>(suspendKey)) != std::string::npos) {
    std::erase(bytes, static_cast<char>(suspendKey));
    suspend = true;
  }
  if (!bytes.empty()) {
    decoder_.feed(bytes);
    lastInput_ = steady_clock::now();
  }
  if (suspend) {
    TerminalDevice::suspend();
    invalidate();  // the screen is redrawn whole when the job goes on
  }
  if (decoder_.partial() && quiet() >= options_.escapeWaitMs) decoder_.endOfBurst();
  takeEvents();
}

int TerminalBackend::endingCode() const {
  if (const int code = SignalHandling::endingCode()) return code;
  if (device_.inputClosed() || device_.lost()) return 128 + SIGHUP;
  return 0;
}

bool TerminalBackend::breakPending() {
  if (const int code = endingCode()) {
    breakCode_ = code;
    return true;
  }
  if (!breakPending_) return false;
  breakPending_ = false;
  breakCode_ = exitBreak;
  return true;
}

KeyInput TerminalBackend::waitKey(Machine& machine) {
  idlePolls_ = 0;
  for (;;) {
    if (const int code = endingCode()) throw ProgramEnd{code, {}};
    if (breakPending_) {
      breakPending_ = false;
      return {KeyInput::Kind::breakKey, 0};
    }
    applyMouse(machine);
    drawIfChanged(machine);
    if (!keys_.empty()) {
      const KeyInput key = keys_.front();
      keys_.pop_front();
      if (!tooSmall()) return key;
      continue;  // typed blind while the request for a larger terminal shows
    }
    pumpInput(-1);
  }
}

void TerminalBackend::pollMouse(Machine& machine) {
  drawIfChanged(machine);
  const std::uint64_t before = machine.mouse.version;
  pumpInput(mouseReports_.empty() && idlePolls_ > 1 ? idlePollWaitMs : 0);
  applyMouse(machine);
  idlePolls_ = machine.mouse.version == before ? idlePolls_ + 1 : 0;
  // The mouse loop reads no keys, but Ctrl-C and the signals still end the program.
  if (const int code = endingCode()) throw ProgramEnd{code, {}};
  if (breakPending_) throw ProgramEnd{exitBreak, {}};
}

bool TerminalBackend::keyWaiting(Machine&) {
  if (tooSmall()) keys_.clear();  // typed blind, as waitKey drops them
  return !keys_.empty();
}

void TerminalBackend::pause(Machine& machine, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    drawIfChanged(machine);
    if (endingCode() != 0 || breakPending_) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pumpInput(static_cast<int>(left.count()));
    applyMouse(machine);
  }
}

}  // namespace wayplan
