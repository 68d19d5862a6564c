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

void TerminalBackend::applyMouse(Machine& machine) {
  MouseState& mouse = machine.mouse;
  const Raster& raster = machine.raster;
  while (!mouseReports_.empty()) {
    const MouseReport report = mouseReports_.front();
    mouseReports_.pop_front();
    if (report.wheel) continue;
    int x = 0, y = 0;
    const SurfaceLayout layout = surfaceLayout(raster);
    if (mousePixels_) {
      // Terminal pixels to surface pixels, through the layout's units.
      const long long px = report.x - 1 - static_cast<long long>(layout.left) * caps_.cellWidth;
      const long long py = report.y - 1 - static_cast<long long>(layout.top) * caps_.cellHeight;
      x = static_cast<int>(std::clamp<long long>(
          px * layout.cellWidth * raster.width / (caps_.cellWidth * layout.unitsWide), 0,
          raster.width - 1));
      y = static_cast<int>(std::clamp<long long>(
          py * layout.cellHeight * raster.height / (caps_.cellHeight * layout.unitsHigh), 0,
          raster.height - 1));
    } else {
      layout.cellToPixel(report.x - 1, report.y - 1, x, y);
    }
    if (!report.motion) {
      const int bit = report.button == 0 ? 1 : report.button == 2 ? 2 : 0;
      if (!report.release)
        mouse.buttons |= bit;
      else if (report.button == 3)
        mouse.buttons = 0;
      else
        mouse.buttons &= ~bit;
    }
    mouse.x = x;
    mouse.y = y;
    ++mouse.version;
  }
}

void TerminalBackend::pumpInput(int timeoutMs) {
  std::string bytes;
  const bool got = device_.waitInput(timeoutMs, bytes);
  if (!bytes.empty()) decoder_.feed(bytes);
  if (!got && timeoutMs != 0 && decoder_.partial()) decoder_.endOfBurst();
  takeEvents();
}

int TerminalBackend::endingCode() const {
  // SIGINT is the break, as Ctrl-C typed at the keyboard is.
  if (const int signal = TerminalDevice::pendingSignal())
    return signal == SIGINT ? exitBreak : 128 + signal;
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
    pumpInput(decoder_.partial() ? escapeWaitMs : -1);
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
