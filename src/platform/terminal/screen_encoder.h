#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/cells.h"

namespace wayplan {

// The SGR parameter for a console colour as text (30-37/90-97) or background (40-47/100-107).
int sgrForeground(std::uint8_t color);
int sgrBackground(std::uint8_t color);

// How a frame's colours are shown by a terminal that is to show none (NO_COLOR): a cell whose
// background is not one of the page's plain ones is shown in reverse video, a cell whose text
// colour is not one of its plain ones in bold. The text screens are yellow on blue, their bars
// black on light grey; the maps are blue marks on light grey, with the ends, the cross-hair and
// the route in colours of their own and the current mark white on its label's colour.
struct MonochromeRule {
  std::uint16_t plainBackgrounds = 0;  // one bit for each console colour
  std::uint16_t plainForegrounds = 0;

  static MonochromeRule textScreen();
  static MonochromeRule map();
  // The attributes of a cell: bit 0 bold, bit 1 reverse.
  std::uint8_t attributes(const TermCell& cell) const;
};

// Turns frames into the bytes that bring a terminal from the frame it shows to the next one,
// writing only the cells that changed. Characters below U+0020 and U+007F-U+009F never reach the
// terminal: they are shown as '?'. Without UTF-8 every frame ends shifted back to ASCII.
class ScreenEncoder {
 public:
  // Forgets what the terminal shows: the next frame clears the screen and is drawn whole.
  void invalidate() {
    known_ = false;
    cursorStateKnown_ = false;
    penKnown_ = false;
  }
  void setCharset(TermCharset charset) { charset_ = charset; }
  // Without colours from now on, by `rule`; nothing: in colour again.
  void setMonochrome(std::optional<MonochromeRule> rule) { monochrome_ = rule; }
  // Something else (an image) moved the cursor.
  void forgetCursor() { cursorKnown_ = false; }
  // Appends to `out` what turns the shown frame into `frame` with the cursor as given.
  void encode(const CellGrid& colours, const TermCursor& cursor, std::string& out);
  // Appends the bytes that reset colours, so that later text uses the terminal's defaults.
  void resetPen(std::string& out);

 private:
  void moveTo(int x, int y, std::string& out);
  void setPen(const TermCell& cell, std::string& out);
  void put(const TermCell& cell, int x, int y, std::string& out);
  void clearScreen(int width, int height, std::string& out);
  void encodeRow(const CellGrid& frame, int y, std::string& out);
  // Whether the few unchanged cells between the cursor and a changed cell at x are shorter
  // written again in the pen as it is than skipped with a cursor move.
  bool gapRewritable(const CellGrid& frame, int x, int y) const;
  void placeCursor(const CellGrid& frame, const TermCursor& cursor, std::string& out);

  bool known_ = false;
  CellGrid shown_;
  bool cursorKnown_ = false;
  int curX_ = 0, curY_ = 0;
  bool penKnown_ = false;
  std::uint8_t penFg_ = 0, penBg_ = 0;
  bool cursorShown_ = true;
  bool cursorStateKnown_ = false;
  TermCharset charset_ = TermCharset::utf8;
  std::optional<MonochromeRule> monochrome_;
  bool lineDrawing_ = false;  // shifted to the line-drawing set
};

}  // namespace wayplan
