#pragma once

#include "platform/terminal/cells.h"

namespace wayplan {

// Whether the locale the environment names (LC_ALL, else LC_CTYPE, else LANG; null or empty for
// unset) encodes characters in UTF-8.
bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);
bool environmentLocaleIsUtf8();

// A cell as a terminal without UTF-8 shows it: its character in ASCII, or in the line-drawing
// set where `lineDrawing` is set (only for TermCharset::lineDrawing). Lines and corners become
// lines and corners, blocks become the colour that covers most of the cell, a few symbols their
// look-alikes, anything else '?'.
struct NarrowCell {
  TermCell cell;
  bool lineDrawing = false;
};
NarrowCell narrowCell(const TermCell& cell, TermCharset charset);

}  // namespace wayplan
