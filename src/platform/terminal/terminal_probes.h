#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/input_decoder.h"

namespace wayplan {

// How the surface is shown: character cells (symbols with the texts as text), or an image.
enum class GraphicsProtocol { text, sixel, kitty };
enum class GraphicsChoice { automatic, text, sixel, kitty };
enum class MouseChoice { automatic, off, on };

// The choices WAYPLAN_GRAPHICS (kitty, sixel, text) and WAYPLAN_MOUSE (off, on) make, or a
// message naming the variable whose value is not one of those.
struct EnvironmentChoices {
  GraphicsChoice graphics = GraphicsChoice::automatic;
  MouseChoice mouse = MouseChoice::automatic;
  std::string error;
};
EnvironmentChoices terminalChoicesFromEnvironment();

// What the terminal said about itself in answer to the queries.
struct TerminalCapabilities {
  bool answered = false;  // the primary device attributes came back
  int deviceClass = 0;    // their first parameter (6: a VT102 such as the Linux console)
  bool sixel = false;
  bool kitty = false;
  int sgrMouseMode = -1;              // the mode report for 1006, -1 when none came
  int pixelMouseMode = -1;            // the mode report for 1016
  int cellWidth = 0, cellHeight = 0;  // pixels of one cell, 0 when unknown
};

// The queries, whose answers come back as replies; the last one is answered by every terminal.
std::string_view capabilityQueries();

// Takes what a reply says into `caps`, at whatever moment it arrives; `columns` x `rows` is the
// terminal's size in cells, for a reply that gives the text area in pixels.
void noteReply(TerminalCapabilities& caps, const TerminalReply& reply, int columns, int rows);

// The cell size from the window's size in pixels, where no reply gave it.
void cellSizeFromWindow(TerminalCapabilities& caps, int pixelWidth, int pixelHeight, int columns,
                        int rows);

// The protocol and mouse that capabilities and choices give.
GraphicsProtocol chooseProtocol(const TerminalCapabilities& caps, GraphicsChoice choice,
                                bool chafaBuiltIn);
bool chooseMouse(const TerminalCapabilities& caps, MouseChoice choice);
// Whether mouse reports may come in pixels (mode 1016) rather than cells.
bool choosePixelMouse(const TerminalCapabilities& caps);
bool isLinuxConsole(const TerminalCapabilities& caps);

}  // namespace wayplan
