// The back end's life: what it asks the terminal at the start, the modes it sets, the size.
// Output and input live in terminal_output.cpp and terminal_input.cpp; what the answers to the
// queries mean, in terminal_probes.cpp.
#include "platform/terminal/terminal_backend.h"

#include <algorithm>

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

}  // namespace wayplan
