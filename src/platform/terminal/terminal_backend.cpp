#include "platform/terminal/terminal_backend.h"

#include <csignal>
#include <thread>

#include "platform/terminal/frames.h"

namespace wayplan {

TerminalBackend::TerminalBackend(TerminalOptions options)
    : options_(options), device_(options.inputFd, options.outputFd) {
  updateSize();
}

void TerminalBackend::updateSize() {
  int columns = 0, rows = 0, pixelWidth = 0, pixelHeight = 0;
  if (device_.size(columns, rows, pixelWidth, pixelHeight)) {
    columns_ = columns;
    rows_ = rows;
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
  } else {
    columns_ = options_.columns;
    rows_ = options_.rows;
  }
  encoder_.invalidate();
  dirty_ = true;
}

bool TerminalBackend::changedSinceFrame(const Machine& machine) const {
  if (dirty_ || !drawn_ || machine.graphics != shownGraphics_) return true;
  return machine.graphics ? machine.raster.version != shownRaster_
                          : machine.text.version != shownText_;
}

void TerminalBackend::drawFrame(const Machine& machine) {
  if (machine.graphics != shownGraphics_) encoder_.invalidate();  // a clean page for each mode
  out_.clear();
  if (tooSmall()) {
    encoder_.encode(tooSmallFrame(columns_, rows_), TermCursor{}, out_);
  } else if (machine.graphics) {
    encoder_.encode(halfBlockFrame(machine.raster, columns_, rows_), TermCursor{}, out_);
  } else {
    encoder_.encode(textFrame(machine.text, columns_, rows_), textCursor(machine.text), out_);
  }
  if (!out_.empty()) {
    device_.write(out_);
    ++frames_;
  }
  drawn_ = true;
  dirty_ = false;
  shownGraphics_ = machine.graphics;
  shownText_ = machine.text.version;
  shownRaster_ = machine.raster.version;
  lastFrame_ = std::chrono::steady_clock::now();
}

void TerminalBackend::drawIfChanged(const Machine& machine) {
  if (TerminalDevice::takeResized()) updateSize();
  if (changedSinceFrame(machine)) drawFrame(machine);
}

void TerminalBackend::present(const Machine& machine) {
  if (TerminalDevice::takeResized()) updateSize();
  if (!changedSinceFrame(machine)) return;
  dirty_ = true;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFrame_ < frameInterval) return;
  drawFrame(machine);
  pumpInput(0);  // a Ctrl-C typed during long output is noticed at the next output
}

void TerminalBackend::takeEvents() {
  while (decoder_.hasEvent()) {
    const InputEvent event = decoder_.nextEvent();
    if (event.kind != InputEvent::Kind::key) continue;
    if (event.key.kind == KeyInput::Kind::breakKey) {
      // Ctrl-Break empties the keyboard buffer.
      keys_.clear();
      breakPending_ = true;
      breakCode_ = exitBreak;
      continue;
    }
    keys_.push_back(event.key);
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
  if (const int signal = TerminalDevice::pendingSignal()) return 128 + signal;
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
  for (;;) {
    if (const int code = endingCode()) throw ProgramEnd{code, {}};
    if (breakPending_) {
      breakPending_ = false;
      return {KeyInput::Kind::breakKey, 0};
    }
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
  pumpInput(0);
  if (const int code = endingCode()) throw ProgramEnd{code, {}};
  if (breakPending_) throw ProgramEnd{exitBreak, {}};
}

void TerminalBackend::bell(Machine&) {
  device_.write("\a");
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
  }
}

}  // namespace wayplan
