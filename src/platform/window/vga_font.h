#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace wayplan {

// One 8 x 16 character cell: a byte per row, top row first, bit 7 the leftmost pixel.
using VgaGlyph = std::array<std::uint8_t, 16>;
// A glyph for each code page 437 byte.
using VgaFont = std::array<VgaGlyph, 256>;

// The console font the window's text screen is drawn in: the system's 8 x 16 VGA font, read at
// start rather than carried in the program.
inline constexpr const char* defaultVgaFontPath = WAYPLAN_CONSOLE_FONT;

// Reads an 8 x 16 PSF font (version 1 or 2, plain or gzip-compressed). Each code page 437 byte
// is looked up by its Unicode character in the font's table, so a font in any glyph order will
// do as long as it covers code page 437; one without a table is taken to be in code page 437
// order. nullopt when the file cannot be read or is no such font, `why` then saying so with the
// path.
std::optional<VgaFont> readVgaFont(const std::string& path, std::string& why);

// The font the window draws with, all blank until useVgaFont puts one in.
extern const VgaFont& vgaFont;
void useVgaFont(const VgaFont& font);

}  // namespace wayplan
