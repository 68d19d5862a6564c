// The back end's life: what it asks the terminal at the start, the modes it sets, the size, and
// the waits for keys, the mouse and pauses over what TerminalInput has sorted. The output lives
// in terminal_output.cpp; what the answers to the queries mean, in terminal_probes.cpp.
#include "platform/terminal/terminal_backend.h"

#include <algorithm>
#include <csignal>

#include "platform/terminal/kitty_image.h"
#ifdef WAYPLAN_HAVE_CHAFA
#include "platform/terminal/chafa/chafa_pictures.h"
#else
namespace wayplan {
class ChafaPictures {};  // built without libchafa: half blocks and kitty only
}  // namespace wayplan
#endif

namespace wayplan {

namespace {

constexpr std::string_view mouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view pixelMouseOn = "\x1b[?1016h";
constexpr std::string_view mouseOff = "\x1b[?1016l\x1b[?1006l\x1b[?1002l\x1b[?1000l";

}  // namespace

TerminalBackend::TerminalBackend(TerminalOptions options)
    : options_(options), device_(options.inputFd, options.outputFd) {
  updateSize();
  if (options_.probeTimeoutMs > 0 && device_.isTerminal()) probe(options_.probeTimeoutMs);
#ifdef WAYPLAN_HAVE_CHAFA
  pictures_ = std::make_unique<ChafaPictures>(isLinuxConsole(caps_));
#endif
  encoder_.setCharset(options_.utf8    ? TermCharset::utf8
                      : caps_.answered ? TermCharset::lineDrawing
                                       : TermCharset::ascii);
  // Without colours a picture of the map would still be in colour: the text map, unless a
  // picture is asked for by name.
  const GraphicsChoice graphics =
      options_.monochrome && options_.graphics == GraphicsChoice::automatic ? GraphicsChoice::text
                                                                            : options_.graphics;
  protocol_ = chooseProtocol(caps_, graphics, pictures_ != nullptr);
  mouse_ = chooseMouse(caps_, options_.mouse, options_.multiplexer);
  if (mouse_) {
    mousePixels_ = choosePixelMouse(caps_);
    std::string on(mouseOn);
    if (mousePixels_) on += pixelMouseOn;
    device_.addModes(on, mouseOff);
  }
  if (protocol_ == GraphicsProtocol::kitty)
    device_.addModes("", forTerminal(kittyDeleteAll(), options_.multiplexer));
}

TerminalBackend::~TerminalBackend() = default;

void TerminalBackend::updateSize() {
  int columns = 0, rows = 0, pixelWidth = 0, pixelHeight = 0;
  if (device_.size(columns, rows, pixelWidth, pixelHeight)) {
    // A grid beyond the cap is not drawn: a terminal of 65535 x 65535 gets 1000 x 1000 cells.
    columns_ = std::min(columns, maxGridColumns);
    rows_ = std::min(rows, maxGridRows);
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
  } else {
    columns_ = options_.columns;
    rows_ = options_.rows;
  }
  invalidate();
}

void TerminalBackend::probe(int timeoutMs) {
  device_.write(capabilityQueries(
      askGraphics(options_.graphics, options_.multiplexer, options_.linuxConsole)));
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!caps_.answered && endingCode() == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pumpInput(static_cast<int>(left.count()));
  }
  cellSizeFromWindow(caps_, pixelWidth_, pixelHeight_, columns_, rows_);
}

namespace {

// Repeated mouse polls with nothing new wait this long for input, so that a program polling
// in a loop does not spin.
constexpr int idlePollWaitMs = 5;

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
  std::deque<MouseReport>& mouseReports = input_.mouseReports();
  int pressedNow = 0, releasedNow = 0;
  while (!mouseReports.empty()) {
    const MouseReport report = mouseReports.front();
    if (report.wheel) {
      mouseReports.pop_front();
      continue;
    }
    const bool change = !report.motion;
    const int bits =
        report.release && report.button == 3 ? heldButtons_ : physicalBit(report.button);
    if (change && ((report.release && (pressedNow & bits) != 0) ||
                   (!report.release && (releasedNow & bits) != 0)))
      break;
    mouseReports.pop_front();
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
  if (mouseReports.empty()) staleReports_ = 0;
  leftX_ = mouse.x;
  leftY_ = mouse.y;
}

void TerminalBackend::noteMovedPointer(const Machine& machine) {
  if (machine.mouse.x != leftX_ || machine.mouse.y != leftY_) {
    // What the terminal has sent so far was sent before the user could see the pointer moved.
    pumpInput(0);
    staleReports_ = input_.mouseReports().size();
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
  if (input_.receive(device_, timeoutMs, options_.escapeWaitMs)) {
    TerminalDevice::suspend();
    invalidate();  // the screen is redrawn whole when the job goes on
  }
  input_.sort(options_.escapeWaitMs, mouse_,
              [this](const TerminalReply& reply) { noteReply(caps_, reply, columns_, rows_); });
  if (input_.breakWaiting()) breakCode_ = exitBreak;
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
  if (!input_.takeBreak()) return false;
  breakCode_ = exitBreak;
  return true;
}

KeyInput TerminalBackend::waitKey(Machine& machine) {
  idlePolls_ = 0;
  for (;;) {
    if (const int code = endingCode()) throw ProgramEnd{code, {}};
    if (input_.takeBreak()) return {KeyInput::Kind::breakKey, 0};
    applyMouse(machine);
    drawIfChanged(machine);
    if (input_.keyWaiting()) {
      const KeyInput key = input_.nextKey();
      if (!tooSmall()) return key;
      continue;  // typed blind while the request for a larger terminal shows
    }
    pumpInput(-1);
  }
}

void TerminalBackend::pollMouse(Machine& machine) {
  drawIfChanged(machine);
  const std::uint64_t before = machine.mouse.version;
  pumpInput(input_.mouseReports().empty() && idlePolls_ > 1 ? idlePollWaitMs : 0);
  applyMouse(machine);
  idlePolls_ = machine.mouse.version == before ? idlePolls_ + 1 : 0;
  // The mouse loop reads no keys, but Ctrl-C and the signals still end the program.
  if (const int code = endingCode()) throw ProgramEnd{code, {}};
  if (input_.breakWaiting()) throw ProgramEnd{exitBreak, {}};
}

bool TerminalBackend::keyWaiting(Machine&) {
  if (tooSmall()) input_.dropKeys();  // typed blind, as waitKey drops them
  return input_.keyWaiting();
}

void TerminalBackend::pause(Machine& machine, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    drawIfChanged(machine);
    if (endingCode() != 0 || input_.breakWaiting()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pumpInput(static_cast<int>(left.count()));
    applyMouse(machine);
  }
}

}  // namespace wayplan
