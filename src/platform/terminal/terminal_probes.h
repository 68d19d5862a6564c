#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/input_decoder.h"

namespace wayplan {

// How the surface is shown: character cells (symbols with the texts as text), or an image.
enum class GraphicsProtocol { text, sixel, kitty };
enum class GraphicsChoice { automatic, text, sixel, kitty };
enum class MouseChoice { automatic, off, on };
// A terminal multiplexer between us and the terminal: tmux takes an APC string (the kitty
// graphics commands) as the pane's title, screen as its hardstatus line.
enum class Multiplexer { none, tmux, screen };

// What a terminal may report, bounded: a value outside these is not taken.
inline constexpr int maxCellPixels = 512;
// The cells used, however large the terminal says it is.
inline constexpr int maxGridColumns = 1000, maxGridRows = 1000;
// A picture of the surface is never larger than this, whatever the terminal's pixel area.
inline constexpr int maxPicturePixels = 4096;

// The choices WAYPLAN_GRAPHICS (kitty, sixel, text) and WAYPLAN_MOUSE (off, on) make, or a
// message naming the variable whose value is not one of those.
struct EnvironmentChoices {
  GraphicsChoice graphics = GraphicsChoice::automatic;
  MouseChoice mouse = MouseChoice::automatic;
  Multiplexer multiplexer = Multiplexer::none;  // from TMUX and TERM
  bool linuxConsole = false;                    // TERM=linux: no APC strings
  int escapeWaitMs = 50;                        // ESCDELAY, as curses programs take it
  bool monochrome = false;                      // NO_COLOR is set and not empty
  // Why the terminal TERM names cannot show the program (no cursor addressing), or "".
  std::string unusable;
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
// `graphics` adds the kitty graphics query, an APC string.
std::string capabilityQueries(bool graphics);
// Whether the kitty graphics query may be sent: only when the protocol is left to the answers,
// and never where an APC string would land in a title, a status line or on the screen.
bool askGraphics(GraphicsChoice choice, Multiplexer multiplexer, bool linuxConsole);
// A sequence for the outer terminal, through tmux's passthrough where tmux is between.
std::string forTerminal(std::string_view sequence, Multiplexer multiplexer);

// Takes what a reply says into `caps`, at whatever moment it arrives; `columns` x `rows` is the
// terminal's size in cells, for a reply that gives the text area in pixels. A cell size outside
// 1..maxCellPixels is not taken.
void noteReply(TerminalCapabilities& caps, const TerminalReply& reply, int columns, int rows);

// The cell size from the window's size in pixels, where no reply gave it.
void cellSizeFromWindow(TerminalCapabilities& caps, int pixelWidth, int pixelHeight, int columns,
                        int rows);

// The protocol and mouse that capabilities and choices give.
GraphicsProtocol chooseProtocol(const TerminalCapabilities& caps, GraphicsChoice choice,
                                bool chafaBuiltIn);
// The mouse is turned on only where SGR reports are sure to come: the terminal confirmed mode
// 1006, or tmux, which speaks it but answers no mode query, is between. Elsewhere the reports
// might come in the old encoding.
bool chooseMouse(const TerminalCapabilities& caps, MouseChoice choice,
                 Multiplexer multiplexer = Multiplexer::none);
// Whether mouse reports may come in pixels (mode 1016) rather than cells.
bool choosePixelMouse(const TerminalCapabilities& caps);
bool isLinuxConsole(const TerminalCapabilities& caps);

}  // namespace wayplan
