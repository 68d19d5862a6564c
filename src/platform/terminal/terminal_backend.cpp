#include "platform/terminal/terminal_backend.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "platform/terminal/kitty_image.h"
#include "platform/terminal/text_overlay.h"
#ifdef WAYPLAN_HAVE_CHAFA
#include "platform/terminal/chafa/chafa_pictures.h"
#else
namespace wayplan {
class ChafaPictures {};  // built without libchafa: half blocks and kitty only
}  // namespace wayplan
#endif

namespace wayplan {

namespace {

// A graphics query (kitty answers it), the mode reports of SGR mouse and SGR pixel mouse, the
// cell and text area sizes in pixels, and last the primary device attributes, which every
// terminal answers: when they come, every answer there will be has come.
constexpr std::string_view capabilityQueries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[?1006$p\x1b[?1016$p"
    "\x1b[16t\x1b[14t"
    "\x1b[c";

constexpr std::string_view mouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view pixelMouseOn = "\x1b[?1016h";
constexpr std::string_view mouseOff = "\x1b[?1016l\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// The primary device attributes of a VT102, as the Linux console answers them.
constexpr int linuxConsoleClass = 6;

// Cell sizes to assume when a terminal with images does not tell its own.
constexpr int assumedCellWidth = 10, assumedCellHeight = 20;
constexpr std::size_t maxQueuedMouseReports = 256;
// Keys typed ahead while the program does not read any (it polls the mouse, say).
constexpr std::size_t maxQueuedKeys = 64;
// Repeated mouse polls with nothing new wait this long for input, so that a program polling
// in a loop does not spin.
constexpr int idlePollWaitMs = 5;

void appendCursorMove(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

bool recognised(int modeReport) {
  return modeReport >= 1 && modeReport <= 3;
}

}  // namespace

EnvironmentChoices terminalChoicesFromEnvironment() {
  EnvironmentChoices choices;
  if (const char* graphics = std::getenv("WAYPLAN_GRAPHICS"); graphics && *graphics) {
    const std::string value = graphics;
    if (value == "kitty")
      choices.graphics = GraphicsChoice::kitty;
    else if (value == "sixel")
      choices.graphics = GraphicsChoice::sixel;
    else if (value == "text")
      choices.graphics = GraphicsChoice::text;
    else
      choices.error = "WAYPLAN_GRAPHICS is '" + value + "'; it may be kitty, sixel or text";
  }
  if (const char* mouse = std::getenv("WAYPLAN_MOUSE"); mouse && *mouse) {
    const std::string value = mouse;
    if (value == "off")
      choices.mouse = MouseChoice::off;
    else if (value == "on")
      choices.mouse = MouseChoice::on;
    else if (choices.error.empty())
      choices.error = "WAYPLAN_MOUSE is '" + value + "'; it may be off or on";
  }
  return choices;
}

GraphicsProtocol chooseProtocol(const TerminalCapabilities& caps, GraphicsChoice choice,
                                bool chafaBuiltIn) {
  switch (choice) {
    case GraphicsChoice::text:
      return GraphicsProtocol::text;
    case GraphicsChoice::kitty:
      return GraphicsProtocol::kitty;
    case GraphicsChoice::sixel:
      return chafaBuiltIn ? GraphicsProtocol::sixel : GraphicsProtocol::text;
    case GraphicsChoice::automatic:
      break;
  }
  if (caps.kitty) return GraphicsProtocol::kitty;
  // A sixel image must be sized in pixels: without the cell size it would not fit the cells.
  if (caps.sixel && chafaBuiltIn && caps.cellWidth > 0 && caps.cellHeight > 0)
    return GraphicsProtocol::sixel;
  return GraphicsProtocol::text;
}

bool chooseMouse(const TerminalCapabilities& caps, MouseChoice choice) {
  if (choice != MouseChoice::automatic) return choice == MouseChoice::on;
  if (caps.sgrMouseMode >= 0) return recognised(caps.sgrMouseMode);
  // Terminals that do not report modes: every emulator that answers the attributes as more
  // than the Linux console's VT102 reports SGR mouse events.
  return caps.answered && caps.deviceClass != linuxConsoleClass;
}

TerminalBackend::TerminalBackend(TerminalOptions options)
    : options_(options), device_(options.inputFd, options.outputFd) {
  updateSize();
  if (options_.probeTimeoutMs > 0 && device_.isTerminal()) probe(options_.probeTimeoutMs);
#ifdef WAYPLAN_HAVE_CHAFA
  pictures_ = std::make_unique<ChafaPictures>(caps_.deviceClass == linuxConsoleClass);
#endif
  protocol_ = chooseProtocol(caps_, options_.graphics, pictures_ != nullptr);
  mouse_ = chooseMouse(caps_, options_.mouse);
  if (mouse_) {
    mousePixels_ = recognised(caps_.pixelMouseMode) && caps_.cellWidth > 0 && caps_.cellHeight > 0;
    std::string on(mouseOn);
    if (mousePixels_) on += pixelMouseOn;
    device_.addModes(on, mouseOff);
  }
  if (protocol_ == GraphicsProtocol::kitty) device_.addModes("", kittyDeleteAll());
}

TerminalBackend::~TerminalBackend() = default;

void TerminalBackend::probe(int timeoutMs) {
  device_.write(capabilityQueries);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!caps_.answered && endingCode() == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pumpInput(static_cast<int>(left.count()));
  }
  if ((caps_.cellWidth == 0 || caps_.cellHeight == 0) && pixelWidth_ > 0 && pixelHeight_ > 0) {
    caps_.cellWidth = pixelWidth_ / columns_;
    caps_.cellHeight = pixelHeight_ / rows_;
  }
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
  invalidate();
}

void TerminalBackend::invalidate() {
  encoder_.invalidate();
  imageShown_ = false;
  dirty_ = true;
}

bool TerminalBackend::changedSinceFrame(const Machine& machine) const {
  if (dirty_ || !drawn_ || machine.graphics != shownGraphics_) return true;
  return machine.graphics ? machine.raster.version != shownRaster_
                          : machine.text.version != shownText_;
}

SurfaceLayout TerminalBackend::surfaceLayout(const Raster& raster) const {
  const int cellWidth = caps_.cellWidth > 0 ? caps_.cellWidth : assumedCellWidth;
  const int cellHeight = caps_.cellHeight > 0 ? caps_.cellHeight : assumedCellHeight;
  switch (protocol_) {
    case GraphicsProtocol::sixel: {  // the last row stays free, so the image never scrolls
      SurfaceLayout layout =
          fitSurface(raster.width, raster.height, columns_, rows_ - 1, cellWidth, cellHeight);
      // Larger than the surface only by a whole number, so that pixels stay sharp.
      const int scale = std::min(layout.unitsWide / raster.width, layout.unitsHigh / raster.height);
      if (scale >= 1) {
        layout.unitsWide = raster.width * scale;
        layout.unitsHigh = raster.height * scale;
        layout.columns = (layout.unitsWide + cellWidth - 1) / cellWidth;
        layout.rows = (layout.unitsHigh + cellHeight - 1) / cellHeight;
      }
      return layout;
    }
    case GraphicsProtocol::kitty:
      return fitSurface(raster.width, raster.height, columns_, rows_, cellWidth, cellHeight);
    case GraphicsProtocol::text:
      break;
  }
  return fitSurface(raster.width, raster.height, columns_, rows_, 1, 2);
}

void TerminalBackend::drawSurface(const Machine& machine) {
  const Raster& raster = machine.raster;
  const SurfaceLayout layout = surfaceLayout(raster);
  if (layout.columns != shownLayout_.columns || layout.rows != shownLayout_.rows)
    imageShown_ = false;
  shownLayout_ = layout;
  if (protocol_ == GraphicsProtocol::text) {
    CellGrid grid;
    if (pictures_) {
#ifdef WAYPLAN_HAVE_CHAFA
      grid = CellGrid(columns_, rows_);
      pictures_->symbols(raster, layout, grid);
#endif
    } else {
      grid = halfBlockFrame(raster, columns_, rows_);
    }
    overlayTextRuns(raster, layout, grid);
    encoder_.encode(grid, TermCursor{}, out_);
    return;
  }
  encoder_.encode(CellGrid(columns_, rows_), TermCursor{}, out_);
  if (imageShown_ && raster.version == shownRaster_) return;
  appendCursorMove(out_, layout.left, layout.top);
  if (protocol_ == GraphicsProtocol::kitty) {
    // The new image goes up before the old one goes, so nothing flickers.
    const std::uint32_t id = imageId_ == 1 ? 2 : 1;
    out_ += kittyImage(raster, layout.columns, layout.rows, id);
    if (imageId_ != 0) out_ += kittyDelete(imageId_);
    imageId_ = id;
  } else {
#ifdef WAYPLAN_HAVE_CHAFA
    out_ += pictures_->sixel(raster, layout, layout.cellWidth, layout.cellHeight);
#endif
  }
  encoder_.forgetCursor();
  imageShown_ = true;
  ++images_;
}

void TerminalBackend::drawFrame(const Machine& machine) {
  out_.clear();
  const bool small = tooSmall();
  if (machine.graphics != shownGraphics_ || small != shownTooSmall_)
    invalidate();  // a clean page for each mode
  if ((!machine.graphics || small) && imageId_ != 0) {
    out_ += kittyDelete(imageId_);
    imageId_ = 0;
  }
  if (small) {
    encoder_.encode(tooSmallFrame(columns_, rows_), TermCursor{}, out_);
  } else if (machine.graphics) {
    drawSurface(machine);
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
  shownTooSmall_ = small;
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
  // A picture of the surface costs milliseconds to make, a frame of text almost nothing.
  const auto interval = machine.graphics ? imageInterval : frameInterval;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastFrame_ < interval) return;
  drawFrame(machine);
  pumpInput(0);  // a Ctrl-C typed during long output is noticed at the next output
}

void TerminalBackend::takeEvents() {
  while (decoder_.hasEvent()) {
    const InputEvent event = decoder_.nextEvent();
    switch (event.kind) {
      case InputEvent::Kind::mouse:
        if (mouse_) {
          if (mouseReports_.size() >= maxQueuedMouseReports) mouseReports_.pop_front();
          mouseReports_.push_back(event.mouse);
        }
        break;
      case InputEvent::Kind::reply: {
        const TerminalReply& reply = event.reply;
        const auto param = [&](std::size_t i) {
          return i < reply.params.size() ? reply.params[i] : 0;
        };
        switch (reply.kind) {
          case TerminalReply::Kind::primaryAttributes:
            caps_.answered = true;
            caps_.deviceClass = param(0);
            caps_.sixel = std::find(reply.params.begin() + (reply.params.empty() ? 0 : 1),
                                    reply.params.end(), 4) != reply.params.end();
            break;
          case TerminalReply::Kind::kittyGraphics:
            if (reply.text.starts_with("i=31;") && reply.text.find(";OK") != std::string::npos)
              caps_.kitty = true;
            break;
          case TerminalReply::Kind::cellPixels:
            if (param(1) > 0 && param(2) > 0) {
              caps_.cellHeight = param(1);
              caps_.cellWidth = param(2);
            }
            break;
          case TerminalReply::Kind::textAreaPixels:
            if (caps_.cellWidth == 0 && param(1) > 0 && param(2) > 0) {
              caps_.cellHeight = param(1) / rows_;
              caps_.cellWidth = param(2) / columns_;
            }
            break;
          case TerminalReply::Kind::modeReport:
            if (param(0) == 1006) caps_.sgrMouseMode = param(1);
            if (param(0) == 1016) caps_.pixelMouseMode = param(1);
            break;
        }
        break;
      }
      case InputEvent::Kind::key:
        if (event.key.kind == KeyInput::Kind::breakKey) {
          // Ctrl-Break empties the keyboard buffer.
          keys_.clear();
          breakPending_ = true;
          breakCode_ = exitBreak;
          break;
        }
        if (keys_.size() < maxQueuedKeys) keys_.push_back(event.key);  // a full buffer drops
        break;
    }
  }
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
    applyMouse(machine);
  }
}

}  // namespace wayplan
