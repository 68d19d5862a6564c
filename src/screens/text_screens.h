#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace wayplan {

inline constexpr std::string_view memoryMessageNodes =
    "Not enough Memory - start again and do not use as many nodes ...";
inline constexpr std::string_view memoryMessageMaps =
    "Not enough Memory - start again and do not use as many maps ...";

// Start column of a text centred on an 80-column row: 40 - (length div 2).
int centredColumn(std::size_t length);

// Writes `text` centred on `row`; a text too long to centre starts at the cursor.
void writeCentred(Console& console, int row, std::string_view text);

void showTitleBox(Console& console);
// The bar that names a key, black on light grey at the left of `row`: `width` blanks with `text`
// from column 5. The colours are left black on light grey.
void showKeyBar(Console& console, int row, int width, std::string_view text);
void drawFrame(Console& console, int x1, int y1, int x2, int y2);
bool fileExists(Files& files, const std::string& name);

// The message stops: each shows its screen and ends the program (ProgramEnd with its cause, and
// the file and the reason for the line on standard error).
[[noreturn]] void stopWithGraphicsError(Platform& platform, std::string_view label, int result);
[[noreturn]] void stopFormatError(Platform& platform, std::string_view fileName,
                                  std::string_view offendingLine);
// `from` and `to` name the points that coincide.
[[noreturn]] void stopNoRoute(Platform& platform, std::string_view from = {},
                              std::string_view to = {});
// `what` says which file it is ("the airport list named in wayplan.cfg"); the screen names none.
[[noreturn]] void stopFileNotFound(Platform& platform, std::string_view fileName,
                                   std::string_view what);
[[noreturn]] void stopMissingFile(Platform& platform, std::string_view fileName);
[[noreturn]] void stopFromGraphics(Platform& platform, std::string_view message);

void warnAirportNotFound(Platform& platform, std::string_view id);

}  // namespace wayplan
