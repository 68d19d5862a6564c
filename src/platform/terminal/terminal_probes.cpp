#include "platform/terminal/terminal_probes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/terminal/terminfo.h"

namespace wayplan {

namespace {

// A graphics query (kitty answers it), the mode reports of SGR mouse and SGR pixel mouse, the
// cell and text area sizes in pixels, and last the primary device attributes, which every
// terminal answers: when they come, every answer there will be has come.
constexpr std::string_view graphicsQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view otherQueries =
    "\x1b[?1006$p\x1b[?1016$p"
    "\x1b[16t\x1b[14t"
    "\x1b[c";

// The primary device attributes of a VT102, as the Linux console answers them.
constexpr int linuxConsoleClass = 6;

bool recognised(int modeReport) {
  return modeReport >= 1 && modeReport <= 3;
}

bool plausibleCell(long long width, long long height) {
  return width >= 1 && width <= maxCellPixels && height >= 1 && height <= maxCellPixels;
}

void takeCell(TerminalCapabilities& caps, long long width, long long height) {
  if (!plausibleCell(width, height)) return;
  caps.cellWidth = static_cast<int>(width);
  caps.cellHeight = static_cast<int>(height);
}

}  // namespace

std::string capabilityQueries(bool graphics) {
  std::string queries;
  if (graphics) queries += graphicsQuery;
  queries += otherQueries;
  return queries;
}

bool askGraphics(GraphicsChoice choice, Multiplexer multiplexer, bool linuxConsole) {
  return choice == GraphicsChoice::automatic && multiplexer == Multiplexer::none && !linuxConsole;
}

std::string forTerminal(std::string_view sequence, Multiplexer multiplexer) {
  if (multiplexer != Multiplexer::tmux) return std::string(sequence);
  // DCS tmux; with every Esc of the sequence doubled.
  std::string wrapped = "\x1bPtmux;";
  wrapped.reserve(sequence.size() + sequence.size() / 64 + 16);
  for (const char c : sequence) {
    if (c == '\x1b') wrapped += '\x1b';
    wrapped += c;
  }
  wrapped += "\x1b\\";
  return wrapped;
}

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
  const char* term = std::getenv("TERM");
  const std::string_view termName = term ? term : "";
  if (const char* tmux = std::getenv("TMUX"); (tmux && *tmux) || termName.starts_with("tmux"))
    choices.multiplexer = Multiplexer::tmux;
  else if (termName.starts_with("screen"))
    choices.multiplexer = Multiplexer::screen;
  choices.linuxConsole = termName == "linux";
  if (const char* delay = std::getenv("ESCDELAY"); delay && *delay) {
    char* end = nullptr;
    const long ms = std::strtol(delay, &end, 10);
    // Anything but a plausible number of milliseconds keeps the default.
    if (*end == '\0' && ms >= 1 && ms <= 10000) choices.escapeWaitMs = static_cast<int>(ms);
  }
  choices.unusable = missingCursorAddressing(term, terminfoFolders());
  if (const char* noColor = std::getenv("NO_COLOR"); noColor && *noColor) choices.monochrome = true;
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

void noteReply(TerminalCapabilities& caps, const TerminalReply& reply, int columns, int rows) {
  const auto param = [&](std::size_t i) { return i < reply.params.size() ? reply.params[i] : 0; };
  switch (reply.kind) {
    case TerminalReply::Kind::primaryAttributes:
      caps.answered = true;
      caps.deviceClass = param(0);
      caps.sixel = std::find(reply.params.begin() + (reply.params.empty() ? 0 : 1),
                             reply.params.end(), 4) != reply.params.end();
      break;
    case TerminalReply::Kind::kittyGraphics:
      if (reply.text.starts_with("i=31;") && reply.text.find(";OK") != std::string::npos)
        caps.kitty = true;
      break;
    case TerminalReply::Kind::cellPixels:
      takeCell(caps, param(2), param(1));
      break;
    case TerminalReply::Kind::textAreaPixels:
      if (caps.cellWidth == 0 && columns > 0 && rows > 0)
        takeCell(caps, param(2) / columns, param(1) / rows);
      break;
    case TerminalReply::Kind::modeReport:
      if (param(0) == 1006) caps.sgrMouseMode = param(1);
      if (param(0) == 1016) caps.pixelMouseMode = param(1);
      break;
  }
}

void cellSizeFromWindow(TerminalCapabilities& caps, int pixelWidth, int pixelHeight, int columns,
                        int rows) {
  if ((caps.cellWidth == 0 || caps.cellHeight == 0) && columns > 0 && rows > 0)
    takeCell(caps, pixelWidth / columns, pixelHeight / rows);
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

bool chooseMouse(const TerminalCapabilities& caps, MouseChoice choice, Multiplexer multiplexer) {
  if (choice != MouseChoice::automatic) return choice == MouseChoice::on;
  if (caps.sgrMouseMode >= 0) return recognised(caps.sgrMouseMode);
  return multiplexer == Multiplexer::tmux && caps.answered;
}

bool choosePixelMouse(const TerminalCapabilities& caps) {
  return recognised(caps.pixelMouseMode) && caps.cellWidth > 0 && caps.cellHeight > 0;
}

bool isLinuxConsole(const TerminalCapabilities& caps) {
  return caps.deviceClass == linuxConsoleClass;
}

}  // namespace wayplan
